/*
 * The flash chip behind the flash window, at the level of single bus
 * cycles: stores into the window are command cycles, reads in read mode
 * come from flash.bin without a trap, the window closes (PROT_NONE) while
 * the chip is busy and reads then return status. Instruction forms the
 * decoder does not know are single-stepped; faults outside the windows
 * reach the program's own handler or the default action. Request records
 * and DMA buffers in a window see the window's protection.
 */
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "card_fixture.h"
#include "ruk_ioctl.h"

namespace {

constexpr u32_t area = 0x400000;  // a sector no area of a new card uses

std::string map_perms(const volatile void *addr)
{
	std::ifstream maps("/proc/self/maps");
	std::string line;
	auto a = reinterpret_cast<unsigned long>(const_cast<void *>(addr));
	while (std::getline(maps, line)) {
		unsigned long lo, hi;
		char perms[8];
		if (std::sscanf(line.c_str(), "%lx-%lx %7s", &lo, &hi, perms) == 3 && a >= lo &&
		    a < hi)
			return perms;
	}
	return "";
}

void wr(volatile u8_t *win, u32_t off, u8_t v)
{
	win[off] = v;
}

void program_cycles(volatile u8_t *win, u32_t off, u8_t data)
{
	wr(win, 0xAAA, 0xAA);
	wr(win, 0x555, 0x55);
	wr(win, 0xAAA, 0xA0);
	wr(win, off, data);
}

void erase_cycles(volatile u8_t *win)
{
	wr(win, 0xAAA, 0xAA);
	wr(win, 0x555, 0x55);
	wr(win, 0xAAA, 0x80);
	wr(win, 0xAAA, 0xAA);
	wr(win, 0x555, 0x55);
	wr(win, 0, 0x30);
}

// A store the decoder does not know: stosb writes al at rdi.
void stosb(volatile u8_t *p, u8_t v)
{
	asm volatile("stosb" : "+D"(p) : "a"(v) : "memory");
}

// A load the decoder does not know: add al, [rdi].
u8_t add_load(const volatile u8_t *p)
{
	u8_t v = 0;
	asm volatile("addb (%1), %0" : "+q"(v) : "r"(p) : "memory", "cc");
	return v;
}

}  // namespace

class FlashBusTest : public CardTest {
protected:
	void SetUp() override
	{
		CardTest::SetUp();
		// The bus protocol in status reads, whatever timing new cards get.
		sim_ok({"flash", "timing", "off"});
		fd_ = open_card();
		win_ = map(fd_);
		ASSERT_NE(win_, nullptr);
	}
	void TearDown() override
	{
		if (win_)
			::munmap(const_cast<u8_t *>(win_), RUK_FLASH_WIN_LEN);
		if (fd_ >= 0)
			::close(fd_);
		CardTest::TearDown();
	}
	/* Not inlined: a test below uses sigsetjmp, and locals here need not survive it. */
	__attribute__((noinline)) volatile u8_t *map(int fd)
	{
		void *w = ::mmap(nullptr, RUK_FLASH_WIN_LEN, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
				 RUK_FLASH_WIN_OFF);
		if (w == MAP_FAILED || ::ioctl(fd, RUK_IOC_SET_FLASH_WINDOW, area) != 0)
			return nullptr;
		return static_cast<volatile u8_t *>(w);
	}
	void unmap()
	{
		::munmap(const_cast<u8_t *>(win_), RUK_FLASH_WIN_LEN);
		win_ = nullptr;
	}
	// Every save replaces state.json by rename, so a save shows as a new inode.
	ino_t state_inode()
	{
		struct stat st{};
		EXPECT_EQ(::stat((card_ + "/state.json").c_str(), &st), 0);
		return st.st_ino;
	}
	u8_t flash_byte(u32_t off)
	{
		std::string bytes = read_file(card_ + "/flash.bin");
		return static_cast<u8_t>(bytes.at(off));
	}

	int fd_ = -1;
	volatile u8_t *win_ = nullptr;
};

