/*
 * The card's lock as a second program sees it: a nested unlock keeps the
 * outer hold, a waiter gives up busy after the bound and leaves the card as
 * it was, a killed holder releases the card, two clears at once show each
 * event once, and a lock on one card leaves another free. The second
 * program is a forked child with a descriptor of its own, since a lock
 * belongs to the open descriptor and a child sharing the parent's would
 * share its lock too.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include "ruklib.h"
#include "ruk_guards.h"
#include "card_fixture.h"
#include "lock_holder.h"

using namespace ruk_internal;

namespace {

constexpr const char *NODE = "/dev/tvruk0";

/* What a second program finds when it tries the card's lock once. */
enum probe_result { PROBE_FREE = 0, PROBE_HELD = 1, PROBE_FAILED = 2 };

int probe(const char *node)
{
	pid_t pid = fork();
	if (pid == 0) {
		int fd = open(node, O_RDWR);
		if (fd < 0)
			_exit(PROBE_FAILED);
		if (flock(fd, LOCK_EX | LOCK_NB) == 0)
			_exit(PROBE_FREE);
		_exit(errno == EWOULDBLOCK ? PROBE_HELD : PROBE_FAILED);
	}
	int status = 0;
	if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

/* Reads up to EOF. */
std::string read_all(int fd)
{
	std::string text;
	char buf[4096];
	ssize_t n;
	while ((n = read(fd, buf, sizeof(buf))) > 0)
		text.append(buf, static_cast<size_t>(n));
	return text;
}

/* Event lines of a report: every line but the empty-ring one. */
std::vector<std::string> event_lines(const std::string &report)
{
	std::vector<std::string> lines;
	size_t pos = 0;
	while (pos < report.size()) {
		size_t end = report.find('\n', pos);
		if (end == std::string::npos)
			end = report.size();
		std::string line = report.substr(pos, end - pos);
		if (!line.empty() && line != "No new event")
			lines.push_back(line);
		pos = end + 1;
	}
	return lines;
}

class CardLock : public OpenCardTest {
protected:
	/*
	 * A test that fails while holding leaves its holds counted against the
	 * descriptor number, which the next test's card reuses; no test nests
	 * deeper than two.
	 */
	void TearDown() override
	{
		for (int i = 0; i < 2; i++)
			ruk_unlock_card(fd_);
		OpenCardTest::TearDown();
	}

	/* Puts n events with data words 0x100 + i into the card's ring. */
	void add_events(int n)
	{
		for (int i = 0; i < n; i++)
			sim_ok({"event", "add", "47", std::to_string(0x100 + i)});
	}

	u32_t unread()
	{
		u32_t n = 0;
		EXPECT_EQ(ruk_get_nr_events(fd_, &n), 0);
		return n;
	}
};

}  // namespace

/*
 * Library operations nest inside a caller's hold; only the outermost unlock
 * lets another program in.
 */
TEST_F(CardLock, NestedHoldsReleaseOnlyAtTheOutermostUnlock)
{
	int fd = fd_;
	struct step {
		const char *what;
		std::function<void()> act;
		int probe;  /* what a second program finds afterwards */
	};
	const std::vector<step> steps = {
		{"outer lock", [fd] { ASSERT_EQ(ruk_lock_card(fd), 0); }, PROBE_HELD},
		{"inner lock", [fd] { ASSERT_EQ(ruk_lock_card(fd), 0); }, PROBE_HELD},
		{"inner unlock", [fd] { ruk_unlock_card(fd); }, PROBE_HELD},
		{"guard inside the hold",
		 [fd] {
			 card_lock_guard g(fd);
			 EXPECT_TRUE(g.held());
		 },
		 PROBE_HELD},
		{"board revision read inside the hold",
		 [fd] {
			 int major = 0, minor = 0;
			 EXPECT_EQ(ruk_get_board_id(fd, &major, &minor), 0);
			 EXPECT_EQ(major, 3);
			 EXPECT_EQ(minor, 2);
		 },
		 PROBE_HELD},
		{"outer unlock", [fd] { ruk_unlock_card(fd); }, PROBE_FREE},
		{"unlock with nothing held", [fd] { ruk_unlock_card(fd); }, PROBE_FREE},
		{"guard alone",
		 [fd] {
			 card_lock_guard g(fd);
			 ASSERT_TRUE(g.held());
			 EXPECT_EQ(probe(NODE), PROBE_HELD);
		 },
		 PROBE_FREE},
		{"lock again", [fd] { ASSERT_EQ(ruk_lock_card(fd), 0); }, PROBE_HELD},
		{"unlock again", [fd] { ruk_unlock_card(fd); }, PROBE_FREE},
	};
	for (const step &s : steps) {
		SCOPED_TRACE(s.what);
		ASSERT_NO_FATAL_FAILURE(s.act());
		ASSERT_EQ(probe(NODE), s.probe);
	}
}

/*
 * While another program holds the card, each of these waits the whole bound
 * and then fails busy, having written nothing into the report buffer and
 * consumed no event and no thermal record (the thermal log's consume keeps
 * the same rule as the events'). The upper bound only catches a wait that never ends.
 */
