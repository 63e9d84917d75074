/*
 * The library's sinks: a caller's log sink gets exactly the texts the
 * command line would print, on their streams, with errno kept; a sink once
 * replaced is not called again, and messages from several threads arrive
 * whole. The defaults are checked in a child process whose standard
 * streams are pipes (or a terminal): what they print, and in which order
 * with stdout buffered, is what printf, fprintf and perror print.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include "ruk_log.h"
#include "ruklib.h"
#include "ruk_format.h"
#include "ruk_progress.h"

using namespace ruk_internal;

namespace {

struct said {
	int stream;
	std::string text;
	bool operator==(const said &o) const { return stream == o.stream && text == o.text; }
};

std::ostream &operator<<(std::ostream &os, const said &s)
{
	return os << s.stream << ":\"" << s.text << "\"";
}

void keep(void *ctx, int stream, const char *text)
{
	static_cast<std::vector<said> *>(ctx)->push_back({stream, text});
}

/* A capture set for one test, the default again on every return path. */
struct capture {
	std::vector<said> texts;
	capture() { ruk_set_log_fn(keep, &texts); }
	capture(const capture &) = delete;
	capture &operator=(const capture &) = delete;
	~capture() { ruk_set_log_fn(nullptr, nullptr); }
};

const std::string g_missing = "/nonexistent/ruk_log_test/" + std::string(700, 'f') + ".img";

/* Library calls that fail with messages, and what they say. */
struct said_row {
	const char *name;
	std::function<void()> call;
	int errno_after;
	std::vector<said> texts;
};

const std::vector<said_row> &said_rows()
{
	static const std::vector<said_row> rows = {
		{"a file that cannot be opened, its long name whole",
		 [] {
			 int fd = -1, size = 0;
			 void *map = nullptr;
			 EXPECT_LT(ruk_map_file(g_missing.c_str(), &fd, &map, &size), 0);
		 },
		 ENOENT,
		 {{RUK_LOG_ERR, "can't open input file " + g_missing + ", -1\n"},
		  {RUK_LOG_ERR, "can't open input file: " + std::string(strerror(ENOENT)) + "\n"}}},
		{"a package too short to hold its header",
		 [] {
			 static const char bytes[3] = {};
			 EXPECT_NE(pkg_hdr_sanity_check(reinterpret_cast<const pkg_hdr_t *>(bytes), 3),
				   0);
		 },
		 0,
		 {{RUK_LOG_ERR, "Package file too short (3 bytes)\n"}}},
	};
	return rows;
}

TEST(LogSink, GetsExactlyTheTextsOnTheirStreams)
{
	for (const said_row &r : said_rows()) {
		capture c;
		errno = 0;
		r.call();
		if (r.errno_after != 0) {
			EXPECT_EQ(errno, r.errno_after) << r.name;
		}
		EXPECT_EQ(c.texts, r.texts) << r.name;
	}
}

TEST(LogSink, PerrorsTextKeepsErrno)
{
	struct row {
		const char *what;
		int err;
		std::string text;
	} rows[] = {
		{"open", ENOENT, std::string("open: ") + strerror(ENOENT) + "\n"},
		{"", EBUSY, std::string(strerror(EBUSY)) + "\n"},
		{nullptr, EIO, std::string(strerror(EIO)) + "\n"},
	};
	for (const row &r : rows) {
		capture c;
		errno = r.err;
		ruk_internal::log_errno(r.what);
		EXPECT_EQ(errno, r.err);
		EXPECT_EQ(c.texts, (std::vector<said>{{RUK_LOG_ERR, r.text}}));
	}
}

TEST(LogSink, AReplacedSinkIsNotCalledAgain)
{
	std::vector<said> first, second;
	ruk_set_log_fn(keep, &first);
	ruk_internal::log_out("one\n");
	ruk_set_log_fn(keep, &second);
	ruk_internal::log_out("two\n");
	ruk_set_log_fn(nullptr, nullptr);
	EXPECT_EQ(first, (std::vector<said>{{RUK_LOG_OUT, "one\n"}}));
	EXPECT_EQ(second, (std::vector<said>{{RUK_LOG_OUT, "two\n"}}));
}