TEST_F(FlashBusTest, ReadModeReadsComeStraightFromFlash)
{
	unsigned sum = 0;
	for (u32_t i = 0; i < RUK_FLASH_WIN_LEN; i++)
		sum += win_[i];
	EXPECT_EQ(sum, 0xFFu * RUK_FLASH_WIN_LEN);
	EXPECT_EQ(map_perms(win_), "r--s");
	unmap();
	EXPECT_EQ(sim_show("flash.status_reads"), "0");
	EXPECT_EQ(sim_show("flash.cycles"), "0");
}

TEST_F(FlashBusTest, OnlyAWindowThatTookCyclesSavesTheState)
{
	ino_t before = state_inode();
	unsigned sum = 0;
	for (u32_t i = 0; i < RUK_FLASH_WIN_LEN; i += 512)
		sum += win_[i];
	EXPECT_EQ(sum, 0xFFu * (RUK_FLASH_WIN_LEN / 512));
	unmap();
	EXPECT_EQ(state_inode(), before) << "reads alone rewrote state.json";

	win_ = map(fd_);
	ASSERT_NE(win_, nullptr);
	before = state_inode();
	wr(win_, 0, 0xF0);
	unmap();
	EXPECT_NE(state_inode(), before);
	EXPECT_EQ(sim_show("flash.resets"), "1");
}

TEST_F(FlashBusTest, ByteProgramClosesTheWindowUntilItsStatusRead)
{
	program_cycles(win_, 0x100, 0x12);
	EXPECT_EQ(map_perms(win_), "---s") << "busy: reads must trap";
	u8_t status = win_[0x100];
	EXPECT_EQ(status, 0xC0) << "DQ7 the complement of 0x12's bit 7, DQ6 toggled";
	EXPECT_EQ(map_perms(win_), "r--s");
	EXPECT_EQ(win_[0x100], 0x12);
	EXPECT_EQ(flash_byte(area + 0x100), 0x12) << "programmed into flash.bin at once";
	unmap();
	EXPECT_EQ(sim_show("flash.cycles"), "4");
	EXPECT_EQ(sim_show("flash.programs"), "1");
	EXPECT_EQ(sim_show("flash.status_reads"), "1");
}

TEST_F(FlashBusTest, ProgrammingOnlyClearsBits)
{
	program_cycles(win_, 0x10, 0x0F);
	(void)win_[0x10];
	program_cycles(win_, 0x10, 0xF3);
	(void)win_[0x10];
	EXPECT_EQ(win_[0x10], 0x03);
}

TEST_F(FlashBusTest, EraseStatusTogglesUntilTheSectorIsErased)
{
	program_cycles(win_, 0x20, 0x00);
	(void)win_[0x20];
	erase_cycles(win_);
	u8_t s[4];
	for (u8_t &b : s)
		b = win_[0];
	EXPECT_EQ(s[0] ^ s[1], 0x44) << "DQ6 and DQ2 toggle";
	EXPECT_EQ(s[0] & 0x08, 0x08) << "DQ3: the erase has begun";
	EXPECT_EQ(win_[0x20], 0xFF);
	EXPECT_EQ(map_perms(win_), "r--s");
}

TEST_F(FlashBusTest, EveryWindowOfTheCardClosesWhileBusy)
{
	int other = open_card();
	volatile u8_t *second = map(other);
	ASSERT_NE(second, nullptr);
	ASSERT_EQ(::ioctl(other, RUK_IOC_SET_FLASH_WINDOW, area + 0x10000), 0);
	program_cycles(win_, 0x30, 0x00);
	EXPECT_EQ(map_perms(second), "---s");
	EXPECT_EQ(second[5] & 0x40, 0x40) << "status from any window";
	EXPECT_EQ(map_perms(second), "r--s");
	EXPECT_EQ(second[5], 0xFF);
	::munmap(const_cast<u8_t *>(second), RUK_FLASH_WIN_LEN);
	::close(other);
}

TEST_F(FlashBusTest, WindowsMappedOrMovedWhileBusyStayClosed)
{
	erase_cycles(win_);
	ASSERT_EQ(::ioctl(fd_, RUK_IOC_SET_FLASH_WINDOW, 0), 0);
	EXPECT_EQ(map_perms(win_), "---s");
	volatile u8_t *late = map(fd_);
	ASSERT_NE(late, nullptr);
	EXPECT_EQ(map_perms(late), "---s");
	for (int i = 0; i < 4; i++)
		(void)late[0];
	EXPECT_EQ(map_perms(late), "r--s");
	::munmap(const_cast<u8_t *>(late), RUK_FLASH_WIN_LEN);
}

