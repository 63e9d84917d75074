/*
 * The three mmap windows of a card descriptor: registers and NVSRAM shared
 * with the card's files, the flash window read only and moved in place by
 * SET_FLASH_WINDOW, refused offsets and lengths, and window faults.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "card_fixture.h"
#include "ruk_ioctl.h"

namespace {

// The mapping is always requested shared and writable; a window that allows less shows its real
// permissions through map_perms. MAP_FAILED and errno are left for the caller to check.
void *map_window(int fd, u32_t offset, u32_t length)
{
	return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
}

// Permissions of the mapping at ADDR as /proc/self/maps shows them.
std::string map_perms(const void *addr)
{
	std::ifstream maps("/proc/self/maps");
	std::string line;
	while (std::getline(maps, line)) {
		unsigned long lo, hi;
		char perms[8];
		// Each line covers the half-open range lo to hi, so an address equal to hi belongs to a
		// later mapping. The width 7 leaves room for the terminator in perms. An address in no
		// mapping gives an empty string.
		if (std::sscanf(line.c_str(), "%lx-%lx %7s", &lo, &hi, perms) == 3 &&
		    reinterpret_cast<unsigned long>(addr) >= lo &&
		    reinterpret_cast<unsigned long>(addr) < hi)
			return perms;
	}
	return "";
}

}  // namespace

class WindowTest : public CardTest {
protected:
	// Flash sector s filled with byte s + 1 for the first sectors.
	void fill_flash(u32_t sectors)
	{
		// Opening with both in and out keeps the existing contents, so sectors past the filled
		// ones stay as they were. Out alone would truncate the file.
		std::fstream f(card_ + "/flash.bin", std::ios::in | std::ios::out | std::ios::binary);
		for (u32_t s = 0; s < sectors; s++) {
			std::string bytes(RUK_FLASH_WIN_LEN, static_cast<char>(s + 1));
			f.seekp(std::streamoff{s} * RUK_FLASH_WIN_LEN);
			f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		}
	}
};

TEST_F(WindowTest, RegisterWindowSharesRegsWithRequests)
{
	int fd = open_card();
	// Volatile makes the compiler load the register again after a request, which changes it behind
	// the program's back.
	auto *regs = static_cast<volatile u32_t *>(map_window(fd, RUK_REG_WIN_OFF, RUK_REG_WIN_LEN));
	ASSERT_NE(regs, MAP_FAILED);
	EXPECT_EQ(regs[0], 0x52554B31u);
	// Register addresses count bytes while regs is indexed in 32-bit words, so 0x1A0 becomes index
	// 0x68. This value goes in through the window and out through a request; the next one goes the
	// other way.
	regs[0x1A0 / 4] = 0xDEADBEEF;
	reg_io_t r{0, 0x1A0, 0};
	ASSERT_EQ(::ioctl(fd, RUK_IOC_REG_RW, &r), 0);
	EXPECT_EQ(r.reg_val, 0xDEADBEEFu);
	r = {1, 0x1A4, 0x1234};
	ASSERT_EQ(::ioctl(fd, RUK_IOC_REG_RW, &r), 0);
	EXPECT_EQ(regs[0x1A4 / 4], 0x1234u);
	EXPECT_EQ(::munmap(const_cast<u32_t *>(regs), RUK_REG_WIN_LEN), 0);
	::close(fd);
	// Only the first 14 characters, newline included, are compared, because the two REG_RW
	// requests come after the mapping.
	EXPECT_EQ(request_log().substr(0, 14), "MMAP_REGS = 0\n");
}

TEST_F(WindowTest, NvsramWindowShowsTheEventRing)
{
	int fd = open_card();
	auto *nv = static_cast<u8_t *>(map_window(fd, RUK_NVSRAM_WIN_OFF, RUK_NVSRAM_WIN_LEN));
	ASSERT_NE(nv, MAP_FAILED);
	event_log_t e{};
	ASSERT_EQ(::ioctl(fd, RUK_IOC_GET_EVENT_LOG, &e), 0);
	ruk_event_t newest;
	// The newest record is found at the ring's offset plus e_wr_ptr whole records. Copying it out
	// avoids relying on its alignment within the byte window.
	std::memcpy(&newest, nv + e.e_nvsram_offset + e.e_wr_ptr * sizeof newest, sizeof newest);
	EXPECT_EQ(newest.e_num, 32);
	nv[0x440] = 0x12;  // a calibration byte written by the host persists
	::munmap(nv, RUK_NVSRAM_WIN_LEN);
	::close(fd);
	std::ifstream f(card_ + "/nvsram.bin", std::ios::binary);
	f.seekg(0x440);
	EXPECT_EQ(f.get(), 0x12);
}

TEST_F(WindowTest, FlashWindowMovesInPlaceOnSelection)
{
	// Sectors 0 to 3 now hold 1 to 4, so the byte read through a window tells which sector it
	// shows.
	fill_flash(4);
	int fd = open_card();
	auto *win = static_cast<volatile u8_t *>(map_window(fd, RUK_FLASH_WIN_OFF, RUK_FLASH_WIN_LEN));
	ASSERT_NE(win, MAP_FAILED);
	// A second mapping on the same descriptor checks that one selection moves them all, not just
	// the latest.
	auto *second =
		static_cast<volatile u8_t *>(map_window(fd, RUK_FLASH_WIN_OFF, RUK_FLASH_WIN_LEN));
	ASSERT_NE(second, MAP_FAILED);
	EXPECT_EQ(win[0], 1);
	EXPECT_EQ(map_perms(const_cast<u8_t *>(win)), "r--s") << "flash is never written directly";
	ASSERT_EQ(::ioctl(fd, RUK_IOC_SET_FLASH_WINDOW, 0x20000), 0);
	// Offset 0x20000 selects sector 2, filled with 3. The pointer is the one from before the
	// request: the address must not change.
	EXPECT_EQ(win[0], 3);
	EXPECT_EQ(win[RUK_FLASH_WIN_LEN - 1], 3);
	EXPECT_EQ(second[100], 3);
	ASSERT_EQ(::ioctl(fd, RUK_IOC_SET_FLASH_WINDOW, 0x7F0000), 0);
	EXPECT_EQ(win[0], 0xFF) << "the last sector is erased";
	ASSERT_EQ(::ioctl(fd, RUK_IOC_SET_FLASH_WINDOW, 0x20001), 0);
	EXPECT_EQ(win[0], 3) << "an offset inside a sector shows that sector";
	errno = 0;
	// 0x800000 is the first offset past the last sector, 0x7F0000. A valid selection afterwards
	// shows that the refusal leaves the window usable.
	EXPECT_EQ(::ioctl(fd, RUK_IOC_SET_FLASH_WINDOW, 0x800000), -1);
	EXPECT_EQ(errno, EINVAL);
	ASSERT_EQ(::ioctl(fd, RUK_IOC_SET_FLASH_WINDOW, 0x10000), 0);
	EXPECT_EQ(win[0], 2);
	::munmap(const_cast<u8_t *>(win), RUK_FLASH_WIN_LEN);
	::munmap(const_cast<u8_t *>(second), RUK_FLASH_WIN_LEN);
	::close(fd);
}

TEST_F(WindowTest, SelectionIsTheCardsForEveryDescriptorAndProcess)
{
	fill_flash(3);
	int a = open_card(), b = open_card();
	// Selecting before anything is mapped checks that new mappings start at the chosen sector
	// instead of sector 0.
	ASSERT_EQ(::ioctl(a, RUK_IOC_SET_FLASH_WINDOW, 0x20000), 0);
	auto *wa = static_cast<volatile u8_t *>(map_window(a, RUK_FLASH_WIN_OFF, RUK_FLASH_WIN_LEN));
	auto *wb = static_cast<volatile u8_t *>(map_window(b, RUK_FLASH_WIN_OFF, RUK_FLASH_WIN_LEN));
	ASSERT_NE(wa, MAP_FAILED);
	ASSERT_NE(wb, MAP_FAILED);
	EXPECT_EQ(wa[0], 3);
	EXPECT_EQ(wb[0], 3) << "one window register per card";
	ASSERT_EQ(::ioctl(b, RUK_IOC_SET_FLASH_WINDOW, 0x10000), 0);
	EXPECT_EQ(wa[0], 2);
	// Another process moves the window under both descriptors.
	pid_t child = ::fork();
	ASSERT_GE(child, 0);
	// The child must leave through _exit, or it would go on running the test alongside its parent.
	if (child == 0) {
		int c = open_card();
		::_exit(::ioctl(c, RUK_IOC_SET_FLASH_WINDOW, 0) == 0 ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(::waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	// Waiting for the child guarantees that its selection is complete. The parent makes no request
	// of its own in between, so its existing mappings must follow the other process by themselves.
	EXPECT_EQ(wa[100], 1);
	EXPECT_EQ(wb[RUK_FLASH_WIN_LEN - 1], 1);
	::munmap(const_cast<u8_t *>(wa), RUK_FLASH_WIN_LEN);
	::munmap(const_cast<u8_t *>(wb), RUK_FLASH_WIN_LEN);
	::close(a);
	::close(b);
}

TEST_F(WindowTest, UnmappedWindowIsNotMovedAnyMore)
{
	int fd = open_card();
	void *win = map_window(fd, RUK_FLASH_WIN_OFF, RUK_FLASH_WIN_LEN);
	ASSERT_NE(win, MAP_FAILED);
	ASSERT_EQ(::munmap(win, RUK_FLASH_WIN_LEN), 0);
	// Something else of the program now lives at the old address.
	void *mine = ::mmap(win, RUK_FLASH_WIN_LEN, PROT_READ | PROT_WRITE,
			    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
	ASSERT_EQ(mine, win);
	static_cast<u8_t *>(mine)[0] = 0x77;
	// If the old window were still remembered, this selection would map flash over the program's
	// own page and the 0x77 would be lost.
	ASSERT_EQ(::ioctl(fd, RUK_IOC_SET_FLASH_WINDOW, 0x10000), 0);
	EXPECT_EQ(static_cast<u8_t *>(mine)[0], 0x77);
	::munmap(mine, RUK_FLASH_WIN_LEN);
	::close(fd);
}

TEST_F(WindowTest, OtherOffsetsAndLengthsAreRefused)
{
	int fd = open_card();
	struct window_case {
		off_t offset;
		size_t length;
	};
	// Offset and length must fit the same window: the first case joins two values that are each
	// valid, but for different windows.
	for (const window_case &c : {window_case{RUK_FLASH_WIN_OFF, RUK_NVSRAM_WIN_LEN},
				     window_case{0x1000, 0x1000},
				     window_case{RUK_REG_WIN_OFF, RUK_REG_WIN_LEN / 2},
				     window_case{0x140000, RUK_NVSRAM_WIN_LEN}}) {
		errno = 0;
		EXPECT_EQ(::mmap(nullptr, c.length, PROT_READ, MAP_SHARED, fd, c.offset), MAP_FAILED)
			<< std::hex << c.offset;
		EXPECT_EQ(errno, EINVAL);
	}
	::close(fd);
	EXPECT_EQ(request_log(), "") << "refused before they reach the card";
}

TEST_F(WindowTest, WindowFaultFailsTheMapping)
{
	// The rule is used up by one mapping, so the second attempt on the same descriptor succeeds.
	// Both attempts are logged.
	sim_ok({"fail", "MMAP_FLASH", "ENOMEM", "--times", "1"});
	int fd = open_card();
	errno = 0;
	EXPECT_EQ(map_window(fd, RUK_FLASH_WIN_OFF, RUK_FLASH_WIN_LEN), MAP_FAILED);
	EXPECT_EQ(errno, ENOMEM);
	void *win = map_window(fd, RUK_FLASH_WIN_OFF, RUK_FLASH_WIN_LEN);
	EXPECT_NE(win, MAP_FAILED);
	::munmap(win, RUK_FLASH_WIN_LEN);
	::close(fd);
	EXPECT_EQ(request_log(), "MMAP_FLASH = -1 ENOMEM\nMMAP_FLASH = 0\n");
}
