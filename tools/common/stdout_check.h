/*
 * Standard output that can fail, shared by rukctl, rukdiag and iospeed. A
 * report written to a full disk or to a reader that went away is a failed
 * command, never a success: stdout is replaced by a stream that writes to
 * descriptor 1 and remembers why its first write failed (stdio keeps only
 * an error flag, and errno is long overwritten by then), so the program can
 * say it the way perror does at the end, or check before it consumes what
 * it showed. Header-only, like card_hold.h.
 *
 * SIGPIPE is ignored: a closed pipe then fails the write with EPIPE like
 * any other write error. Dying on the signal would be silent, and would
 * stop an update in the middle of programming the flash just because a
 * progress line found no reader; this way the command runs to its end and
 * only its exit status and message tell of the lost output.
 */
#ifndef STDOUT_CHECK_H
#define STDOUT_CHECK_H

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

struct out_state {
	int err;           /* errno of the first failed call on descriptor 1, or 0 */
	const char *call;  /* its name, as perror shows it */
	bool finished;     /* out_finish ran: nothing is left to report at exit */
};

inline out_state g_out = {0, "write", false};

inline void out_failed(int err, const char *call)
{
	if (g_out.err != 0)
		return;
	g_out.err = err != 0 ? err : EIO;
	g_out.call = call;
}

/* The stream's write: all of buf, or the bytes written before a failure. */
inline ssize_t out_write(void *, const char *buf, size_t size)
{
	size_t done = 0;
	while (done < size) {
		ssize_t n = write(STDOUT_FILENO, buf + done, size - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			out_failed(n < 0 ? errno : EIO, "write");
			break;
		}
		done += static_cast<size_t>(n);
	}
	return static_cast<ssize_t>(done);
}

/* Closing the stream closes descriptor 1: a deferred write error shows there. */
inline int out_close(void *)
{
	if (close(STDOUT_FILENO) == 0)
		return 0;
	out_failed(errno, "close");
	return -1;
}

/* True when everything printed so far has reached standard output. */
inline bool out_flush()
{
	return fflush(stdout) == 0 && !ferror(stdout) && g_out.err == 0;
}

inline void out_report()
{
	errno = g_out.err != 0 ? g_out.err : EIO;
	perror(g_out.call);
}

/* A program that ends by exit() (a wrong argument count) still says why its output was lost. */
inline void out_at_exit()
{
	if (!g_out.finished && !out_flush())
		out_report();
}

/*
 * First thing in main: the checked stream, line buffered so that output and
 * messages on standard error keep their order when piped.
 */
inline void out_start()
{
	signal(SIGPIPE, SIG_IGN);
	static const cookie_io_functions_t io = {nullptr, out_write, nullptr, out_close};
	FILE *f = fopencookie(nullptr, "w", io);
	if (f != nullptr)
		stdout = f;
	setvbuf(stdout, nullptr, _IOLBF, 0);
	atexit(out_at_exit);
}

/*
 * Last thing in main: flushes and closes standard output. A failed write is
 * reported once, and a command that had succeeded then fails with -1.
 */
inline int out_finish(int result)
{
	bool ok = out_flush();
	if (fclose(stdout) != 0)
		ok = false;
	g_out.finished = true;
	if (ok)
		return result;
	out_report();
	return result == 0 ? -1 : result;
}

#endif /* STDOUT_CHECK_H */
