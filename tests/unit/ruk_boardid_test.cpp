/*
 * Board identification against the emulated card: which source names the
 * revision, and that board data which could not be read (-1, with the
 * failed call's errno) is told apart from data that names no revision
 * (RUK_BOARD_UNKNOWN). A conversion never writes over a record it could
 * not read.
 */
#include <errno.h>
#include <stdio.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "ruklib.h"
#include "card_fixture.h"

namespace {

using BoardIdTest = OpenCardTest;

struct board_row {
	const char *what;
	const char *serial;              /* the serial-number area's text */
	std::vector<std::string> erase;  /* board areas erased then */
	std::vector<std::string> fault;  /* ruksim fail arguments after the card */
	int result;
	int major, minor;
	int err;
};

TEST_F(BoardIdTest, ReadFailureIsNotABoardWithoutData)
{
	/* A read is one window selection to map and one per 64 KiB sector: two. */
	const board_row rows[] = {
		{"version-2 record", "RK1", {}, {}, 0, 3, 2, 0},
		{"version-1 part number", "RK1", {"v2"}, {}, 0, 3, 2, 0},
		{"serial-number prefix", "ruk1pr2-7", {"v2", "v1"}, {}, 0, 3, 1, 0},
		{"serial that names nothing", "RK1", {"v2", "v1"}, {}, RUK_BOARD_UNKNOWN, 0, 0, 0},
		{"nothing programmed", "RK1", {"v2", "v1", "serial"}, {}, RUK_BOARD_UNKNOWN, 0, 0, 0},
		{"version-2 read fails", "RK1", {}, {"SET_FLASH_WINDOW", "EIO"}, -1, 0, 0, EIO},
		{"window cannot be mapped", "RK1", {}, {"MMAP_FLASH", "ENOMEM"}, -1, 0, 0, ENOMEM},
		{"second selection fails", "RK1", {}, {"SET_FLASH_WINDOW", "EIO", "--after", "1"}, -1,
		 0, 0, EIO},
		{"version-1 read fails", "RK1", {"v2"}, {"SET_FLASH_WINDOW", "EIO", "--after", "2"}, -1,
		 0, 0, EIO},
		{"serial read fails", "RK1", {"v2", "v1"}, {"SET_FLASH_WINDOW", "EIO", "--after", "4"},
		 -1, 0, 0, EIO},
		{"card kept busy", "RK1", {}, {"SET_FLASH_WINDOW", "ETIME"}, -1, 0, 0, ETIME},
	};
	for (const board_row &r : rows) {
		SCOPED_TRACE(r.what);
		sim_ok({"board", "v2"});
		sim_ok({"board", "v1"});
		sim_ok({"board", "serial", r.serial});
		if (!r.erase.empty()) {
			std::vector<std::string> args{"board", "erase"};
			args.insert(args.end(), r.erase.begin(), r.erase.end());
			sim_ok(args);
		}
		if (!r.fault.empty()) {
			std::vector<std::string> args{"fail"};
			args.insert(args.end(), r.fault.begin(), r.fault.end());
			sim_ok(args);
		}
		int major = 0, minor = 0;
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		errno = 0;
		int got = ruk_read_board_id(fd_, &major, &minor);
		int err = errno;
		testing::internal::GetCapturedStdout();
		testing::internal::GetCapturedStderr();
		EXPECT_EQ(got, r.result);
		EXPECT_EQ(major, r.major);
		EXPECT_EQ(minor, r.minor);
		if (r.result < 0) {
			EXPECT_EQ(err, r.err);
		}
		sim_ok({"fail", "--clear"});
		/* The public lookup gives -1 for both reasons. */
		if (r.fault.empty()) {
			testing::internal::CaptureStderr();
			EXPECT_EQ(ruk_get_board_id(fd_, &major, &minor), r.result == 0 ? 0 : -1);
			testing::internal::GetCapturedStderr();
		}
	}
}

TEST_F(BoardIdTest, ConversionNeverWritesOverARecordItCouldNotRead)
{
	std::string erases = sim_show("flash.erases"), programs = sim_show("flash.programs");
	sim_ok({"fail", "SET_FLASH_WINDOW", "EIO", "--times", "1"});
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_convert_vpd(fd_), -1);
	testing::internal::GetCapturedStdout();
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(sim_show("flash.erases"), erases);
	EXPECT_EQ(sim_show("flash.programs"), programs);
	sim_ok({"fail", "--clear"});
	testing::internal::CaptureStdout();
	EXPECT_EQ(ruk_convert_vpd(fd_), 0) << "a valid record read whole is left as it is";
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(sim_show("flash.programs"), programs);
}

}  // namespace
