/*
 * Parallel flash access against the emulated card's flash chip: the window
 * reads, the erase and program command cycles with toggle-bit polling, and
 * what the library does when the chip times out, ignores a protected
 * sector, stays busy longer, or loses power part way. The fixture's card is
 * /dev/tvruk0; faults are armed with `ruksim flash`.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <gtest/gtest.h>
#include "ruklib.h"
#include "ruk_flash_chip.h"
#include "card_fixture.h"

using namespace ruk_internal;

namespace {

// Typed as off_t so that it combines with flash offsets without a cast.
constexpr off_t sector = RUK_FLASH_SECTOR_SIZE;
/* Flash no area of a new card uses: erased. */
constexpr off_t free_area = 0x400000;

// The i >> 8 term shifts each block of 256 bytes by one, so a block copied from a neighbouring
// place shows. With seed 1, byte 0 is 1 and byte 256 is 2.
std::string pattern(size_t len, unsigned seed)
{
	std::string s(len, '\0');
	for (size_t i = 0; i < len; i++)
		s[i] = static_cast<char>((i * 7 + seed + (i >> 8)) & 0xFF);
	return s;
}

// Tests change the flash through the library and then look at flash.bin directly, so a fault in
// the library's read path cannot hide one in its write path. The simulator's counters tell how
// many commands the chip took.
class FlashTest : public OpenCardTest {
protected:
	std::string flash_path() const { return card_ + "/flash.bin"; }

	/* Flash bytes straight from the card's file. */
	std::string flash(off_t off, size_t len)
	{
		std::string s(len, '\0');
		int f = open(flash_path().c_str(), O_RDONLY);
		EXPECT_EQ(pread(f, s.data(), len, off), static_cast<ssize_t>(len));
		close(f);
		return s;
	}
	// Writes the file directly, with no erase or program cycles, so tests can set up old contents
	// without adding to the counters.
	void put_flash(off_t off, const std::string &bytes)
	{
		int f = open(flash_path().c_str(), O_WRONLY);
		EXPECT_EQ(pwrite(f, bytes.data(), bytes.size(), off),
			  static_cast<ssize_t>(bytes.size()));
		close(f);
	}
	unsigned counter(const std::string &name)
	{
		return static_cast<unsigned>(std::stoul(sim_show("flash." + name)));
	}
	// Builds a command such as "flash fault busy 5". It has to run before the operation it is
	// meant to disturb.
	void arm(const std::vector<std::string> &fault)
	{
		std::vector<std::string> args{"flash", "fault"};
		args.insert(args.end(), fault.begin(), fault.end());
		sim_ok(args);
	}
	// Gives 0 on success and -1 converted to size_t on failure. The length comes from the string,
	// so data with zero bytes must be built with an explicit size.
	size_t program(const std::string &data, off_t off)
	{
		return ruk_pflash_program(fd_, data.data(), data.size(), off);
	}
	/* Runs fn in a child process; its wait status. */
	template <typename F> int in_child(F fn)
	{
		// Output still in the buffer would be copied by fork and could be printed twice.
		fflush(stdout);
		pid_t pid = fork();
		if (pid == 0) {
			fn();
			// _exit skips the exit handlers and static destructors the child inherited, which
			// belong to the parent's test run.
			_exit(0);
		}
		// If waitpid fails, the status stays 0, which killed() does not accept as a power cut.
		int status = 0;
		waitpid(pid, &status, 0);
		return status;
	}
};

