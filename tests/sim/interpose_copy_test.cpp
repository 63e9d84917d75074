/*
 * Request records and DMA buffers at bad addresses in a program under the
 * interposer: every kind of bad address fails the request with EFAULT and
 * the program goes on, from any thread, without a system call per copy; a
 * real fault of the program afterwards still ends it as before. And the
 * DMA data path: buffers of odd sizes in several pieces, and zeros that
 * leave memory.bin sparse.
 */
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "card_fixture.h"
#include "ruk_ioctl.h"

namespace {

const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));

u8_t *map_pages(size_t n, int prot)
{
	void *p = ::mmap(nullptr, n * page, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	return p == MAP_FAILED ? nullptr : static_cast<u8_t *>(p);
}

// Two writable pages low in the address space, where the kernel hands out
// new mappings last: the hole made in them stays unmapped while the test
// runs. A hole among the usual mappings is where the next one lands, such
// as a starting thread's, and a copy meant to fault would write into it.
u8_t *map_far_pages()
{
	for (uintptr_t at = uintptr_t{1} << 30; at < uintptr_t{2} << 30; at += uintptr_t{16} << 20) {
		void *p = ::mmap(reinterpret_cast<void *>(at), 2 * page, PROT_READ | PROT_WRITE,
				 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
		if (p == reinterpret_cast<void *>(at))
			return static_cast<u8_t *>(p);
		if (p != MAP_FAILED)
			::munmap(p, 2 * page);  // a kernel that takes the flag as a hint
	}
	return nullptr;
}

// Pages of every kind a bad address can point into, mapped for one test.
class BadMemory {
public:
	explicit BadMemory(const std::string &empty_file)
	{
		// writable | unmapped, writable | PROT_NONE, read only
		gap_ = map_far_pages();
		none_ = map_pages(2, PROT_READ | PROT_WRITE);
		ro_ = map_pages(1, PROT_READ);
		if (gap_)
			::munmap(gap_ + page, page);
		if (none_)
			::mprotect(none_ + page, page, PROT_NONE);
		// A shared mapping of an empty file: every access is past its end.
		int fd = ::open(empty_file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
		if (fd >= 0) {
			void *p = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
			past_eof_ = p == MAP_FAILED ? nullptr : static_cast<u8_t *>(p);
			::close(fd);
		}
	}
	~BadMemory()
	{
		if (gap_)
			::munmap(gap_, page);
		if (none_)
			::munmap(none_, 2 * page);
		if (ro_)
			::munmap(ro_, page);
		if (past_eof_)
			::munmap(past_eof_, page);
	}
	BadMemory(const BadMemory &) = delete;
	BadMemory &operator=(const BadMemory &) = delete;

	bool ok() const { return gap_ && none_ && ro_ && past_eof_; }
	u8_t *unmapped() const { return gap_ + page; }
	u8_t *prot_none() const { return none_ + page; }
	u8_t *read_only() const { return ro_; }
	u8_t *past_eof() const { return past_eof_; }
	// N bytes before the end of the writable page in front of a bad one.
	u8_t *before_unmapped(size_t n) const { return gap_ + page - n; }
	u8_t *before_prot_none(size_t n) const { return none_ + page - n; }

private:
	u8_t *gap_ = nullptr;
	u8_t *none_ = nullptr;
	u8_t *ro_ = nullptr;
	u8_t *past_eof_ = nullptr;
};

struct place {
	const char *what;
	u8_t *addr;
	bool readable;  // as far as any record below reaches
};

std::vector<place> bad_places(const BadMemory &m)
{
	return {
		{"an unmapped page", m.unmapped(), false},
		{"a PROT_NONE page", m.prot_none(), false},
		{"a read-only page", m.read_only(), true},
		{"a record running into an unmapped page", m.before_unmapped(4), false},
		{"a record running into a PROT_NONE page", m.before_prot_none(4), false},
		{"a file mapping past the file's end", m.past_eof(), false},
		{"a non-canonical address", reinterpret_cast<u8_t *>(0x8000000000000000ul), false},
		{"the kernel's half", reinterpret_cast<u8_t *>(0xffff800000001000ul), false},
		{"a low address", reinterpret_cast<u8_t *>(0x1000ul), false},
	};
}

int request(int fd, unsigned long code, const void *arg)
{
	errno = 0;
	return ::ioctl(fd, code, arg) == 0 ? 0 : errno;
}

// A synchronous DMA request of one buffer.
int dma(int fd, u32_t op, void *buf, size_t len, u64_t offset)
{
	iovec v{buf, len};
	nv_aiocb_t cb{offset, len, op, 1, 0, NV_NORMAL_IO, 1, &v};
	return request(fd, RUK_IOC_AIO, &cb);
}

int dma_vec(int fd, u32_t op, std::vector<iovec> &v, size_t len, u64_t offset)
{
	nv_aiocb_t cb{offset, len, op, 1, 0, NV_NORMAL_IO, static_cast<u32_t>(v.size()), v.data()};
	return request(fd, RUK_IOC_AIO, &cb);
}

// A request works as it should in between the bad ones.
void expect_status_works(int fd)
{
	u64_t word = 0;
	EXPECT_EQ(request(fd, RUK_IOC_GET_STATUS, &word), 0);
	EXPECT_EQ(word, 0x0000000164020201ull);
}

}  // namespace

class CopyTest : public OpenCardTest {
protected:
	blkcnt_t memory_blocks()
	{
		struct stat st {};
		EXPECT_EQ(::stat((card_ + "/memory.bin").c_str(), &st), 0);
		return st.st_blocks;
	}
};

TEST_F(CopyTest, RecordsAtBadAddressesAreEfault)
{
	BadMemory m(path("empty"));
	ASSERT_TRUE(m.ok());
	for (const place &p : bad_places(m)) {
		SCOPED_TRACE(p.what);
		// Out only, in and out, in only.
		EXPECT_EQ(request(fd_, RUK_IOC_GET_STATUS, p.addr), EFAULT);
		EXPECT_EQ(request(fd_, RUK_IOC_REG_RW, p.addr), EFAULT);
		// A readable record is read: id 0 was never submitted.
		EXPECT_EQ(request(fd_, RUK_IOC_WAIT_COMPLETION, p.addr), p.readable ? EINVAL : EFAULT);
		expect_status_works(fd_);
	}
}

TEST_F(CopyTest, RecordUpToABadPageIsFine)
{
	BadMemory m(path("empty"));
	ASSERT_TRUE(m.ok());
	u8_t *at = m.before_unmapped(sizeof(u64_t));
	EXPECT_EQ(request(fd_, RUK_IOC_GET_STATUS, at), 0);
	u64_t word;
	std::memcpy(&word, at, sizeof word);
	EXPECT_EQ(word, 0x0000000164020201ull);
}

TEST_F(CopyTest, IovecListAtABadAddressIsEfault)
{
	BadMemory m(path("empty"));
	ASSERT_TRUE(m.ok());
	for (const place &p : bad_places(m)) {
		SCOPED_TRACE(p.what);
		// Two iovecs; on the read-only page they are zeros, buffers of no
		// length, and the request moves nothing.
		nv_aiocb_t cb{0, 64, DMA_WRITE, 1, 0, NV_NORMAL_IO, 2,
			      reinterpret_cast<iovec *>(p.addr)};
		EXPECT_EQ(request(fd_, RUK_IOC_AIO, &cb), p.readable ? 0 : EFAULT);
	}
	expect_status_works(fd_);
}

TEST_F(CopyTest, DmaBuffersAtBadAddressesAreEfault)
{
	BadMemory m(path("empty"));
	ASSERT_TRUE(m.ok());
	for (const place &p : bad_places(m)) {
		SCOPED_TRACE(p.what);
		// A read-only page of zeros can be the source of a write.
		EXPECT_EQ(dma(fd_, DMA_WRITE, p.addr, 4096, 0x10000), p.readable ? 0 : EFAULT);
		EXPECT_EQ(dma(fd_, DMA_READ, p.addr, 4096, 0x10000), EFAULT);
	}
	// Buffers that start good and run into a bad page, their good part
	// zero (the scan for zeros meets the bad page) or not (the write does).
	for (u8_t fill : {u8_t{0}, u8_t{'x'}}) {
		SCOPED_TRACE(fill);
		for (u8_t *at : {m.before_unmapped(100), m.before_prot_none(100)}) {
			std::memset(at, fill, 100);
			EXPECT_EQ(dma(fd_, DMA_WRITE, at, 4096, 0x20000), EFAULT);
			EXPECT_EQ(dma(fd_, DMA_READ, at, 4096, 0x20000), EFAULT);
		}
	}
	// Two good buffers and a bad one: the request fails.
	std::vector<u8_t> a(300, 'a'), b(5000, 'b');
	std::vector<iovec> v{{a.data(), a.size()}, {b.data(), b.size()}, {m.prot_none(), 64}};
	EXPECT_EQ(dma_vec(fd_, DMA_WRITE, v, 5364, 0x30000), EFAULT);
	EXPECT_EQ(dma_vec(fd_, DMA_READ, v, 5364, 0x30000), EFAULT);
	expect_status_works(fd_);
}

// In a child with process_vm_readv and process_vm_writev forbidden on pain
// of death: the copies of records and the zero scan do without them.
TEST_F(CopyTest, CopiesTakeNoSystemCall)
{
	BadMemory m(path("empty"));
	ASSERT_TRUE(m.ok());
	pid_t pid = ::fork();
	if (pid == 0) {
		sock_filter f[] = {
			BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
			BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
			BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
			BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
			BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_process_vm_readv, 2, 0),
			BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_process_vm_writev, 1, 0),
			BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
			BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
		};
		sock_fprog prog{static_cast<unsigned short>(sizeof f / sizeof f[0]), f};
		if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
		    ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &prog) != 0)
			::_exit(77);
		u64_t word = 0;
		if (request(fd_, RUK_IOC_GET_STATUS, &word) != 0 || word != 0x0000000164020201ull)
			::_exit(10);
		if (request(fd_, RUK_IOC_GET_STATUS, m.prot_none()) != EFAULT)
			::_exit(11);
		std::vector<u8_t> buf(4096, 'q'), zero(4096, 0);
		if (dma(fd_, DMA_WRITE, buf.data(), buf.size(), 0) != 0 ||
		    dma(fd_, DMA_WRITE, zero.data(), zero.size(), 0x1000) != 0 ||
		    dma(fd_, DMA_READ, zero.data(), zero.size(), 0) != 0 || zero != buf)
			::_exit(12);
		::_exit(0);
	}
	int status = 0;
	::waitpid(pid, &status, 0);
	if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
		GTEST_SKIP() << "no seccomp filters here";
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(CopyTest, ThreadsFaultEachOnTheirOwn)
{
	BadMemory m(path("empty"));
	ASSERT_TRUE(m.ok());
	std::vector<int> wrong(4, 0);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < 200; i++) {
				u64_t word = 0;
				reg_io_t r{0, 0x904, 0};
				u8_t *bad = (i + t) % 2 ? m.prot_none() : m.before_unmapped(4);
				if (request(fd_, RUK_IOC_GET_STATUS, bad) != EFAULT ||
				    request(fd_, RUK_IOC_GET_STATUS, &word) != 0 ||
				    word != 0x0000000164020201ull ||
				    request(fd_, RUK_IOC_REG_RW, bad) != EFAULT ||
				    request(fd_, RUK_IOC_REG_RW, &r) != 0)
					wrong[static_cast<size_t>(t)]++;
			}
		});
	}
	for (std::thread &th : threads)
		th.join();
	EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// After a request that faulted, a fault of the program's own is what it