/* Threads say numbered messages while the sink changes under them. */
TEST(LogSink, MessagesFromThreadsArriveWholeOnce)
{
	constexpr int THREADS = 4, EACH = 300;
	std::vector<said> a, b;
	ruk_set_log_fn(keep, &a);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++)
		threads.emplace_back([t] {
			for (int i = 0; i < EACH; i++)
				ruk_internal::log_err("thread %d message %d\n", t, i);
		});
	for (int i = 0; i < 200; i++)
		ruk_set_log_fn(keep, i % 2 ? &a : &b);
	for (std::thread &t : threads)
		t.join();
	ruk_set_log_fn(nullptr, nullptr);

	std::vector<int> next(THREADS, 0);
	std::vector<said> all = a;
	all.insert(all.end(), b.begin(), b.end());
	ASSERT_EQ(all.size(), static_cast<size_t>(THREADS * EACH));
	std::vector<std::vector<bool>> seen(THREADS, std::vector<bool>(EACH, false));
	for (const said &s : all) {
		int t = -1, i = -1;
		char nl = 0;
		ASSERT_EQ(sscanf(s.text.c_str(), "thread %d message %d%c", &t, &i, &nl), 3) << s.text;
		ASSERT_TRUE(t >= 0 && t < THREADS && i >= 0 && i < EACH && nl == '\n') << s.text;
		EXPECT_FALSE(seen[t][i]) << s.text;
		seen[t][i] = true;
	}
}

/* What a child process wrote on its standard output and error. */
struct child_output {
	std::string out;
	std::string err;
};

std::string read_all(int fd)
{
	std::string text;
	char buf[4096];
	ssize_t n;
	while ((n = read(fd, buf, sizeof(buf))) > 0 || (n < 0 && errno == EINTR))
		if (n > 0)
			text.append(buf, static_cast<size_t>(n));
	return text;
}

/*
 * Runs body in a child whose stdin holds input and whose stdout is fully
 * buffered, as a program's is on a pipe; with merged, stdout and stderr
 * share one pipe (out). The child ends as a program does, flushing stdio.
 */
child_output run_child(const std::string &input, bool merged, const std::function<void()> &body)
{
	int in[2], out[2], err[2];
	if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
		ADD_FAILURE() << "pipe: " << strerror(errno);
		return {};
	}
	fflush(nullptr);
	pid_t pid = fork();
	if (pid == 0) {
		dup2(in[0], STDIN_FILENO);
		dup2(out[1], STDOUT_FILENO);
		dup2(merged ? out[1] : err[1], STDERR_FILENO);
		for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
			close(fd);
		setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
		body();
		fflush(nullptr);
		_exit(0);
	}
	close(in[0]);
	close(out[1]);
	close(err[1]);
	if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
		ADD_FAILURE() << "input not written";
	close(in[1]);
	child_output o{read_all(out[0]), read_all(err[0])};
	close(out[0]);
	close(err[0]);
	int status = 0;
	EXPECT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	return o;
}

/* A sequence of messages as the library says them and as stdio prints them. */
struct step {
	int stream;  /* RUK_LOG_OUT, RUK_LOG_ERR, or 0 for perror's text of errno err */
	const char *text;
	int err;
};

const step g_steps[] = {
	{RUK_LOG_OUT, "updating package: a.pkg\n", 0},
	{RUK_LOG_ERR, "Read Records Failed\n", 0},
	{RUK_LOG_OUT, "Warning: no newline: ", 0},
	{0, "open", ENOENT},
	{RUK_LOG_ERR, "strftime returned 0", 0},
	{RUK_LOG_OUT, "Firmware update successful!\n", 0},
	{RUK_LOG_ERR, "\n", 0},
};