bool killed(int status)
{
	// WTERMSIG has a meaning only when WIFSIGNALED holds, so the order matters.
	return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace

TEST_F(FlashTest, ShortChunkErasesItsWholeSector)
{
	std::string data = pattern(392, 1);
	ASSERT_EQ(program(data, 0x300000), 0u);
	std::string after = flash(0x300000, sector);
	EXPECT_EQ(after.substr(0, 392), data);
	EXPECT_EQ(after.substr(392), std::string(sector - 392, '\xff'));
	EXPECT_EQ(counter("erases"), 1u);
	EXPECT_EQ(counter("programs"), 392u);
	// A sector erase takes 6 write cycles and a byte program 4, so 392 bytes come to 1574.
	EXPECT_EQ(counter("cycles"), 6u + 4u * 392u);
}

TEST_F(FlashTest, OneByteOverASectorProgramsTwoSectors)
{
	std::string data = pattern(sector + 1, 2);
	// The old contents of the second sector make the erase visible: all of it but the first byte
	// must turn from 0x5a to 0xff.
	put_flash(free_area + sector, std::string(sector, '\x5a'));
	ASSERT_EQ(program(data, free_area), 0u);
	EXPECT_EQ(flash(free_area, sector), data.substr(0, sector));
	std::string second = flash(free_area + sector, sector);
	EXPECT_EQ(second[0], data[sector]);
	EXPECT_EQ(second.substr(1), std::string(sector - 1, '\xff'));
	EXPECT_EQ(counter("erases"), 2u);
	EXPECT_EQ(counter("programs"), static_cast<unsigned>(sector + 1));
}

TEST_F(FlashTest, UnalignedOffsetsAreRefusedWithoutAMessage)
{
	std::string before = flash(0x300000, sector);
	char buf[16];
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_pflash_read(fd_, buf, sizeof(buf), 0x300001), -1);
	EXPECT_EQ(ruk_pflash_erase_sector(fd_, 0x300100), -1);
	// 0x308000 lies in the middle of a sector. Programming starts with an erase, so it needs an
	// offset on a sector boundary.
	EXPECT_EQ(program(pattern(4, 3), 0x308000), static_cast<size_t>(-1));
	fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(flash(0x300000, sector), before);
	// No write cycle was counted, so the offsets were refused before a command reached the chip.
	EXPECT_EQ(counter("cycles"), 0u);
}

TEST_F(FlashTest, ZeroBytesReadSelectsAndProgramsNothing)
{
	char buf[1];
	EXPECT_EQ(ruk_pflash_read(fd_, buf, 0, 0x6C0000), 0);
	/* The mapping selects, and the copy loop runs once. */
	EXPECT_EQ(request_log(), "MMAP_FLASH = 0\n"
				 "SET_FLASH_WINDOW 0x6c0000 = 0\n"
				 "SET_FLASH_WINDOW 0x6c0000 = 0\n");
	// With no data there is no sector to erase, so the old contents must survive.
	std::string before = flash(0x300000, sector);
	EXPECT_EQ(program("", 0x300000), 0u);
	EXPECT_EQ(flash(0x300000, sector), before);
	EXPECT_EQ(counter("erases"), 0u);
}

TEST_F(FlashTest, TwoSectorReadSelectsEachSector)
{
	std::string want = pattern(2 * sector, 4);
	put_flash(0x6C0000, want);
	// put_flash makes no requests, but clearing the log makes sure that the lines compared below
	// belong to the read.
	sim_ok({"log", "--clear"});
	std::string buf(2 * sector, '\0');
	ASSERT_EQ(ruk_pflash_read(fd_, buf.data(), buf.size(), 0x6C0000), 2 * sector);
	EXPECT_EQ(buf, want);
	EXPECT_EQ(request_log(), "MMAP_FLASH = 0\n"
				 "SET_FLASH_WINDOW 0x6c0000 = 0\n"
				 "SET_FLASH_WINDOW 0x6c0000 = 0\n"
				 "SET_FLASH_WINDOW 0x6d0000 = 0\n");
	EXPECT_EQ(counter("status_reads"), 0u) << "reads in read mode never trap";
}

TEST_F(FlashTest, SelectionFailingInAThreeSectorReadReturnsTheSectorsBefore)
{
	std::string buf(3 * sector, '\0');
	/* The mapping selects once, then each sector: the 3rd selection is the 2nd sector's. */
	sim_ok({"fail", "SET_FLASH_WINDOW", "EIO", "--after", "2", "--times", "1"});
	EXPECT_EQ(ruk_pflash_read(fd_, buf.data(), buf.size(), free_area), sector);
	// Removing the old fault first makes the next one start its count afresh; with three
	// selections let through, two sectors arrive.
	sim_ok({"fail", "--clear"});
	sim_ok({"fail", "SET_FLASH_WINDOW", "EIO", "--after", "3", "--times", "1"});
	EXPECT_EQ(ruk_pflash_read(fd_, buf.data(), buf.size(), free_area), 2 * sector);
}

