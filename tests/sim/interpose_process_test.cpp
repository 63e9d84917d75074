/*
 * Several processes on one card: requests are serialized by the card lock
 * (no update is lost), and a process killed in the middle of its requests
 * leaves a state file that still loads, with the lock free again.
 */
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "card_fixture.h"
#include "ruk_ioctl.h"

namespace {

// Child body: N firmware resets on the node, exit status 0 when all passed.
[[noreturn]] void resets(int n)
{
	int fd = ::open(node0, O_RDWR);
	int failed = fd < 0;
	for (int i = 0; i < n || n < 0; i++)
		failed |= ::ioctl(fd, RUK_IOC_FW_RESET, 0) != 0;
	::_exit(failed);
}

size_t count_lines(const std::string &text)
{
	return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

class ProcessTest : public CardTest {};

TEST_F(ProcessTest, ConcurrentProcessesLoseNoUpdate)
{
	constexpr int workers = 4, each = 50;
	std::vector<pid_t> pids;
	for (int w = 0; w < workers; w++) {
		pid_t pid = ::fork();
		ASSERT_GE(pid, 0);
		if (pid == 0)
			resets(each);
		pids.push_back(pid);
	}
	for (pid_t pid : pids) {
		int status = 0;
		ASSERT_EQ(::waitpid(pid, &status, 0), pid);
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	}
	EXPECT_EQ(field("counters.fw_reset"), std::to_string(workers * each));
	EXPECT_EQ(count_lines(log()), static_cast<size_t>(workers * each));
}

TEST_F(ProcessTest, KilledProcessLeavesALoadableState)
{
	// Different delays put the kill at different points of a request. The
	// kill waits for the child's first request to be logged, so a slow
	// machine (or a sanitized build) cannot kill it before it starts.
	for (int delay_us : {300, 700, 1100, 2000, 3500}) {
		size_t before = count_lines(log());
		pid_t pid = ::fork();
		ASSERT_GE(pid, 0);
		if (pid == 0)
			resets(-1);
		for (int waited = 0; count_lines(log()) == before && waited < 10000; waited++)
			::usleep(1000);
		::usleep(static_cast<useconds_t>(delay_us));
		ASSERT_EQ(::kill(pid, SIGKILL), 0);
		int status = 0;
		ASSERT_EQ(::waitpid(pid, &status, 0), pid);
		EXPECT_TRUE(WIFSIGNALED(status));
		ruksim_result r = run_ruksim_cli({"show", card_, "counters.fw_reset"});
		ASSERT_EQ(r.status, 0) << "after " << delay_us << " us: " << r.err;
	}
	EXPECT_NE(field("counters.fw_reset"), "0") << "the children got requests through";
	int fd = open_card();
	EXPECT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0) << "the lock died with its holder";
	::close(fd);
}
