/*
 * Shared pieces of the emulator's tests: a temporary folder per test, and
 * running ruksim (without the interposer in its environment) with its
 * output and exit status.
 */
#ifndef SIM_TEST_UTIL_H
#define SIM_TEST_UTIL_H

#include <gtest/gtest.h>
#include <string>
#include <vector>

struct ruksim_result {
	int status = -1;
	std::string out;
	std::string err;
};

ruksim_result run_ruksim_cli(const std::vector<std::string> &args);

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