TEST_F(CardLock, BusyCardFailsAfterTheWaitWithoutOutput)
{
	const u32_t events_before = unread() + 2;
	add_events(2);
	ASSERT_EQ(unread(), events_before);
	const std::string thermal_before = sim_show("thermal.count");
	ASSERT_NE(thermal_before, "0");

	struct busy_case {
		const char *what;
		std::function<int(char *, u32_t)> call;
	};
	int fd = fd_;
	const std::vector<busy_case> cases = {
		{"ruk_lock_card", [fd](char *, u32_t) { return ruk_lock_card(fd); }},
		{"ruk_print_info",
		 [fd](char *buf, u32_t len) { return ruk_print_info(fd, buf, len, 0); }},
		{"ruk_print_events clear",
		 [fd](char *buf, u32_t len) { return ruk_print_events(fd, buf, len, 1); }},
		{"ruk_print_thermal_log clear",
		 [fd](char *buf, u32_t len) { return ruk_print_thermal_log(fd, buf, len, 1); }},
		{"ruk_clear_thermal_log", [fd](char *, u32_t) { return ruk_clear_thermal_log(fd, 1); }},
	};

	lock_holder h;
	ASSERT_TRUE(h.start(NODE));
	for (const busy_case &c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<char> buf(8192, 'Z');
		struct timespec start;
		clock_gettime(CLOCK_MONOTONIC, &start);
		errno = 0;
		int ret = c.call(buf.data(), static_cast<u32_t>(buf.size()));
		int err = errno;
		long waited = ms_since(start);
		EXPECT_EQ(ret, -ETIME);
		EXPECT_EQ(err, ETIME);
		EXPECT_GE(waited, RUK_LOCK_WAIT_MS);
		EXPECT_LT(waited, 20L * RUK_LOCK_WAIT_MS);
		EXPECT_EQ(std::count(buf.begin(), buf.end(), 'Z'), static_cast<long>(buf.size()))
			<< "the report buffer was written";
		EXPECT_EQ(unread(), events_before);
		EXPECT_EQ(sim_show("thermal.count"), thermal_before);
	}
	h.stop();

	/* Released, the same calls go through at once. */
	ASSERT_EQ(ruk_lock_card(fd_), 0);
	ruk_unlock_card(fd_);
	std::vector<char> buf(8192, '\0');
	ASSERT_EQ(ruk_print_info(fd_, buf.data(), static_cast<u32_t>(buf.size()), 0), 0);
	EXPECT_NE(std::string(buf.data()).find("\"boardRevision\":\"3.2\""), std::string::npos);
	ASSERT_EQ(ruk_print_events(fd_, buf.data(), static_cast<u32_t>(buf.size()), 1), 0);
	EXPECT_EQ(event_lines(buf.data()).size(), events_before);
	EXPECT_EQ(unread(), 0u);
}

/* The kernel drops a dead holder's lock; no stale lock outlives a program. */
TEST_F(CardLock, KilledHolderReleasesTheCard)
{
	lock_holder h;
	ASSERT_TRUE(h.start(NODE));
	ASSERT_EQ(probe(NODE), PROBE_HELD);
	h.kill_hard();
	/* A lock still held would make this fail busy after the wait. */
	ASSERT_EQ(ruk_lock_card(fd_), 0);
	EXPECT_EQ(probe(NODE), PROBE_HELD);
	ruk_unlock_card(fd_);
	EXPECT_EQ(probe(NODE), PROBE_FREE);
}

/*
 * Two programs showing and clearing the events at once: the second waits
 * for the first (retrying while busy) and finds the ring consumed, so each
 * event is shown exactly once.
 */
TEST_F(CardLock, ConcurrentClearsShowEachEventOnce)
{
	const u32_t events = unread() + 3;
	add_events(3);
	ASSERT_EQ(unread(), events);
	int go[2], out[2];
	ASSERT_EQ(pipe(go), 0);
	ASSERT_EQ(pipe(out), 0);

	ASSERT_EQ(ruk_lock_card(fd_), 0);
	pid_t pid = fork();
	if (pid == 0) {
		close(go[1]);
		close(out[0]);
		int fd = open(NODE, O_RDWR);
		char c;
		if (fd < 0 || read(go[0], &c, 1) != 1)
			_exit(1);
		std::vector<char> buf(8192, '\0');
		int ret = -1;
		for (int tries = 0; tries < 20 && ret != 0; tries++)
			ret = ruk_print_events(fd, buf.data(), static_cast<u32_t>(buf.size()), 1);
		std::string text = ret == 0 ? std::string(buf.data()) : "failed";
		if (write(out[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
			_exit(1);
		_exit(0);
	}
	ASSERT_GT(pid, 0);
	close(go[0]);
	close(out[1]);

	/*
	 * The child goes for the card while this program holds it; it must not
	 * get through. A second is plenty for a child that does not wait to
	 * finish; one that does wait is never hurt by a slow machine.
	 */
	ASSERT_EQ(write(go[1], "g", 1), 1);
	close(go[1]);
	struct pollfd early = {out[0], POLLIN, 0};
	EXPECT_EQ(poll(&early, 1, 1000), 0) << "the child read the events while the card was held";
	std::vector<char> buf(8192, '\0');
	ASSERT_EQ(ruk_print_events(fd_, buf.data(), static_cast<u32_t>(buf.size()), 1), 0);
	ruk_unlock_card(fd_);

	std::string child = read_all(out[0]);
	close(out[0]);
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

	std::vector<std::string> mine = event_lines(buf.data());
	EXPECT_EQ(mine.size(), events);
	EXPECT_EQ(child, "No new event\n");
	EXPECT_EQ(unread(), 0u);
}

/* Each card has its own lock: holding one leaves the other to other programs. */
TEST_F(CardLock, CardsLockIndependently)
{
	std::string second = make_card("second");
	show_cards({{"/dev/tvruk0", card_}, {"/dev/tvruk1", second}});
	ASSERT_EQ(ruk_lock_card(fd_), 0);
	EXPECT_EQ(probe("/dev/tvruk0"), PROBE_HELD);
	EXPECT_EQ(probe("/dev/tvruk1"), PROBE_FREE);
	ruk_unlock_card(fd_);
}
