/*
 * The guard of the standard descriptors: each closed one gets a placeholder,
 * the mask says which, a write on a closed output and a read on a closed
 * input still fail with EBADF, open ones are left alone, and the next file
 * opened lands above 2. Each case runs in a child, which closes its own
 * descriptors.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <vector>
#include "ruk_std_fds.h"

namespace {

struct closed_case {
	int closed;  /* mask of the descriptors the child closes first */
};

/* Child exit codes: 0 all held, else the first check that failed. */
int child_checks(int closed)
{
	for (int fd = 0; fd <= 2; fd++)
		if (closed & (1 << fd))
			close(fd);
	if (ruk_keep_std_fds() != closed)
		return 10;
	char c = 'x';
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) == -1)
			return 20 + fd;  /* still closed */
		if (!(closed & (1 << fd)))
			continue;
		errno = 0;
		ssize_t n = fd == 0 ? read(fd, &c, 1) : write(fd, &c, 1);
		if (n != -1 || errno != EBADF)
			return 30 + fd;
	}
	int next = open("/dev/null", O_RDONLY);
	if (next <= 2)
		return 40;
	close(next);
	/* A second call finds nothing to do. */
	return ruk_keep_std_fds() == 0 ? 0 : 50;
}

TEST(StdFds, ClosedDescriptorsGetPlaceholdersThatStillFail)
{
	std::vector<closed_case> cases;
	for (int mask = 0; mask < 8; mask++)
		cases.push_back({mask});
	for (const closed_case &c : cases) {
		SCOPED_TRACE(c.closed);
		pid_t pid = fork();
		ASSERT_GE(pid, 0);
		if (pid == 0)
			_exit(child_checks(c.closed));
		int status = 0;
		ASSERT_EQ(waitpid(pid, &status, 0), pid);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 0);
	}
}

}  // namespace
