/*
 * Standard input, output and error open before a program opens anything.
 * A program started with one of them closed gets that number back from its
 * first open: a card node would then receive the report, an output file the
 * messages, and the operator's answers would be read from a card. Each
 * closed one is given /dev/null opened the other way round (standard input
 * write-only, standard output and error read-only), so that a read or write
 * on it still fails with EBADF, as on the closed descriptor: the program's
 * own output checks see the failure, say so, and nothing is consumed on the
 * strength of output that went nowhere. (Opening it the usual way round
 * would turn the lost report into a silent success.)
 *
 * Header-only and plain C, so that every program calls it first thing, the
 * emulator and the package builder included.
 */
#ifndef RUK_STD_FDS_H
#define RUK_STD_FDS_H

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

/*
 * The descriptors given a placeholder, as a mask (bit n for descriptor n),
 * or -1 when one could not be opened; the program must then stop before it
 * opens anything (the reason is on standard error, if that is open).
 */
static inline int ruk_keep_std_fds(void)
{
	int opened = 0;
	int fd;
	for (fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
			continue;
		/* The lower descriptors are open by now, so open gives fd itself. */
		int p = open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
		if (p != fd) {
			if (p >= 0)
				close(p);
			perror("/dev/null");
			return -1;
		}
		opened |= 1 << fd;
	}
	return opened;
}

#endif /* RUK_STD_FDS_H */
