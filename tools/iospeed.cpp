/*
 * iospeed: measures how fast the card accepts writes through the driver's
 * asynchronous IO interface. It keeps queue_depth writes in flight, sends a
 * small barrier after every N normal writes, waits for everything, and
 * prints the throughput and requests per second. A failed run, or output
 * that could not be written, gives a non-zero exit status.
 *
 * Time comes from the processor's cycle counter. Its rate is measured
 * against the system's monotonic clock before the run: the "cpu MHz" the
 * kernel reports is the core's current clock, which on machines with
 * frequency scaling is not the rate the counter ticks at.
 */
#include <ctype.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include "common/card_node.h"
#include "common/size_arg.h"
#include "common/stdout_check.h"
#include "common/version.h"
#include "iospeed_figures.h"
#include "ruk_numarg.h"
#include "ruk_std_fds.h"
#include "ruklib.h"
#include "tv_util.h"

/* Cycle-counter ticks per millisecond (kHz), measured at start. */
static u64_t g_tsc_khz;
static struct iovec *iov;
static constexpr u32_t eng_base[] = {0x0, 0x70000, 0x60000};
static constexpr u32_t ENG_STATUS_REG = 0x904;
static constexpr u32_t BARRIER_SIZE = 8;
static constexpr u32_t DRAIN_RETRIES = 100000;
static constexpr u64_t NO_ID = UINT64_MAX;

/*
 * Requests complete one at a time in ID order, so a deeper queue only
 * covers the time from a submission to the engine taking it up: depth 32
 * already keeps the engine busy. 1024 leaves room for a slow host, and keeps
 * a mistyped depth from allocating its buffers (depth times the request
 * size) by the gigabyte before the first request.
 */
static constexpr u32_t MAX_QUEUE_DEPTH = 1024;

static u64_t get_clock_ticks()
{
	return tv_read_tsc();
}

static void print_usage(const char *prg)
{
	printf("This program does asynchronous IO on the nvram device and calculates the "
	       "throughput of the device\n");
	printf("Usage: <%s> <file path> <request size[k]> <total length[k|m]> <queue depth> "
	       "<nr of requests after which a barrier request is sent>\n",
	       prg);
}

static u64_t monotonic_ns()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return static_cast<u64_t>(ts.tv_sec) * 1000000000u + static_cast<u64_t>(ts.tv_nsec);
}

/*
 * The counter's rate in kHz, measured over about 50 ms of the monotonic
 * clock; 0 when the clock does not advance.
 */
static u64_t get_cpu_freq()
{
	u64_t ns0 = monotonic_ns(), t0 = get_clock_ticks();
	struct timespec pause = {0, 50 * 1000 * 1000};
	nanosleep(&pause, nullptr);
	u64_t ns1 = monotonic_ns(), t1 = get_clock_ticks();
	if (ns1 <= ns0 || t1 <= t0)
		return 0;
	return (t1 - t0) * 1000000u / (ns1 - ns0);
}

static void free_buffers(u32_t queue_depth)
{
	if (!iov)
		return;
	for (u32_t i = 0; i < queue_depth; i++)
		free(iov[i].iov_base);
	free(iov);
	iov = nullptr;
}

static int prepare_buffers(u32_t req_size, u32_t queue_depth)
{
	iov = static_cast<struct iovec *>(calloc(queue_depth, sizeof(*iov)));
	long page = sysconf(_SC_PAGESIZE);
	for (u32_t i = 0; iov && i < queue_depth; i++) {
		void *buf = nullptr;
		if (posix_memalign(&buf, static_cast<size_t>(page), req_size) != 0) {
			free_buffers(queue_depth);
			break;
		}
		memset(buf, 0, req_size);
		iov[i].iov_base = buf;
		iov[i].iov_len = req_size;
	}
	if (!iov) {
		printf("Not enough memory to allocate\n");
		return -12;
	}
	return 0;
}

static void print_engine_status(int fd, u32_t id)
{
	u32_t status = 0;
	if (ruk_reg_read(fd, eng_base[id] + ENG_STATUS_REG, &status) != 0)
		return;
	printf("Engine %u: %s\n", id, status & 0x80000000u ? "Stuck. Please reboot the machine" : "OK");
}

static void print_all_eng_status(int fd)
{
	for (u32_t id = 0; id < 3; id++)
		print_engine_status(fd, id);
}

static void print_thruput(u64_t clock_tcks, u64_t txfr_len, u32_t req_size)
{
	print_io_figures(stdout, io_figures_of(clock_tcks, g_tsc_khz, txfr_len, req_size));
}

