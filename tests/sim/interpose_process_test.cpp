/*
 * Several processes and threads on one card: requests are serialized by the
 * card lock (no update is lost), a process killed in the middle of its
 * requests leaves a state file that still loads, with the lock free again,
 * and what a process keeps of a card between requests (the parsed state,
 * the fault rules, its descriptors) follows changes made by others.
 */
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "card_fixture.h"
#include "test_util.h"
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
	EXPECT_EQ(sim_show("counters.fw_reset"), std::to_string(workers * each));
	EXPECT_EQ(count_lines(request_log()), static_cast<size_t>(workers * each));
}

TEST_F(ProcessTest, KilledProcessLeavesALoadableState)
{
	// Different delays put the kill at different points of a request. The
	// kill waits for the child's first request to be logged, so a slow
	// machine (or a sanitized build) cannot kill it before it starts.
	for (int delay_us : {300, 700, 1100, 2000, 3500}) {
		size_t before = count_lines(request_log());
		pid_t pid = ::fork();
		ASSERT_GE(pid, 0);
		if (pid == 0)
			resets(-1);
		for (int waited = 0; count_lines(request_log()) == before && waited < 10000; waited++)
			::usleep(1000);
		::usleep(static_cast<useconds_t>(delay_us));
		ASSERT_EQ(::kill(pid, SIGKILL), 0);
		int status = 0;
		ASSERT_EQ(::waitpid(pid, &status, 0), pid);
		EXPECT_TRUE(WIFSIGNALED(status));
		program_result r = run_ruksim({"show", card_, "counters.fw_reset"});
		ASSERT_EQ(r.status, 0) << "after " << delay_us << " us: " << r.err;
	}
	EXPECT_NE(sim_show("counters.fw_reset"), "0") << "the children got requests through";
	int fd = open_card();
	EXPECT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0) << "the lock died with its holder";
	::close(fd);
}

TEST_F(ProcessTest, ConcurrentThreadsLoseNoUpdate)
{
	// Threads with a descriptor each, and threads sharing one.
	constexpr int threads = 4, each = 50;
	int shared_fd = open_card();
	std::vector<std::thread> pool;
	std::vector<int> failed(threads * 2, 0);
	for (int t = 0; t < threads * 2; t++)
		pool.emplace_back([&, t] {
			int fd = t < threads ? ::open(node0, O_RDWR) : shared_fd;
			failed[t] = fd < 0;
			for (int i = 0; i < each; i++)
				failed[t] |= ::ioctl(fd, RUK_IOC_FW_RESET, 0) != 0;
			if (t < threads)
				::close(fd);
		});
	for (std::thread &t : pool)
		t.join();
	::close(shared_fd);
	EXPECT_EQ(std::count(failed.begin(), failed.end(), 1), 0);
	EXPECT_EQ(sim_show("counters.fw_reset"), std::to_string(threads * 2 * each));
	EXPECT_EQ(count_lines(request_log()), static_cast<size_t>(threads * 2 * each));
}

TEST_F(ProcessTest, ForkedChildAndParentShareTheCard)
{
	int fd = open_card();
	ASSERT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0);
	pid_t pid = ::fork();
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		int failed = 0;
		for (int i = 0; i < 100; i++)
			failed |= ::ioctl(fd, RUK_IOC_FW_RESET, 0) != 0;
		::_exit(failed);
	}
	for (int i = 0; i < 100; i++)
		EXPECT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0);
	int status = 0;
	ASSERT_EQ(::waitpid(pid, &status, 0), pid);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0);
	::close(fd);
	EXPECT_EQ(sim_show("counters.fw_reset"), "202");
	EXPECT_EQ(count_lines(request_log()), 202u);
}

TEST_F(ProcessTest, OpenCardFollowsChangesMadeByOthers)
{
	int fd = open_card();
	ASSERT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0);

	// Another process saves the state.
	sim_ok({"set", "counters.fw_reset=100"});
	ASSERT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0);
	EXPECT_EQ(sim_show("counters.fw_reset"), "101");

	// The file is edited in place, by hand.
	std::string state = read_file(path("card/state.json"));
	size_t at = state.find("\"fw_reset\": 101");
	ASSERT_NE(at, std::string::npos);
	state.replace(at, 15, "\"fw_reset\": 5000");
	{
		int f = ::open(path("card/state.json").c_str(), O_WRONLY | O_TRUNC);
		ASSERT_GE(f, 0);
		ASSERT_EQ(::write(f, state.data(), state.size()), static_cast<ssize_t>(state.size()));
		::close(f);
	}
	ASSERT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0);
	EXPECT_EQ(sim_show("counters.fw_reset"), "5001");

	// Another process adds a fault rule, then clears it.
	sim_ok({"fail", "FW_RESET", "EIO"});
	errno = 0;
	EXPECT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), -1);
	EXPECT_EQ(errno, EIO);
	sim_ok({"fail", "--clear"});
	EXPECT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0);
	EXPECT_EQ(sim_show("counters.fw_reset"), "5002");
	::close(fd);
}

TEST_F(ProcessTest, CardFolderMadeAnewIsUsedAnew)
{
	int fd = open_card();
	ASSERT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0);
	ASSERT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0);
	ASSERT_EQ(::system(("rm -rf '" + card_ + "'").c_str()), 0);
	sim_ok({"create"});
	EXPECT_EQ(::ioctl(fd, RUK_IOC_FW_RESET, 0), 0);
	::close(fd);
	EXPECT_EQ(sim_show("counters.fw_reset"), "1") << "the request reached the new card";
	EXPECT_EQ(request_log(), "FW_RESET 0 = 0\n") << "and was logged in the new folder";
}
