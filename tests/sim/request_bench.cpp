/*
 * request_bench: what one request of each kind costs on the emulated card,
 * beside the system calls the request path is built of, measured in the
 * same run on the same machine.
 *   ruksim run --card NODE=DIR -- request_bench NODE DIR
 * Prints one line per measurement: name, operations timed, microseconds
 * per operation (the median of 20 batch means, so a stray pause does not
 * count). Only DIR/lock and DIR/memory.bin are touched directly, and no
 * request changes the card but for the IO ones, which write card DRAM
 * (SET_ATTR saves the state, with the value it already had).
 * Set the DMA model to take no time first, or the IO figures are the
 * model's and not the emulator's.
 */
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "ruk_ioctl.h"

namespace {

constexpr int batches = 20;
constexpr double budget_s = 0.8;  // per measurement: 14 of them stay under 20 s
constexpr long request_ops = 2000;
constexpr long primitive_ops = 200000;
constexpr size_t io_size = 4096;

double now()
{
	timespec ts{};
	::clock_gettime(CLOCK_MONOTONIC, &ts);
	return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

[[noreturn]] void fail(const char *what)
{
	std::perror(what);
	std::exit(1);
}

// Times OP about MAX_OPS times, fewer when that would overrun the budget.
template <typename F>
void measure(const char *name, long max_ops, F op)
{
	// The first calls pay for first use (opening files, loading the engine).
	for (int i = 0; i < 5; i++)
		op();
	double t0 = now();
	for (int i = 0; i < 10; i++)
		op();
	double guess = std::max((now() - t0) / 10, 1e-9);
	long per_batch = std::clamp(static_cast<long>(budget_s / guess / batches), 1L,
				    max_ops / batches);
	std::vector<double> means;
	for (int b = 0; b < batches; b++) {
		t0 = now();
		for (long i = 0; i < per_batch; i++)
			op();
		means.push_back((now() - t0) / static_cast<double>(per_batch));
	}
	std::sort(means.begin(), means.end());
	std::printf("%-20s %8ld %10.3f\n", name, per_batch * batches,
		    (means[batches / 2 - 1] + means[batches / 2]) / 2 * 1e6);
	std::fflush(stdout);
}

void request(int fd, unsigned long code, void *arg, const char *name)
{
	if (::ioctl(fd, code, arg) != 0)
		fail(name);
}

char *g_page;

// Opens the page to the faulting write, which is then retried and goes
// through; with the loop closing it again, trapped_write is one fault, its
// signal and two mprotect calls.
void on_segv(int, siginfo_t *si, void *)
{
	if (static_cast<char *>(si->si_addr) != g_page)
		std::abort();
	::mprotect(g_page, static_cast<size_t>(::getpagesize()), PROT_READ | PROT_WRITE);
}

void primitives(const std::string &dir)
{
	measure("syscall_getppid", primitive_ops, [] { ::syscall(SYS_getppid); });

	std::string lock = dir + "/lock";
	measure("open_close", primitive_ops, [&] {
		int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
		if (fd < 0)
			fail("open");
		::close(fd);
	});

	int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
	if (fd < 0)
		fail("open");
	measure("flock_unlock", primitive_ops, [fd] {
		if (::flock(fd, LOCK_EX) != 0 || ::flock(fd, LOCK_UN) != 0)
			fail("flock");
	});
	::close(fd);

	size_t page = static_cast<size_t>(::getpagesize());
	void *p = ::mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (p == MAP_FAILED)
		fail("mmap");
	g_page = static_cast<char *>(p);
	struct sigaction sa {}, prev {};
	sa.sa_sigaction = on_segv;
	sa.sa_flags = SA_SIGINFO;
	::sigaction(SIGSEGV, &sa, &prev);
	measure("trapped_write", primitive_ops, [page] {
		*static_cast<volatile char *>(g_page) = 1;
		::mprotect(g_page, page, PROT_READ);
	});
	::sigaction(SIGSEGV, &prev, nullptr);
	::munmap(p, page);

	fd = ::open((dir + "/memory.bin").c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		fail("open memory.bin");
	std::vector<char> buf(io_size);
	measure("pread_4k", primitive_ops, [&] {
		if (::pread(fd, buf.data(), io_size, 0) != static_cast<ssize_t>(io_size))
			fail("pread");
	});
	::close(fd);
}

void requests(int fd)
{
	measure("PING", request_ops, [fd] {
		if (::ioctl(fd, RUK_IOC_PING, 0ul) != 0)
			fail("PING");
	});
	std::vector<char> info(RUK_INFO_BUF_LEN);
	measure("GET_INFO", request_ops,
		[&] { request(fd, RUK_IOC_GET_INFO, info.data(), "GET_INFO"); });
	u64_t word = 0;
	measure("GET_STATUS", request_ops,
		[&] { request(fd, RUK_IOC_GET_STATUS, &word, "GET_STATUS"); });
	measure("REG_RW", request_ops, [&] {
		reg_io_t r{0, 0x904, 0};  // engine 0's status, as iospeed reads it
		request(fd, RUK_IOC_REG_RW, &r, "REG_RW");
	});
	measure("DATA_VALIDITY", request_ops,
		[&] { request(fd, RUK_IOC_DATA_VALIDITY, &word, "DATA_VALIDITY"); });
	event_log_t ev{};
	measure("GET_EVENT_LOG", request_ops,
		[&] { request(fd, RUK_IOC_GET_EVENT_LOG, &ev, "GET_EVENT_LOG"); });
	// A request that saves the state: the alert threshold set to what it is.
	attr_pair_t attr{RU_THERMAL_ALERT_TEMP, 0};
	request(fd, RUK_IOC_GET_ATTR, &attr, "GET_ATTR");
	measure("SET_ATTR", request_ops,
		[&] { request(fd, RUK_IOC_SET_ATTR, &attr, "SET_ATTR"); });

	// Queued one after another: each submission also moves the data of the
	// one before, which a zero-time engine has completed by then.
	std::vector<char> buf(io_size, 'r');
	iovec v{buf.data(), io_size};
	u64_t last = 0;
	auto aio = [&](u32_t op, const char *name) {
		nv_aiocb_t cb{};
		cb.io_size = io_size;
		cb.io_op = op;
		cb.io_type = NV_NORMAL_IO;
		cb.io_vcnt = 1;
		cb.io_vec = &v;
		request(fd, RUK_IOC_AIO, &cb, name);
		last = cb.io_id;
	};
	measure("AIO_WRITE_4K", request_ops, [&] { aio(DMA_WRITE, "AIO write"); });
	request(fd, RUK_IOC_WAIT_COMPLETION, &last, "WAIT_COMPLETION");
	measure("AIO_READ_4K", request_ops, [&] { aio(DMA_READ, "AIO read"); });
	request(fd, RUK_IOC_WAIT_COMPLETION, &last, "WAIT_COMPLETION");
	measure("GET_COMPLETED_ID", request_ops,
		[&] { request(fd, RUK_IOC_GET_COMPLETED_ID, &word, "GET_COMPLETED_ID"); });
}

}  // namespace

int main(int argc, char **argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: request_bench NODE DIR\n");
		return 2;
	}
	int fd = ::open(argv[1], O_RDWR);
	if (fd < 0)
		fail(argv[1]);
	std::printf("# name ops us_per_op\n");
	primitives(argv[2]);
	requests(fd);
	::close(fd);
	return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
