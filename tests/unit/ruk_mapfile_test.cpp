/*
 * Input files as the updates see them: the bytes of the moment the file was
 * taken, whatever happens to the file afterwards, and the refusals of what
 * is not a regular file with bytes in it.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>
#include "ruklib.h"
#include "test_util.h"

namespace {

class MapFile : public TempDirTest {
protected:
	/* Writes text over the start of path, in place (the same file, not a new one). */
	static void overwrite(const std::string &path, const std::string &text, bool create)
	{
		int fd = open(path.c_str(), O_WRONLY | (create ? O_CREAT | O_TRUNC : 0), 0600);
		ASSERT_GE(fd, 0);
		ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
		ASSERT_EQ(close(fd), 0);
	}
};

TEST_F(MapFile, KeepsTheBytesOfTheMomentItWasTaken)
{
	std::string path = dir_ + "/pkg";
	std::string first(8192, 'A');
	overwrite(path, first, true);
	int fd = -1, size = 0;
	void *map = nullptr;
	ASSERT_EQ(ruk_map_file(path.c_str(), &fd, &map, &size), 0);
	ASSERT_EQ(size, 8192);
	overwrite(path, std::string(8192, 'B'), false);
	EXPECT_EQ(std::string(static_cast<const char *>(map), 8192), first);
	ruk_unmap_file(fd, map, size);
}

TEST_F(MapFile, RefusesWhatHoldsNoBytes)
{
	overwrite(dir_ + "/empty", "", true);
	std::filesystem::create_directory(dir_ + "/folder");
	for (const char *name : {"missing", "empty", "folder"}) {
		int fd = -1, size = 0;
		void *map = nullptr;
		EXPECT_EQ(ruk_map_file((dir_ + "/" + name).c_str(), &fd, &map, &size), -1) << name;
	}
}

}  // namespace