static int start_test(int fd, u32_t req_size, u64_t total_size, u32_t queue_depth, u32_t barrier)
{
	u32_t nr_normal = static_cast<u32_t>(total_size / req_size);
	u32_t nr_barriers = nr_normal / barrier;
	u32_t nr_reqs = nr_normal + nr_barriers;
	u64_t txfr_len = u64_t{nr_normal} * req_size + u64_t{nr_barriers} * BARRIER_SIZE;
	u64_t queued = NO_ID, completed = NO_ID;
	u32_t buf_idx = 0, sent = 0, since_barrier = 0;

	u64_t start = get_clock_ticks();
	while (sent < nr_reqs) {
		int32_t free_slots = static_cast<int32_t>(static_cast<u32_t>(completed) + queue_depth -
							 static_cast<u32_t>(queued));
		u32_t n = free_slots > 0 ? static_cast<u32_t>(free_slots) : 0;
		if (n > nr_reqs - sent)
			n = nr_reqs - sent;
		for (u32_t i = 0; i < n; i++) {
			bool is_barrier = since_barrier == barrier;
			u32_t size = is_barrier ? BARRIER_SIZE : req_size;
			since_barrier = is_barrier ? 0 : since_barrier + 1;
			iov[buf_idx].iov_len = size;
			ssize_t ret = ruk_async_write_vec(fd, is_barrier ? NV_BARRIER_IO : NV_NORMAL_IO,
							  &iov[buf_idx], 1, size, 0, &queued);
			if (ret != static_cast<ssize_t>(size)) {
				perror("async io");
				printf("async io failed after %u requests\n", sent);
				return static_cast<int>(ret);
			}
			sent++;
			buf_idx = buf_idx + 1 == queue_depth ? 0 : buf_idx + 1;
		}
		u64_t want = completed + 1;
		if (ruk_wait_on_completion(fd, want) != 0) {
			printf("Wait on IO %llu failed\n", static_cast<unsigned long long>(want));
			return -1;
		}
		u64_t got = 0;
		if (ruk_get_completed_id(fd, &got) != 0) {
			printf("Get completed ID failed\n");
			return -1;
		}
		if (got < want) {
			printf("Wait on IO %llu failed. Cmpltd: %llu\n",
			       static_cast<unsigned long long>(want), static_cast<unsigned long long>(got));
			return -1;
		}
		completed = got;
	}

	for (u32_t retry = DRAIN_RETRIES;;) {
		if (ruk_wait_on_completion(fd, queued) != 0) {
			printf("Wait on IO %llu failed\n", static_cast<unsigned long long>(queued));
			return -1;
		}
		u64_t got = 0;
		if (ruk_get_completed_id(fd, &got) != 0) {
			printf("Get completed ID failed\n");
			return -1;
		}
		if (--retry == 0) {
			printf("Max retry reached. IO Failed.\n");
			printf("IO ID: %llu, Completed ID: %lu, Queued ID: %lu\n",
			       static_cast<unsigned long long>(got), completed, queued);
			printf("Total Reqs: %u, Queued Reqs:%u\n", nr_reqs, sent);
			print_all_eng_status(fd);
			return -1;
		}
		if (got == queued) {
			u64_t end = get_clock_ticks();
			print_thruput(end - start, txfr_len, req_size);
			return 0;
		}
	}
}

static int run(int argc, char **argv)
{
	if (argc < 6) {
		print_usage(argv[0]);
		return -1;
	}
	g_tsc_khz = get_cpu_freq();

	int fd = -1;
	int node = RUK_NODE_CARD;
	if (ruk_open_card(argv[1], &fd, &node) != 0) {
		if (!card_node_refused(argv[1], node)) {
			printf("Failed to open %s\n", argv[1]);
			perror(node == RUK_NODE_NO_FSTAT ? "fstat" : "open");
		}
		return -1;
	}
	/* Every number is read whole: "1x", "-1" or a 33-bit count is refused, not cut or wrapped. */
	u64_t req_size = 0;
	if (!get_bytes(argv[2], UINT32_MAX, &req_size) || req_size == 0) {
		printf("Invalid request size: %s\n", argv[2]);
		return -1;
	}
	/* A total below one request would send nothing at all. */
	u64_t total_size = 0;
	if (!get_bytes(argv[3], UINT64_MAX, &total_size) || total_size < req_size) {
		printf("Invalid total size: %s\n", argv[3]);
		return -1;
	}
	u32_t queue_depth = 0;
	if (!num_whole32(argv[4], NUM_DEC, MAX_QUEUE_DEPTH, &queue_depth) || queue_depth == 0) {
		printf("Invalid queue depth: %s\n", argv[4]);
		return -1;
	}
	u32_t barrier = 0;
	if (!num_whole32(argv[5], NUM_DEC, UINT32_MAX, &barrier)) {
		printf("Invalid barrier interval: %s\n", argv[5]);
		return -1;
	}
	if (barrier == 0)
		barrier = 0xFFFFFFFF;
	/* The run counts its requests, barriers included, in 32 bits. */
	u64_t nr_normal = total_size / req_size;
	if (nr_normal + nr_normal / barrier > UINT32_MAX) {
		printf("Invalid total size: %s\n", argv[3]);
		return -1;
	}
	/* Never more in flight than the run sends: no buffer that is never used. */
	u64_t nr_reqs = nr_normal + nr_normal / barrier;
	if (queue_depth > nr_reqs)
		queue_depth = static_cast<u32_t>(nr_reqs);
	if (g_tsc_khz == 0) {
		printf("Unable to measure the cycle counter's rate\n");
		return -1;
	}

	int ret = prepare_buffers(static_cast<u32_t>(req_size), queue_depth);
	if (ret != 0)
		return ret;
	ret = start_test(fd, static_cast<u32_t>(req_size), total_size, queue_depth, barrier);
	free_buffers(queue_depth);
	close(fd);
	return ret == 0 ? 0 : -1;
}

int main(int argc, char **argv)
{
	if (ruk_keep_std_fds() < 0)
		return 255;
	out_start();
	if (version_asked(argc, argv))
		return out_finish(print_version("iospeed", false));
	return out_finish(run(argc, argv));
}
