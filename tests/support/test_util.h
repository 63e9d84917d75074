/*
 * Pieces shared by the library and emulator tests: a temporary folder per
 * test, and running ruksim or another built program (without the
 * interposer in its environment) with its output and exit status.
 */
#ifndef TEST_UTIL_H
#define TEST_UTIL_H

#include <gtest/gtest.h>
#include <string>
#include <vector>

struct program_result {
	int status = -1;  // exit status; -1 when it did not exit normally
	std::string out;
	std::string err;
};

// Runs the program at bin in the current folder.
program_result run_program(const char *bin, const std::vector<std::string> &args);
program_result run_ruksim(const std::vector<std::string> &args);

// A fresh temporary folder, removed after the test.
class TempDirTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;
	std::string path(const std::string &name) const { return dir_ + "/" + name; }

	std::string dir_;
};

std::string read_file(const std::string &path);

// True in a build with AddressSanitizer, whose runtime reports a fault the
// program does not handle instead of letting it end the program plainly.
inline bool asan_build()
{
#if defined(__SANITIZE_ADDRESS__)
	return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
	return true;
#endif
#endif
	return false;
}

#endif