void through_library()
{
	for (const step &s : g_steps) {
		if (s.stream == RUK_LOG_OUT) {
			ruk_internal::log_out("%s", s.text);
		} else if (s.stream == RUK_LOG_ERR) {
			ruk_internal::log_err("%s", s.text);
		} else {
			errno = s.err;
			ruk_internal::log_errno(s.text);
		}
	}
}

void through_stdio()
{
	for (const step &s : g_steps) {
		if (s.stream == RUK_LOG_OUT) {
			fputs(s.text, stdout);
		} else if (s.stream == RUK_LOG_ERR) {
			fputs(s.text, stderr);
		} else {
			errno = s.err;
			perror(s.text);
		}
	}
}

TEST(DefaultSinks, PrintAsStdioDoesStreamsAndOrder)
{
	for (bool merged : {false, true}) {
		child_output lib = run_child("", merged, through_library);
		child_output std = run_child("", merged, through_stdio);
		EXPECT_EQ(lib.out, std.out) << "merged " << merged;
		EXPECT_EQ(lib.err, std.err) << "merged " << merged;
		EXPECT_FALSE(lib.out.empty());
	}
}

/* An image written long enough for its line to be drawn, then wiped. */
void draw_progress()
{
	flash_progress p{};
	progress_begin(&p, "firmware", 1000, 0);
	progress_show(&p, 500, 2000);
	progress_end(&p);
}

TEST(DefaultSinks, ProgressOnlyOnATerminal)
{
	child_output piped = run_child("", false, draw_progress);
	EXPECT_EQ(piped.out, "");
	EXPECT_EQ(piped.err, "");

	int master = posix_openpt(O_RDWR | O_NOCTTY);
	ASSERT_GE(master, 0);
	ASSERT_EQ(grantpt(master), 0);
	ASSERT_EQ(unlockpt(master), 0);
	std::string slave = ptsname(master);
	child_output term = run_child("", false, [&] {
		int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
		dup2(fd, STDERR_FILENO);
		close(fd);
		draw_progress();
	});
	EXPECT_EQ(term.out, "");
	const std::string expected =
		"\rWriting firmware: 50% (500 of 1000 bytes)\r" + std::string(41, ' ') + "\r";
	std::string drawn;
	char buf[512];
	pollfd pfd{master, POLLIN, 0};
	while (poll(&pfd, 1, 1000) > 0 && (pfd.revents & POLLIN)) {
		ssize_t n = read(master, buf, sizeof(buf));
		if (n <= 0)
			break;
		drawn.append(buf, static_cast<size_t>(n));
		if (drawn.size() >= expected.size())
			break;
	}
	close(master);
	EXPECT_EQ(drawn, expected);
}

/*
 * The default question: shown on stdout and flushed before stdin is read
 * (stderr text before and after it lands around it), one line an answer,
 * cut lines giving their whole length, NUL bytes kept, -1 at the end.
 */
TEST(DefaultSinks, AskShowsTheQuestionThenReadsALine)
{
	child_output o = run_child(std::string("ab\n\n0123456789\nx\0y", 18), true, [] {
		ruk_internal::log_err("before\n");
		char line[8];
		long n = ruk_internal::ask_line("Q? ", line, sizeof(line));
		ruk_internal::log_err("after\n");
		ruk_internal::log_out("%ld:%s\n", n, line);
		for (int i = 0; i < 5; i++) {
			memset(line, '#', sizeof(line));
			n = ruk_internal::ask_line("", line, sizeof(line));
			std::string got(line, n >= 0 && n < 8 ? static_cast<size_t>(n) : 7);
			for (char &c : got)
				c = c == '\0' ? '0' : c;
			ruk_internal::log_out("%ld:%s\n", n, n < 0 ? "" : got.c_str());
		}
	});
	EXPECT_EQ(o.out, "before\nQ? after\n2:ab\n0:\n10:0123456\n3:x0y\n-1:\n-1:\n");
}

}  // namespace