TEST_F(FlashBusTest, UnknownStoreFormsAreSingleStepped)
{
	stosb(win_ + 0xAAA, 0xAA);
	stosb(win_ + 0x555, 0x55);
	stosb(win_ + 0xAAA, 0xA0);
	stosb(win_ + 0x40, 0x21);
	EXPECT_EQ(win_[0x40] & 0x40, 0x40);
	EXPECT_EQ(win_[0x40], 0x21);
	u8_t resets[2] = {0xF0, 0xF0};
	const u8_t *src = resets;
	volatile u8_t *dst = win_ + 0x80;
	size_t n = 2;
	asm volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(n) : : "memory");
	EXPECT_EQ(win_[0x80], 0xFF) << "the page is flash again";
	unmap();
	EXPECT_EQ(sim_show("flash.programs"), "1");
	EXPECT_EQ(sim_show("flash.resets"), "2") << "one cycle per byte of the string store";
}

TEST_F(FlashBusTest, UnknownLoadFormsWhileBusyAreSingleStepped)
{
	program_cycles(win_, 0x50, 0x00);
	EXPECT_EQ(add_load(win_ + 0x50), 0xC0);
	EXPECT_EQ(add_load(win_ + 0x50), 0x00);
	EXPECT_EQ(map_perms(win_), "r--s");
}

