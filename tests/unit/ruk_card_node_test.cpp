/*
 * Telling a card's node from other paths: the kernel name in a device
 * number's sysfs entry, and ruk_open_card on the emulated card's node and
 * on paths that are no card (the host's own /dev/zero and /dev/tty, a file,
 * a folder, a missing path, a second emulated node whose folder is gone).
 * A refused path leaves no descriptor open.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>
#include "ruklib.h"
#include "ruk_card_node.h"
#include "card_fixture.h"

using namespace ruk_internal;

namespace {

struct uevent_case {
	const char *text;
	bool card;
};

TEST(CardNode, KernelNameFromUevent)
{
	const std::vector<uevent_case> cases = {
		{"MAJOR=240\nMINOR=0\nDEVNAME=tvruk0\n", true},
		{"MAJOR=241\nMINOR=12\nDEVNAME=tvruk12", true},
		{"DEVNAME=ruk/tvruk3\nDEVMODE=0600\n", true},
		{"MAJOR=1\nMINOR=5\nDEVNAME=zero\nDEVMODE=0666\n", false},
		{"MAJOR=5\nMINOR=0\nDEVNAME=tty\n", false},
		{"DEVNAME=tvruk\n", false},
		{"DEVNAME=tvruk0x\n", false},
		{"DEVNAME=tvruk0 \n", false},
		{"DEVNAME=tvruk-1\n", false},
		{"DEVNAME=xtvruk0\n", false},
		{"DEVNAME=tvruk0/zero\n", false},
		{"DEVNAME=\n", false},
		{"XDEVNAME=tvruk0\n", false},
		{"MAJOR=240\nMINOR=0\n", false},
		{"", false},
	};
	for (const uevent_case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(uevent_names_card(c.text, strlen(c.text)), c.card);
	}
	/* Only the bytes given count: a name cut short is no card's. */
	const char *cut = "DEVNAME=tvruk7";
	EXPECT_FALSE(uevent_names_card(cut, strlen("DEVNAME=tvruk")));
}

/* The lowest free descriptor: a refused path must leave it where it was. */
int next_fd()
{
	int fd = dup(0);
	if (fd >= 0)
		close(fd);
	return fd;
}

class OpenCard : public OpenCardTest {};

TEST_F(OpenCard, EmulatedNodeIsACard)
{
	int fd = -1;
	ASSERT_EQ(ruk_open_card("/dev/tvruk0", &fd), RUK_NODE_CARD);
	ASSERT_GE(fd, 0);
	EXPECT_EQ(ruk_ping(fd), 0);
	EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
	close(fd);
}

struct path_case {
	std::string path;
	int result;
	int err;  /* errno for the results that keep one, else 0 */
};

TEST_F(OpenCard, AnythingElseIsRefusedUnopened)
{
	std::string file = dir_ + "/regular";
	int f = open(file.c_str(), O_WRONLY | O_CREAT, 0644);
	ASSERT_GE(f, 0);
	close(f);
	/* A node configured for a folder that is gone stats as a card and fails to open. */
	show_cards({{"/dev/tvruk0", card_}, {"/dev/tvruk1", dir_ + "/gone"}});

	const std::vector<path_case> cases = {
		{"/dev/zero", RUK_NODE_NOT_CARD, 0},
		{"/dev/null", RUK_NODE_NOT_CARD, 0},
		{"/dev/tty", RUK_NODE_NOT_CARD, 0},
		{file, RUK_NODE_NOT_CHR, 0},
		{dir_, RUK_NODE_NOT_CHR, 0},
		{dir_ + "/missing", RUK_NODE_NO_STAT, ENOENT},
		{"/dev/tvruk2", RUK_NODE_NO_STAT, ENOENT},
		{"/dev/tvruk1", RUK_NODE_NO_OPEN, ENXIO},
	};
	for (const path_case &c : cases) {
		SCOPED_TRACE(c.path);
		int lowest = next_fd();
		int fd = 1234;
		errno = 0;
		EXPECT_EQ(ruk_open_card(c.path.c_str(), &fd), c.result);
		if (c.err != 0) {
			EXPECT_EQ(errno, c.err);
		}
		EXPECT_EQ(fd, -1);
		EXPECT_EQ(next_fd(), lowest) << "a descriptor was left open";
	}
	EXPECT_EQ(request_log(), "");
}

}  // namespace