// was without the emulator: the end of the program, or the sanitizer's
// report.
TEST_F(CopyTest, LaterFaultsOfTheProgramStillEndIt)
{
	BadMemory m(path("empty"));
	ASSERT_TRUE(m.ok());
	for (int sig : {SIGSEGV, SIGBUS}) {
		SCOPED_TRACE(sig);
		pid_t pid = ::fork();
		if (pid == 0) {
			int null = ::open("/dev/null", O_WRONLY);
			::dup2(null, STDERR_FILENO);
			if (request(fd_, RUK_IOC_GET_STATUS, m.read_only()) != EFAULT ||
			    request(fd_, RUK_IOC_GET_STATUS, m.past_eof()) != EFAULT)
				::_exit(10);
			volatile u8_t *p = sig == SIGSEGV ? m.read_only() : m.past_eof();
			p[7] = 1;
			::_exit(0);
		}
		int status = 0;
		::waitpid(pid, &status, 0);
		if (asan_build())
			EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0 &&
				    WEXITSTATUS(status) != 10)
				<< "the sanitizer reports it: " << status;
		else
			EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
	}
}

TEST_F(CopyTest, PiecesOfOddSizesRoundTrip)
{
	// Sizes that are no multiple of anything, a buffer of no length, buffers
	// of zeros (the odd ones) between data, and a request shorter than its
	// buffers: the last one is used in part.
	std::vector<size_t> sizes{1, 4095, 3, 8193, 0, 77, 1u << 20 | 5, 70001, 300};
	std::vector<std::vector<u8_t>> bufs;
	std::vector<iovec> out;
	size_t total = 0;
	for (size_t i = 0; i < sizes.size(); i++) {
		std::vector<u8_t> b(sizes[i]);
		for (size_t k = 0; k < b.size() && i % 2 == 0; k++)
			b[k] = static_cast<u8_t>(k * 7 + i * 31 + 1);
		bufs.push_back(std::move(b));
		total += sizes[i];
	}
	for (auto &b : bufs)
		out.push_back({b.data(), b.size()});
	size_t len = total - 100;
	const u64_t at = 12345;
	// Data there before: the zeros must replace it.
	std::vector<u8_t> old(total + 1, 0xAA);
	ASSERT_EQ(dma(fd_, DMA_WRITE, old.data(), old.size(), at), 0);
	ASSERT_EQ(dma_vec(fd_, DMA_WRITE, out, len, at), 0);

	// Read back split differently, one byte more than was written.
	std::vector<u8_t> back(len + 1, 0xEE);
	std::vector<iovec> in{
		{back.data(), 5}, {back.data() + 5, 10000}, {back.data() + 10005, len + 1 - 10005}};
	ASSERT_EQ(dma_vec(fd_, DMA_READ, in, len + 1, at), 0);
	std::vector<u8_t> want;
	for (const auto &b : bufs)
		want.insert(want.end(), b.begin(), b.end());
	want.resize(len);
	want.push_back(0xAA);  // beyond the request: as it was
	EXPECT_TRUE(back == want);
}

TEST_F(CopyTest, ZerosLeaveMemorySparse)
{
	blkcnt_t before = memory_blocks();
	std::vector<u8_t> zero(4u << 20, 0), data(4u << 20, 'd');
	ASSERT_EQ(dma(fd_, DMA_WRITE, zero.data(), zero.size(), 1u << 20), 0);
	EXPECT_LT(memory_blocks(), before + 16) << "zeros are holes";
	ASSERT_EQ(dma(fd_, DMA_WRITE, data.data(), data.size(), 1u << 20), 0);
	EXPECT_GE(memory_blocks(), before + (4 << 20) / 512) << "data takes room";
	ASSERT_EQ(dma(fd_, DMA_WRITE, zero.data(), zero.size(), 1u << 20), 0);
	EXPECT_LT(memory_blocks(), before + 16) << "zeros over data punch it out";
	ASSERT_EQ(dma(fd_, DMA_READ, data.data(), data.size(), 1u << 20), 0);
	EXPECT_TRUE(data == zero);
}