TEST_F(FlashBusTest, WindowMappedOverIsForgotten)
{
	void *mine = ::mmap(const_cast<u8_t *>(win_), RUK_FLASH_WIN_LEN, PROT_READ | PROT_WRITE,
			    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
	ASSERT_EQ(mine, const_cast<u8_t *>(win_));
	win_[0xAAA] = 0xAA;
	EXPECT_EQ(win_[0xAAA], 0xAA) << "plain memory now";
	unmap();
	EXPECT_EQ(sim_show("flash.cycles"), "0");
}

TEST_F(FlashBusTest, StoreWiderThanAByteIsRefused)
{
	int err[2];
	ASSERT_EQ(::pipe(err), 0);
	pid_t pid = ::fork();
	if (pid == 0) {
		::dup2(err[1], STDERR_FILENO);
		*reinterpret_cast<volatile u16_t *>(win_ + 0x10) = 0x1234;
		::_exit(0);
	}
	::close(err[1]);
	std::string text;
	char buf[512];
	ssize_t n;
	while ((n = ::read(err[0], buf, sizeof buf)) > 0)
		text.append(buf, static_cast<size_t>(n));
	::close(err[0]);
	int status = 0;
	::waitpid(pid, &status, 0);
	EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
	EXPECT_NE(text.find("ruksim: flash window: a store wider than one byte"), std::string::npos)
		<< text;
}

namespace {

sigjmp_buf caught_jump;
void *caught_addr;

void catch_segv(int, siginfo_t *si, void *)
{
	caught_addr = si->si_addr;
	siglongjmp(caught_jump, 1);
}

// The program's own SIGSEGV handler, installed as a program would.
void install_catch_segv()
{
	struct sigaction sa {};
	sa.sa_sigaction = catch_segv;
	sa.sa_flags = SA_SIGINFO;
	::sigaction(SIGSEGV, &sa, nullptr);
}

// A page the program may read but not write; null when none is to be had.
volatile u8_t *read_only_page()
{
	void *p = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	return p == MAP_FAILED ? nullptr : static_cast<volatile u8_t *>(p);
}

}  // namespace

// In a child: the program's SIGSEGV handler, installed before the window,
// still gets the faults elsewhere, and the window still works.
TEST_F(FlashBusTest, FaultsElsewhereReachTheProgramsHandler)
{
	unmap();
	pid_t pid = ::fork();
	if (pid == 0) {
		install_catch_segv();
		volatile u8_t *w = map(fd_);
		volatile u8_t *ro = read_only_page();
		if (!w || !ro)
			::_exit(10);
		if (sigsetjmp(caught_jump, 1) == 0) {
			ro[7] = 1;
			::_exit(11);
		}
		if (caught_addr != const_cast<u8_t *>(ro + 7))
			::_exit(12);
		program_cycles(w, 0x60, 0x00);
		(void)w[0x60];
		::_exit(w[0x60] == 0x00 ? 0 : 13);
	}
	int status = 0;
	::waitpid(pid, &status, 0);
	EXPECT_TRUE(WIFEXITED(status)) << status;
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FlashBusTest, FaultsElsewhereKeepTheDefaultAction)
{
	pid_t pid = ::fork();
	if (pid == 0) {
		auto *ro = static_cast<volatile u8_t *>(
			::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
		int null = ::open("/dev/null", O_WRONLY);
		::dup2(null, STDERR_FILENO);
		ro[7] = 1;
		::_exit(0);
	}
	int status = 0;
	::waitpid(pid, &status, 0);
	if (asan_build())
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0)
			<< "the sanitizer reports it";
	else
		EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
}

TEST_F(FlashBusTest, SignalsSentToTheProgramAreNotTakenForCycles)
{
	pid_t pid = ::fork();
	if (pid == 0) {
		::raise(SIGSEGV);
		::_exit(0);
	}
	int status = 0;
	::waitpid(pid, &status, 0);
	if (!asan_build())
		EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
	else
		EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The records and buffers of requests may lie in a window: they are read
// as the window reads, never written into it, and while the chip is busy
// the request fails without the chip seeing an access.
TEST_F(FlashBusTest, RequestsOnAWindowFailAsTheKernelsCopyDid)
{
	auto *w = const_cast<u8_t *>(win_);
	auto request = [this](unsigned long code, void *arg) {
		errno = 0;
		return ::ioctl(fd_, code, arg) == 0 ? 0 : errno;
	};
	auto dma = [&](u32_t op, void *buf) {
		iovec v{buf, 4096};
		nv_aiocb_t cb{0, 4096, op, 1, 0, NV_NORMAL_IO, 1, &v};
		return request(RUK_IOC_AIO, &cb);
	};
	EXPECT_EQ(request(RUK_IOC_WAIT_COMPLETION, w), EINVAL) << "id 0xFF..FF read, never submitted";
	EXPECT_EQ(request(RUK_IOC_GET_STATUS, w), EFAULT);
	EXPECT_EQ(dma(DMA_WRITE, w), 0);
	EXPECT_EQ(dma(DMA_READ, w), EFAULT);

	program_cycles(win_, 0x100, 0x12);
	EXPECT_EQ(map_perms(win_), "---s");
	EXPECT_EQ(request(RUK_IOC_WAIT_COMPLETION, w + 0x100), EFAULT);
	EXPECT_EQ(request(RUK_IOC_GET_STATUS, w + 0x100), EFAULT);
	EXPECT_EQ(dma(DMA_WRITE, w), EFAULT);
	EXPECT_EQ(dma(DMA_READ, w), EFAULT);
	EXPECT_EQ(map_perms(win_), "---s") << "still busy";
	EXPECT_EQ(win_[0x100], 0xC0);
	EXPECT_EQ(win_[0x100], 0x12);
	unmap();
	EXPECT_EQ(sim_show("flash.cycles"), "4");
	EXPECT_EQ(sim_show("flash.status_reads"), "1");
}

// In a child: with the program's own handler beneath the window trap, a
// bad record still fails its request, and the program's next fault still
// reaches its handler.
TEST_F(FlashBusTest, BadRecordsDoNotReachTheProgramsHandler)
{
	unmap();
	pid_t pid = ::fork();
	if (pid == 0) {
		install_catch_segv();
		volatile u8_t *w = map(fd_);
		volatile u8_t *ro = read_only_page();
		if (!w || !ro)
			::_exit(10);
		caught_addr = nullptr;
		if (::ioctl(fd_, RUK_IOC_GET_STATUS, const_cast<u8_t *>(ro)) != -1 || errno != EFAULT)
			::_exit(11);
		if (caught_addr)
			::_exit(12);
		if (sigsetjmp(caught_jump, 1) == 0) {
			ro[7] = 1;
			::_exit(13);
		}
		::_exit(caught_addr == const_cast<u8_t *>(ro + 7) ? 0 : 14);
	}
	int status = 0;
	::waitpid(pid, &status, 0);
	EXPECT_TRUE(WIFEXITED(status)) << status;
	EXPECT_EQ(WEXITSTATUS(status), 0);
}
