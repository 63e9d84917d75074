/*
 * The raw flash image: layout, size limits, empty and non-regular inputs,
 * and an existing output file, which is replaced whole or not at all.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "ruklib.h"
#include "test_util.h"

namespace {

// Gives the tests input files with known bytes, a way to read the image back and one fixed output
// path. All of it lives in the directory dir_ that comes from the base class.
class ZvImage : public TempDirTest {
protected:
	/* A file of n bytes, byte i = (i * 13 + seed) & 0xFF, never 0xFF-only. */
	std::string file(const std::string &name, size_t n, int seed)
	{
		std::string path = dir_ + "/" + name;
		std::vector<char> data(n);
		// The mask keeps each byte at 0x7F or below, so no input byte can be mistaken for the 0xFF
		// that fills the gaps. Different seeds keep boot loader and firmware apart.
		for (size_t i = 0; i < n; i++)
			data[i] = static_cast<char>((i * 13 + static_cast<size_t>(seed)) & 0x7F);
		// The stream is a temporary: it is flushed and closed at the end of this statement, before
		// the path is handed out.
		std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(n));
		return path;
	}
	// A file that cannot be opened reads as empty, so tests check the size before they index into
	// the result.
	static std::vector<u8_t> read(const std::string &path)
	{
		std::ifstream in(path, std::ios::binary);
		return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	}
	// Checks from up to but not including to; the caller must know that the vector is at least
	// that long.
	static bool all_ff(const std::vector<u8_t> &v, size_t from, size_t to)
	{
		for (size_t i = from; i < to; i++)
			if (v[i] != 0xFF)
				return false;
		return true;
	}
	// The same path that file("zv.img", ...) writes, which is how tests put an old output in
	// place.
	std::string out() const { return dir_ + "/zv.img"; }
};

}  // namespace

TEST_F(ZvImage, PlacesBootLoaderAndTwoFirmwareCopies)
{
	auto boot = file("boot", 1000, 1);
	auto fw = file("fw", 100000, 2);
	ASSERT_EQ(ruk_create_zvimg(boot.c_str(), fw.c_str(), out().c_str()), 0);
	auto img = read(out());
	// Must hold before the checks below, which reach up to the last byte.
	ASSERT_EQ(img.size(), 524288u);
	auto b = read(boot), f = read(fw);
	EXPECT_TRUE(std::equal(b.begin(), b.end(), img.begin()));
	EXPECT_TRUE(all_ff(img, 1000, 65536));
	EXPECT_TRUE(std::equal(f.begin(), f.end(), img.begin() + 65536));
	// The first copy starts at 65536 and holds 100000 bytes, so the filler runs from 165536 to the
	// second copy at 262144. That copy ends at 362144.
	EXPECT_TRUE(all_ff(img, 165536, 262144));
	EXPECT_TRUE(std::equal(img.begin() + 65536, img.begin() + 165536, img.begin() + 262144));
	EXPECT_TRUE(all_ff(img, 362144, 524288));
}

TEST_F(ZvImage, SizeLimitsAreInclusive)
{
	// 196608 is the room between the two copies, 262144 - 65536; one byte more would run into the
	// second.
	auto fw = file("fw", 196608, 2);
	auto boot_max = file("boot_max", 65536, 1);
	ASSERT_EQ(ruk_create_zvimg(boot_max.c_str(), fw.c_str(), out().c_str()), 0);
	// Removed so that the checks below can tell a refused build from an image left by this one.
	std::filesystem::remove(out());

	auto boot_big = file("boot_big", 65537, 1);
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_create_zvimg(boot_big.c_str(), fw.c_str(), out().c_str()), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "Bootloader file size 65537 too large. max size: 65536\n");
	EXPECT_FALSE(std::filesystem::exists(out()));

	auto fw_big = file("fw_big", 196609, 2);
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_create_zvimg(boot_max.c_str(), fw_big.c_str(), out().c_str()), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "FW file size 196609 too large. max size: 196608\n");
	EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(ZvImage, EmptyInputsCannotBeMapped)
{
	auto empty = file("empty", 0, 0);
	auto some = file("some", 10, 0);
	testing::internal::CaptureStderr();
	// mmap refuses a length of zero with EINVAL, which is where the "Invalid argument" comes from.
	EXPECT_EQ(ruk_create_zvimg(empty.c_str(), some.c_str(), out().c_str()), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "Failed to mmap file " + empty + "\nmmap: Invalid argument\nFile map error!");
	testing::internal::CaptureStderr();
	// The same failure on the firmware side has a longer message, which repeats the file name and
	// the error.
	EXPECT_EQ(ruk_create_zvimg(some.c_str(), empty.c_str(), out().c_str()), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "Failed to mmap file " + empty + "\nmmap: Invalid argument\nFile map error!, " +
			  empty + "mmap: Invalid argument\n");
	EXPECT_FALSE(std::filesystem::exists(out()));
}

