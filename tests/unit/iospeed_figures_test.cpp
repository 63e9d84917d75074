/*
 * iospeed's figures: the arithmetic and the result lines, including the runs
 * too short to give a rate.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <gtest/gtest.h>
#include "iospeed_figures.h"

namespace {

std::string printed(const io_figures &f)
{
	char *buf = nullptr;
	size_t len = 0;
	FILE *out = open_memstream(&buf, &len);
	print_io_figures(out, f);
	fclose(out);
	std::string s(buf, len);
	free(buf);
	return s;
}

}  // namespace

TEST(IospeedFigures, ThousandthsAlwaysWithThreeDigits)
{
	/* 1005 bytes in 1000 us at 1000 ticks per ms: 1.005 B/us, which is
	   1005000 B/s or 0.958 MB/s of 1048576 bytes (0.95844, truncated). */
	io_figures f = io_figures_of(1000, 1000, 1005, 1005);
	EXPECT_EQ(f.time_us, 1000u);
	EXPECT_EQ(f.perf_us, 1005u);
	EXPECT_EQ(f.perf_s, 958u);
	EXPECT_EQ(printed(f), "Throughput\t\t: 1.005 B/us (0.958 MB/s)\nIOPS\t\t\t: 1000\n");
}

TEST(IospeedFigures, OneMibRequestsAtKnownRate)
{
	/* 256 MiB in 100 ms at 2.4 GHz: 2684.354 B/us; the MB/s figure is truncated, not rounded. */
	u64_t len = 256ull << 20;
	io_figures f = io_figures_of(240000000ull, 2400000, len, 1 << 20);
	EXPECT_EQ(f.time_us, 100000u);
	EXPECT_EQ(printed(f), "Throughput\t\t: 2684.354 B/us (2559.999 MB/s)\nIOPS\t\t\t: 2560\n");
}

TEST(IospeedFigures, RunsTooShortForARateDivideByNothing)
{
	io_figures zero = io_figures_of(0, 2400000, 4096, 4096);
	EXPECT_EQ(printed(zero), "Throughput\t\t: 0.000 B/us (0.000 MB/s)\nusec_per_io = 0\n");
	/* A microsecond for a million requests: below a thousandth each. */
	io_figures fast = io_figures_of(2400, 2400000, 1000000ull * 8, 8);
	EXPECT_EQ(fast.usec_per_io, 0u);
	EXPECT_EQ(printed(fast).find("IOPS"), std::string::npos);
}

TEST(IospeedFigures, ElapsedTimeBeyondThirtyTwoBits)
{
	/* Two hours at 1 GHz: 7.2e9 us no longer fits 32 bits and still divides right. */
	io_figures f = io_figures_of(7200ull * 1000000000ull, 1000000, 7200000000ull * 2, 4096);
	EXPECT_EQ(f.time_us, 7200000000ull);
	EXPECT_EQ(f.perf_us, 2000u);
}