TEST_F(FlashTest, ProgramTimeOutOnTheFirstBytePrintsBothFailures)
{
	arm({"program-timeout", "1"});
	testing::internal::CaptureStdout();
	EXPECT_EQ(program(std::string(1, '\xaa'), free_area), static_cast<size_t>(-1));
	fflush(stdout);
	// Both numbers are signed bytes widened to int before printing in hex, so 0xaa appears as
	// ffffffaa and the erased 0xff read back as ffffffff.
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		  "write fail\nwrite flash fail, ret -1, ffffffaa ffffffff\n");
	EXPECT_EQ(flash(free_area, 1), "\xff") << "a timed-out program writes nothing";
	EXPECT_EQ(counter("program_timeouts"), 1u);
	EXPECT_EQ(counter("resets"), 1u) << "the library resets the chip after DQ5";
}

/*
 * The failure line shows the last byte read back, 0x22 here. The sector
 * write keeps its read-back byte inside the loop, so it shows 0 instead:
 * enabled once the library keeps it across bytes.
 */
TEST_F(FlashTest, ProgramTimeOutLaterShowsTheLastByteRead)
{
	arm({"program-timeout", "3"});
	testing::internal::CaptureStdout();
	EXPECT_EQ(program("\x11\x22\x33\x44", free_area), static_cast<size_t>(-1));
	fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		  "write fail\nwrite flash fail, ret -1, 33 22\n");
	// The bytes before the failure stay programmed, and the fourth is not attempted.
	EXPECT_EQ(flash(free_area, 4), std::string("\x11\x22\xff\xff", 4));
}

TEST_F(FlashTest, EraseTimeOutPrintsEraseFail)
{
	// An erased area would look the same after a failed erase, so it is filled with zeros first.
	put_flash(free_area, std::string(100, '\x00'));
	arm({"erase-timeout", "1"});
	testing::internal::CaptureStdout();
	EXPECT_EQ(program("abc", free_area), static_cast<size_t>(-1));
	fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "erase fail\n");
	EXPECT_EQ(flash(free_area, 100), std::string(100, '\x00'));
	EXPECT_EQ(counter("erase_timeouts"), 1u);
	// Programming must not start on a sector whose erase failed.
	EXPECT_EQ(counter("programs"), 0u);
}

TEST_F(FlashTest, ProtectedSectorEndsWithEraseFail)
{
	// The zeros let the library notice that the chip ignored the erase; compare the next test,
	// where the sector is already erased.
	put_flash(free_area, std::string(16, '\x00'));
	arm({"protect", std::to_string(free_area)});
	testing::internal::CaptureStdout();
	EXPECT_EQ(ruk_pflash_erase_sector(fd_, free_area), -1);
	fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "erase fail\n");
	EXPECT_EQ(flash(free_area, 16), std::string(16, '\x00'));
	EXPECT_EQ(counter("protected_ops"), 1u);
}

TEST_F(FlashTest, ProtectedSectorEndsWithWriteFail)
{
	// free_area already reads as 0xff, so the ignored erase passes unnoticed and the failure
	// appears at the byte program.
	arm({"protect", std::to_string(free_area)});
	testing::internal::CaptureStdout();
	EXPECT_EQ(program("\x12", free_area), static_cast<size_t>(-1));
	fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		  "write fail\nwrite flash fail, ret -1, 12 ffffffff\n");
	EXPECT_EQ(flash(free_area, 1), "\xff");
	EXPECT_EQ(counter("protected_ops"), 2u) << "the erase and the byte program";
	EXPECT_EQ(counter("programs"), 1u) << "the chip ignored the program once";
}

TEST_F(FlashTest, LongerBusyPeriodsStillComplete)
{
	arm({"busy", "5"});
	std::string data = pattern(32, 5);
	ASSERT_EQ(program(data, free_area), 0u);
	EXPECT_EQ(flash(free_area, 32), data);
	// One erase and 32 byte programs make 33 slowed operations.
	EXPECT_EQ(counter("slowed_ops"), 33u);
	EXPECT_GE(counter("status_reads"), 33u * 6u);
}