/* An existing output is replaced whole: no tail of a longer file, no leftover temporary. */
TEST_F(ZvImage, ExistingOutputIsReplacedWhole)
{
	auto boot = file("boot", 10, 1);
	auto fw = file("fw", 10, 2);
	// Built where no file existed before, this image is the reference for both replacements.
	std::string fresh = dir_ + "/fresh.img";
	ASSERT_EQ(ruk_create_zvimg(boot.c_str(), fw.c_str(), fresh.c_str()), 0);

	// Twice the size of an image, so an output written over without being cut would keep a tail.
	file("zv.img", 1048576, 5);
	ASSERT_EQ(chmod(out().c_str(), 0640), 0);
	ASSERT_EQ(ruk_create_zvimg(boot.c_str(), fw.c_str(), out().c_str()), 0);
	EXPECT_EQ(read(out()), read(fresh));
	struct stat st;
	ASSERT_EQ(stat(out().c_str(), &st), 0);
	// The mode of the old file must carry over to the new one; the mask drops the file type bits.
	EXPECT_EQ(st.st_mode & 07777, 0640u);

	// Now the old file is shorter than the image.
	file("zv.img", 100, 5);
	ASSERT_EQ(ruk_create_zvimg(boot.c_str(), fw.c_str(), out().c_str()), 0);
	EXPECT_EQ(read(out()), read(fresh));

	size_t entries = 0;
	for (const auto &e : std::filesystem::directory_iterator(dir_)) {
		(void)e;
		entries++;
	}
	EXPECT_EQ(entries, 4u) << "boot, fw, fresh.img and zv.img only";
}

/* A link as output: the file it names gets the image, the link stays. */
TEST_F(ZvImage, LinkedOutputReplacesTheFileItNames)
{
	auto boot = file("boot", 10, 1);
	auto fw = file("fw", 10, 2);
	// Longer than an image, so the size alone shows below whether the target was replaced whole.
	std::string real = file("real.img", 600000, 5);
	std::string link = dir_ + "/link.img";
	std::filesystem::create_symlink(real, link);
	ASSERT_EQ(ruk_create_zvimg(boot.c_str(), fw.c_str(), link.c_str()), 0);
	EXPECT_TRUE(std::filesystem::is_symlink(link));
	EXPECT_EQ(read(real).size(), 524288u);
}

/* A failed build leaves the old output as it was. */
TEST_F(ZvImage, FailureLeavesTheOldOutput)
{
	auto boot_big = file("boot_big", 65537, 1);
	auto fw = file("fw", 10, 2);
	std::string old = file("zv.img", 1000, 5);
	auto before = read(old);
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_create_zvimg(boot_big.c_str(), fw.c_str(), out().c_str()), -1);
	// Fetching the text ends the capture; its wording is checked in the size limit test.
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(read(out()), before);
}

/* Inputs that are not regular files are refused before anything waits on them. */
TEST_F(ZvImage, NonRegularInputsAreRefused)
{
	auto some = file("some", 10, 0);
	std::string fifo = dir_ + "/fifo";
	// Nobody writes to this FIFO, so a plain blocking open for reading would hang the test instead
	// of failing it.
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_create_zvimg(fifo.c_str(), some.c_str(), out().c_str()), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), fifo + " is not a regular file\n");
	testing::internal::CaptureStderr();
	// The firmware side is tried with a directory and then a character device, so both inputs are
	// known to be checked.
	EXPECT_EQ(ruk_create_zvimg(some.c_str(), dir_.c_str(), out().c_str()), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), dir_ + " is not a regular file\n");
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_create_zvimg(some.c_str(), "/dev/null", out().c_str()), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "/dev/null is not a regular file\n");
	EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(ZvImage, MissingInputAndUnwritableOutput)
{
	auto some = file("some", 10, 0);
	std::string missing = dir_ + "/missing";
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_create_zvimg(missing.c_str(), some.c_str(), out().c_str()), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "can't open input file " + missing + ", -1\n"
		  "can't open input file: No such file or directory\nFile map error!");

	std::string bad_out = dir_ + "/no/such/dir/zv.img";
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_create_zvimg(some.c_str(), some.c_str(), bad_out.c_str()), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "Failed to open/create output file " + bad_out + "\nopen: No such file or directory\n");

	/* A write that fails outright reports 0 bytes written. */
	testing::internal::CaptureStderr();
	// On Linux /dev/full opens normally but fails each write with ENOSPC, so the failure comes
	// after the open, unlike the case above.
	EXPECT_EQ(ruk_create_zvimg(some.c_str(), some.c_str(), "/dev/full"), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "Failed to write to file /dev/full [0/524288]\nwrite: No space left on device\n");
}
