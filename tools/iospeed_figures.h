/*
 * iospeed's figures from a timed run: elapsed microseconds, thousandths of
 * a byte per microsecond and of a MB (1048576 bytes) per second, and
 * requests per second. All 64-bit integer arithmetic; no division by zero.
 */
#ifndef IOSPEED_FIGURES_H
#define IOSPEED_FIGURES_H

#include <stdio.h>
#include "tv_types.h"

struct io_figures {
	u64_t time_us;
	u64_t perf_us;      /* thousandths of a byte per microsecond */
	u64_t perf_s;       /* thousandths of a MB per second */
	u64_t usec_per_io;  /* thousandths of a microsecond per request; 0: no IOPS */
	u64_t iops;
};

/* clock_tcks at tsc_khz ticks per millisecond; tsc_khz and req_size are non-zero. */
inline io_figures io_figures_of(u64_t clock_tcks, u64_t tsc_khz, u64_t txfr_len, u32_t req_size)
{
	io_figures f{};
	f.time_us = clock_tcks * 1000 / tsc_khz;
	f.perf_us = f.time_us ? txfr_len * 1000 / f.time_us : 0;
	f.perf_s = (f.perf_us * 1000000) >> 20;
	u64_t nr_ios = txfr_len / req_size;
	f.usec_per_io = nr_ios ? f.time_us * 1000 / nr_ios : 0;
	f.iops = f.usec_per_io ? (1000000000000ull / f.usec_per_io) / 1000 : 0;
	return f;
}

/*
 * The result lines. A run faster than a thousandth of a microsecond per
 * request has no IOPS figure: "usec_per_io = 0" stands in its place.
 */
inline void print_io_figures(FILE *out, const io_figures &f)
{
	fprintf(out, "Throughput\t\t: %lu.%03lu B/us (%lu.%03lu MB/s)\n", f.perf_us / 1000,
		f.perf_us % 1000, f.perf_s / 1000, f.perf_s % 1000);
	if (f.usec_per_io == 0) {
		fprintf(out, "usec_per_io = 0\n");
		return;
	}
	fprintf(out, "IOPS\t\t\t: %lu\n", f.iops);
}

#endif /* IOSPEED_FIGURES_H */