TEST_F(FlashTest, EmptyInputFileCannotBeMapped)
{
	std::string empty = dir_ + "/empty.bin";
	// Opening and closing at once leaves a file of length 0, and mmap refuses a zero length with
	// EINVAL.
	close(open(empty.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_pflash_program_file(fd_, empty.c_str(), free_area), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "Failed to mmap file " + empty + "\nmmap: Invalid argument\n");
	EXPECT_EQ(counter("cycles"), 0u);
}

TEST_F(FlashTest, ProgramFileWritesTheFile)
{
	std::string data = pattern(1000, 6);
	std::string path = dir_ + "/image.bin";
	int f = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	ASSERT_EQ(write(f, data.data(), data.size()), static_cast<ssize_t>(data.size()));
	close(f);
	// Success is 0 here, not the number of bytes written.
	EXPECT_EQ(ruk_pflash_program_file(fd_, path.c_str(), free_area), 0);
	EXPECT_EQ(flash(free_area, data.size()), data);
}

/* Cycles 1..6 erase the sector, 7..10 program its first byte. */
TEST_F(FlashTest, PowerCutKillsBeforeTheCycleTakesEffect)
{
	put_flash(free_area, std::string(4, '\x00'));
	// Cycle 10 is the last of the first byte's program. The cut comes before it takes effect, so
	// the erase is complete and 0x3c is not stored.
	arm({"power-cut", "10"});
	// The power cut ends the process with SIGKILL, so it has to happen in a child. The parent then
	// reads flash and counters from the card's stored state.
	int status = in_child([&] { program("\x3c\x3c", free_area); });
	EXPECT_TRUE(killed(status)) << status;
	EXPECT_EQ(flash(free_area, 4), "\xff\xff\xff\xff") << "erased, nothing programmed";
	EXPECT_EQ(counter("power_cuts"), 1u);
	EXPECT_EQ(counter("cycles"), 9u);
	EXPECT_EQ(counter("power_cut_in"), 0u);
}

TEST_F(FlashTest, PowerCutDuringEraseCommandLeavesTheSector)
{
	put_flash(free_area, std::string(4, '\x00'));
	// The sixth cycle completes the erase command, so without it the sector keeps its zeros.
	arm({"power-cut", "6"});
	EXPECT_TRUE(killed(in_child([&] { program("\x3c", free_area); })));
	EXPECT_EQ(flash(free_area, 4), std::string(4, '\x00'));
}

TEST_F(FlashTest, TornProgramLeavesTheBytePartlyProgrammed)
{
	arm({"power-cut", "10", "--torn"});
	// The explicit size is needed because a string made from the literal "\0" would be empty and
	// program nothing.
	EXPECT_TRUE(killed(in_child([&] { program(std::string(1, '\0'), free_area); })));
	// Programming 0x00 over 0xff clears bits; the torn cycle clears the low four and leaves 0xf0,
	// while the next byte stays erased.
	EXPECT_EQ(flash(free_area, 2), "\xf0\xff") << "half of the bits cleared";
}

TEST_F(FlashTest, TornEraseLeavesHalfTheSectorErased)
{
	put_flash(free_area, std::string(sector, '\x00'));
	// Cycle 6 is again the last of the erase command, but with --torn it takes effect on the first
	// half of the sector.
	arm({"power-cut", "6", "--torn"});
	EXPECT_TRUE(killed(in_child([&] { program("\x3c", free_area); })));
	std::string after = flash(free_area, sector);
	EXPECT_EQ(after.substr(0, sector / 2), std::string(sector / 2, '\xff'));
	EXPECT_EQ(after.substr(sector / 2), std::string(sector / 2, '\x00'));
}

TEST_F(FlashTest, CountsSurviveForTheNextProcess)
{
	ASSERT_EQ(program("\x01\x02", free_area), 0u);
	// The counters are read by a separate ruksim process, so they must be stored with the card and
	// not in this test's memory.
	program_result stats = run_ruksim({"flash", card_, "stats"});
	ASSERT_EQ(stats.status, 0) << stats.err;
	const std::string &out = stats.out;
	// 6 cycles for the erase and 4 for each of the two bytes.
	EXPECT_NE(out.find("write cycles       14\n"), std::string::npos) << out;
	EXPECT_NE(out.find("byte programs      2\n"), std::string::npos) << out;
	EXPECT_NE(out.find("sector erases      1\n"), std::string::npos) << out;
}
