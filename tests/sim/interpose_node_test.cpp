/*
 * The interposer's answers for card nodes and card descriptors, through
 * every entry it hooks: stat and open in all their forms, fstat, ioctl
 * (known, unknown, failing) and close; and that everything else passes
 * through to the C library unchanged, errno included.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "card_fixture.h"
#include "ruk_ioctl.h"

#include "interposer/glibc_entries.h"

namespace {

// Calls the C library entries that the interposer hooks and compares the answers for card nodes
// with those for ordinary files. show_cards() ties node paths to card folders; an open looks the
// path up there, and the descriptor then stays with the card it was opened on. Besides return
// values and errno, the tests read request_log() for the requests a card saw and sim_show() for
// its stored counters. NodeTest holds the cases with cards, PassThroughTest those that must reach
// the host.
constexpr int stat_ver = 1;  // _STAT_VER of x86-64

// A template because struct stat and struct stat64 are distinct types with the same field names.
template <typename S>
void expect_card_node(const S &st, unsigned minor_number)
{
	EXPECT_TRUE(S_ISCHR(st.st_mode));
	EXPECT_EQ(st.st_mode & 07777, 0660u);
	EXPECT_EQ(major(st.st_rdev), 240u);
	EXPECT_EQ(minor(st.st_rdev), minor_number);
}

}  // namespace

class NodeTest : public CardTest {};

TEST_F(NodeTest, EveryStatEntrySeesACharacterDevice)
{
	// Two cards, so that the minor number shows which path an entry looked up: 0 for node0, 1 for
	// node1.
	show_cards({{node0, card_}, {node1, make_card("second")}});
	struct stat st;
	struct stat64 st64;
	ASSERT_EQ(::stat(node1, &st), 0);
	expect_card_node(st, 1);
	ASSERT_EQ(::stat64(node0, &st64), 0);
	expect_card_node(st64, 0);
	ASSERT_EQ(::lstat(node0, &st), 0);
	expect_card_node(st, 0);
	ASSERT_EQ(::lstat64(node0, &st64), 0);
	expect_card_node(st64, 0);
	ASSERT_EQ(::fstatat(AT_FDCWD, node0, &st, 0), 0);
	expect_card_node(st, 0);
	ASSERT_EQ(::fstatat64(AT_FDCWD, node1, &st64, AT_SYMLINK_NOFOLLOW), 0);
	expect_card_node(st64, 1);
	// Programs built against older glibc headers reach stat() through these versioned entries, so
	// hooking stat() alone would leave them without the card nodes.
	ASSERT_EQ(__xstat(stat_ver, node0, &st), 0);
	expect_card_node(st, 0);
	ASSERT_EQ(__xstat64(stat_ver, node0, &st64), 0);
	expect_card_node(st64, 0);
	ASSERT_EQ(__lxstat(stat_ver, node0, &st), 0);
	expect_card_node(st, 0);
	ASSERT_EQ(__lxstat64(stat_ver, node0, &st64), 0);
	expect_card_node(st64, 0);
	ASSERT_EQ(__fxstatat(stat_ver, AT_FDCWD, node0, &st, 0), 0);
	expect_card_node(st, 0);
	ASSERT_EQ(__fxstatat64(stat_ver, AT_FDCWD, node0, &st64, 0), 0);
	expect_card_node(st64, 0);
	struct statx sx;
	// statx() reports major and minor in fields of their own, so expect_card_node() does not fit
	// here.
	ASSERT_EQ(::statx(AT_FDCWD, node1, 0, STATX_BASIC_STATS, &sx), 0);
	EXPECT_TRUE(S_ISCHR(sx.stx_mode));
	EXPECT_EQ(sx.stx_rdev_major, 240u);
	EXPECT_EQ(sx.stx_rdev_minor, 1u);
}

TEST_F(NodeTest, EveryOpenEntryGivesACardDescriptor)
{
	// The entries ending in _2 are what fortified builds call for an open without a mode argument.
	// All eight descriptors are open before the first is used, so each has to be told apart from
	// the others.
	int fds[] = {
		::open(node0, O_RDWR),
		::open64(node0, O_RDWR),
		::openat(AT_FDCWD, node0, O_RDWR),
		::openat64(AT_FDCWD, node0, O_RDWR),
		__open_2(node0, O_RDWR),
		__open64_2(node0, O_RDWR),
		__openat_2(AT_FDCWD, node0, O_RDWR),
		__openat64_2(AT_FDCWD, node0, O_RDWR),
	};
	for (int fd : fds) {
		ASSERT_GE(fd, 0);
		struct stat st;
		struct stat64 st64;
		ASSERT_EQ(::fstat(fd, &st), 0);
		expect_card_node(st, 0);
		ASSERT_EQ(::fstat64(fd, &st64), 0);
		expect_card_node(st64, 0);
		ASSERT_EQ(__fxstat(stat_ver, fd, &st), 0);
		expect_card_node(st, 0);
		ASSERT_EQ(__fxstat64(stat_ver, fd, &st64), 0);
		expect_card_node(st64, 0);
		// With an empty path and AT_EMPTY_PATH the call is about the descriptor, so the card has
		// to be found by its number and not by a path.
		ASSERT_EQ(::fstatat(fd, "", &st, AT_EMPTY_PATH), 0);
		expect_card_node(st, 0);
		struct statx sx;
		ASSERT_EQ(::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx), 0);
		EXPECT_TRUE(S_ISCHR(sx.stx_mode));
		EXPECT_EQ(::ioctl(fd, RUK_IOC_PING, 0), 0);
		EXPECT_EQ(::close(fd), 0);
	}
	std::string expected;
	for (size_t i = 0; i < std::size(fds); i++)
		expected += "PING 0 = 0\n";
	// The log is compared whole: one line for each PING, and none for the opens, stats and closes
	// around them.
	EXPECT_EQ(request_log(), expected);
}

TEST_F(NodeTest, OpenHonoursCloseOnExec)
{
	int fd = ::open(node0, O_RDWR | O_CLOEXEC);
	ASSERT_GE(fd, 0);
	EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
	::close(fd);
	// The other direction: a descriptor must not gain the flag unasked.
	fd = open_card();
	EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
	::close(fd);
}

TEST_F(NodeTest, MissingCardFolderFailsOpenWithEnxio)
{
	// stat() needs only the configured path, while open() needs the card's folder. ENXIO keeps
	// this case apart from a node that does not exist, which gives ENOENT.
	show_cards({{node0, path("gone")}});
	struct stat st;
	EXPECT_EQ(::stat(node0, &st), 0) << "the node itself is still there";
	errno = 0;
	EXPECT_EQ(::open(node0, O_RDWR), -1);
	EXPECT_EQ(errno, ENXIO);
}

// The sysfs entry of a node's device number reads as the kernel writes it,
// with the name a card's driver gives the node, so a program can tell the
// card from other character devices; other numbers are the host's.
TEST_F(NodeTest, DeviceNumberEntryNamesTheCard)
{
	show_cards({{node0, card_}, {node1, make_card("second")}});
	// Folds the outcome into one string: the text read, with "[cloexec]" added if the descriptor
	// has that flag, or "open: " and the error. A failed read counts as empty text.
	auto entry = [](const char *path, int flags) {
		int fd = ::open(path, O_RDONLY | flags);
		if (fd < 0)
			return std::string("open: ") + std::strerror(errno);
		char buf[256];
		ssize_t n = ::read(fd, buf, sizeof(buf));
		bool cloexec = (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
		::close(fd);
		return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0) + (cloexec ? "[cloexec]" : "");
	};
	EXPECT_EQ(entry("/sys/dev/char/240:0/uevent", 0), "MAJOR=240\nMINOR=0\nDEVNAME=tvruk0\n");
	EXPECT_EQ(entry("/sys/dev/char/240:1/uevent", O_CLOEXEC),
		  "MAJOR=240\nMINOR=1\nDEVNAME=tvruk1\n[cloexec]");
	// Near misses of the two valid paths: a minor without a card, a leading zero, a longer file
	// name, a longer major, no minor, and another major. The host may or may not have such
	// entries, so only the card's name is ruled out.
	for (const char *other : {"/sys/dev/char/240:2/uevent", "/sys/dev/char/240:01/uevent",
				  "/sys/dev/char/240:1/uevent2", "/sys/dev/char/2400:1/uevent",
				  "/sys/dev/char/240:/uevent", "/sys/dev/char/1:5/uevent"}) {
		SCOPED_TRACE(other);
		EXPECT_EQ(entry(other, 0).find("DEVNAME=tvruk"), std::string::npos);
	}
}

TEST_F(NodeTest, ConfigurationIsReadAtEveryOpen)
{
	int first = open_card();
	std::string other = make_card("other");
	// Changes the configuration while first is open; only the next open may see it.
	show_cards({{node0, other}});
	int second = open_card();
	// One reset through first and two through second, so the counts 1 and 2 show which card each
	// descriptor reached.
	ASSERT_EQ(::ioctl(first, RUK_IOC_FW_RESET, 0), 0);
	ASSERT_EQ(::ioctl(second, RUK_IOC_FW_RESET, 0), 0);
	ASSERT_EQ(::ioctl(second, RUK_IOC_FW_RESET, 0), 0);
	EXPECT_EQ(sim_show("counters.fw_reset"), "1");
	EXPECT_EQ(sim_show("counters.fw_reset", other), "2");
	::unsetenv("RUKSIM_CARDS");
	errno = 0;
	EXPECT_EQ(::open(node0, O_RDWR), -1) << "no card configured: the real, absent node";
	EXPECT_EQ(errno, ENOENT);
	EXPECT_EQ(::ioctl(first, RUK_IOC_PING, 0), 0) << "open descriptors keep their card";
	::close(first);
	::close(second);
}

TEST_F(NodeTest, DeviceCountIsTheNumberOfConfiguredNodes)
{
	show_cards({{node0, card_}, {node1, make_card("second")}});
	int fd = open_card();
	// Starts at 0, so a request that succeeds without filling in the count fails the test.
	u32_t count = 0;
	ASSERT_EQ(::ioctl(fd, RUK_IOC_GET_DEV_COUNT, &count), 0);
	EXPECT_EQ(count, 2u);
	::close(fd);
}

TEST_F(NodeTest, UnknownRequestIsEnotty)
{
	int fd = open_card();
	errno = 0;
	EXPECT_EQ(::ioctl(fd, _IOWR('e', 99, u32_t), 0), -1);
	EXPECT_EQ(errno, ENOTTY);
	EXPECT_EQ(::isatty(fd), 0);
	EXPECT_EQ(errno, ENOTTY);
	::close(fd);
	// The number is what _IOWR builds: 0xc for read and write, 0x004 for the size of u32_t, 0x65
	// for 'e' and 0x63 for 99. The single line also shows that isatty() leaves nothing in the log.
	EXPECT_EQ(request_log(), "IOCTL 0xc0046563 = -1 ENOTTY\n");
}

TEST_F(NodeTest, FaultRulesFailRequestsAlwaysOrNTimesAfterM)
{
	int fd = open_card();
	// Without --after and --times the rule applies to every PING.
	sim_ok({"fail", "PING", "ETIME"});
	for (int i = 0; i < 3; i++) {
		errno = 0;
		EXPECT_EQ(::ioctl(fd, RUK_IOC_PING, 0), -1);
		EXPECT_EQ(errno, ETIME);
	}
	// Leaves the rule added next as the only one in the listing at the end.
	sim_ok({"fail", "--clear"});
	sim_ok({"fail", "GET_STATUS", "EIO", "--after", "2", "--times", "2"});
	std::vector<int> results;
	for (int i = 0; i < 6; i++) {
		u64_t word = 0;
		errno = 0;
		int rc = ::ioctl(fd, RUK_IOC_GET_STATUS, &word);
		results.push_back(rc == 0 ? 0 : errno);
	}
	// The first two requests pass (--after 2), the third and fourth fail (--times 2), and then the
	// rule is used up.
	EXPECT_EQ(results, (std::vector<int>{0, 0, EIO, EIO, 0, 0}));
	program_result r = run_ruksim({"faults", card_});
	// seen counts all six requests, those let through included; fired counts the two that failed.
	EXPECT_EQ(r.out, "GET_STATUS EIO after=2 times=2 seen=6 fired=2\n");
	::close(fd);
}

TEST_F(NodeTest, ClosedCardDescriptorIsForgotten)
{
	int fd = open_card();
	ASSERT_EQ(::close(fd), 0);
	errno = 0;
	// The kernel hands out freed descriptor numbers again, so a number still remembered here would
	// turn some later file into a card.
	EXPECT_EQ(::ioctl(fd, RUK_IOC_PING, 0), -1);
	EXPECT_EQ(errno, EBADF);
	EXPECT_EQ(request_log(), "");
}

TEST_F(NodeTest, SuccessKeepsTheCallersErrno)
{
	int fd = open_card();
	// 1234 is no error number of Linux, so a value left behind by a call inside the interposer
	// would show.
	errno = 1234;
	ASSERT_EQ(::ioctl(fd, RUK_IOC_PING, 0), 0);
	EXPECT_EQ(errno, 1234);
	struct stat st;
	ASSERT_EQ(::fstat(fd, &st), 0);
	EXPECT_EQ(errno, 1234);
	int again = ::open(node0, O_RDWR);
	ASSERT_GE(again, 0);
	EXPECT_EQ(errno, 1234);
	::close(again);
	::close(fd);
}

class PassThroughTest : public CardTest {};

TEST_F(PassThroughTest, OtherPathsOpenAndStatAsUsual)
{
	errno = 0;
	EXPECT_EQ(::open(path("absent").c_str(), O_RDONLY), -1);
	EXPECT_EQ(errno, ENOENT);
	::umask(022);
	// The umask of 022 removes only write permission for group and others, which 0640 does not
	// grant, so the mode has to arrive whole.
	int fd = ::open(path("file").c_str(), O_CREAT | O_RDWR, 0640);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(::write(fd, "hello", 5), 5);
	struct stat st;
	ASSERT_EQ(::fstat(fd, &st), 0);
	EXPECT_TRUE(S_ISREG(st.st_mode));
	EXPECT_EQ(st.st_size, 5);
	ASSERT_EQ(::stat(path("file").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0640u) << "the mode argument reached the C library";
	struct statx sx;
	ASSERT_EQ(::statx(AT_FDCWD, path("file").c_str(), 0, STATX_SIZE, &sx), 0);
	EXPECT_EQ(sx.stx_size, 5u);
	ASSERT_EQ(::close(fd), 0);

	int dir = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
	ASSERT_GE(dir, 0);
	// A relative path works only if the directory descriptor is passed on as well.
	int rel = ::openat(dir, "relative", O_CREAT | O_WRONLY, 0600);
	ASSERT_GE(rel, 0);
	ASSERT_EQ(::fstatat(dir, "relative", &st, 0), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	::close(rel);
	::close(dir);

	ASSERT_EQ(::stat("/dev/null", &st), 0);
	EXPECT_EQ(major(st.st_rdev), 1u) << "a real device keeps its numbers";
	errno = 0;
	EXPECT_EQ(::close(-1), -1);
	EXPECT_EQ(errno, EBADF);
}

TEST_F(PassThroughTest, OtherDescriptorsIoctlAndMmapAsUsual)
{
	int p[2];
	ASSERT_EQ(::pipe(p), 0);
	ASSERT_EQ(::write(p[1], "12345", 5), 5);
	int avail = 0;
	ASSERT_EQ(::ioctl(p[0], FIONREAD, &avail), 0);
	EXPECT_EQ(avail, 5);
	errno = 0;
	// A request of type 'e' on a pipe: what makes a request the card's is the descriptor, not the
	// request number.
	EXPECT_EQ(::ioctl(p[0], _IOWR('e', 15, u32_t), 0), -1);
	EXPECT_EQ(errno, ENOTTY);
	::close(p[0]);
	::close(p[1]);

	int fd = ::open(path("data").c_str(), O_CREAT | O_RDWR, 0600);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(::ftruncate(fd, 8192), 0);
	// The mark lies at the start of the second page, so a mapping that lost its offset would show
	// zeros instead.
	ASSERT_EQ(::pwrite(fd, "xyz", 3, 4096), 3);
	void *m = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 4096);
	ASSERT_NE(m, MAP_FAILED);
	EXPECT_EQ(std::memcmp(m, "xyz", 3), 0);
	EXPECT_EQ(::munmap(m, 4096), 0);
	void *m64 = ::mmap64(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);
	ASSERT_NE(m64, MAP_FAILED);
	EXPECT_EQ(::munmap(m64, 4096), 0);
	errno = 0;
	// An offset of 1 is not a multiple of the page size, and the kernel's refusal must come back
	// with its errno.
	EXPECT_EQ(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 1), MAP_FAILED);
	EXPECT_EQ(errno, EINVAL);
	::close(fd);
	void *anon = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	ASSERT_NE(anon, MAP_FAILED);
	EXPECT_EQ(::munmap(anon, 4096), 0);
}

TEST_F(PassThroughTest, NodesAreMatchedAsExactStrings)
{
	struct stat st;
	// To the kernel a doubled slash names the same file, but the interposer compares the text of
	// the path, so this goes to the host.
	EXPECT_NE(::stat("/dev//tvruk0", &st), 0);
	EXPECT_NE(::stat("/dev/tvruk00", &st), 0);
	errno = 0;
	EXPECT_EQ(::open("/dev/tvruk0/", O_RDWR), -1);
	EXPECT_NE(errno, 0);
}

// flock() on a card descriptor locks the card, as on a real node: per card,
// not per process or per stand-in descriptor, and gone with its holder.
TEST_F(NodeTest, FlockLocksTheCardItself)
{
	// The alias gives one card a second path, so a lock tied to the path instead of the card would
	// be granted twice.
	show_cards({{node0, card_}, {node1, make_card("second")}, {"/dev/tvruk_alias", card_}});
	int a = open_card();
	int same = ::open("/dev/tvruk_alias", O_RDWR);
	int other = ::open(node1, O_RDWR);
	int devnull = ::open("/dev/null", O_RDWR);
	ASSERT_GE(same, 0);
	ASSERT_GE(other, 0);
	ASSERT_GE(devnull, 0);
	ASSERT_EQ(::flock(a, LOCK_EX | LOCK_NB), 0);
	errno = 0;
	EXPECT_EQ(::flock(same, LOCK_EX | LOCK_NB), -1) << "the same card by another node path";
	EXPECT_EQ(errno, EWOULDBLOCK);
	EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "another card is independent";
	// If a card's lock were taken on /dev/null, this one would compete with it for the same file
	// and fail.
	EXPECT_EQ(::flock(devnull, LOCK_EX | LOCK_NB), 0) << "the stand-in descriptor is not locked";
	ASSERT_EQ(::close(a), 0);
	EXPECT_EQ(::flock(same, LOCK_EX | LOCK_NB), 0) << "closing the holder releases it";
	// Has to come before the fork: the child asks for the lock without LOCK_NB and would wait
	// forever, with the parent waiting for its byte.
	ASSERT_EQ(::flock(same, LOCK_UN), 0);

	// A holder killed outright releases it too.
	int ready[2];
	ASSERT_EQ(::pipe(ready), 0);
	pid_t child = ::fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// Opens the node anew, since a descriptor inherited through fork() shares its lock with
		// the parent's and would not be a separate holder.
		int fd = ::open(node0, O_RDWR);
		char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
		(void)!::write(ready[1], &ok, 1);
		// Keeps the lock held until the kill and keeps the child from running on into the rest of
		// the test.
		for (;;)
			::pause();
	}
	char ok = 0;
	// Blocks until the child has tried for the lock, so the check below cannot run too early.
	ASSERT_EQ(::read(ready[0], &ok, 1), 1);
	ASSERT_EQ(ok, 'y');
	EXPECT_EQ(::flock(same, LOCK_EX | LOCK_NB), -1);
	::kill(child, SIGKILL);
	::waitpid(child, nullptr, 0);
	// The child has been waited for by now, so its descriptors are closed and the lock is free
	// without any unlock call.
	EXPECT_EQ(::flock(same, LOCK_EX | LOCK_NB), 0);
	::close(ready[0]);
	::close(ready[1]);
	::close(same);
	::close(other);
	::close(devnull);
}
