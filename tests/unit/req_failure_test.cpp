/*
 * The tools' words for a failed card operation: the busy text alone for a
 * busy card where the command singles it out, else the command's line and
 * the system's text in the command's order; the commands' -1 always.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/req_failure.h"

namespace {

/* What report_failure writes on standard error. */
std::string words_of(int err, const failure_words &w, int *result)
{
	fflush(stderr);
	FILE *tmp = tmpfile();
	if (!tmp)
		return "<no tmpfile>";
	int saved = dup(STDERR_FILENO);
	dup2(fileno(tmp), STDERR_FILENO);
	*result = report_failure(err, w);
	fflush(stderr);
	dup2(saved, STDERR_FILENO);
	close(saved);
	std::string out;
	rewind(tmp);
	char buf[256];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, tmp)) > 0)
		out.append(buf, n);
	fclose(tmp);
	return out;
}

const std::string BUSY = std::string(RUK_BUSY_TEXT) + "\n";
const std::string EIO_TEXT = std::string("ioctl: ") + strerror(EIO) + "\n";
const std::string ETIME_TEXT = std::string("ioctl: ") + strerror(ETIME) + "\n";

}  // namespace

TEST(ReqFailure, WordsByFailureAndCommand)
{
	struct words_case {
		const char *what;
		int err;
		failure_words words;
		std::string expected;
	};
	const std::vector<words_case> cases = {
		{"busy, singled out", -ETIME, {"Failed", "ioctl", false, true}, BUSY},
		{"busy, not singled out", -ETIME, {"Failed", "ioctl", false, false},
		 ETIME_TEXT + "Failed\n"},
		{"other failure, line last", -EIO, {"Failed", "ioctl", false, true},
		 EIO_TEXT + "Failed\n"},
		{"other failure, line first", -EIO, {"Failed", "ioctl", true, true},
		 "Failed\n" + EIO_TEXT},
		{"no system reason", 0, {"Failed", "ioctl", false, true}, "Failed\n"},
		{"system text alone", -EIO, {nullptr, "ioctl", false, true}, EIO_TEXT},
		{"busy-looking errno of another kind", -EBUSY, {"Failed", nullptr, false, true},
		 "Failed\n"},
	};
	for (const words_case &c : cases) {
		SCOPED_TRACE(c.what);
		int result = 0;
		EXPECT_EQ(words_of(c.err, c.words, &result), c.expected);
		EXPECT_EQ(result, -1);
	}
}
