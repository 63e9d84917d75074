/*
 * The typed requests against the emulated card: arguments the driver could
 * not be given whole are refused before any request, a failed request
 * comes back as its negative errno with errno set, and the operations that
 * must be alone on the card wait for another program's hold, give up busy
 * without sending, and nest inside the caller's own hold.
 */
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <vector>
#include "ruklib.h"
#include "card_fixture.h"
#include "lock_holder.h"

namespace {

constexpr const char *NODE = "/dev/tvruk0";

using call_fn = std::function<int(int fd)>;

struct refused_case {
	const char *what;
	call_fn call;
	int expected;  /* negative errno */
};

/* Bytes for the calls that are given an image; never sent in these cases. */
u8_t g_image[RUK_EEPROM_SIZE + 1];

ruk_iotest_t io_test(u32_t nr_ios, u32_t req_size, u8_t rw)
{
	ruk_iotest_t t{};
	t.nr_ios = nr_ios;
	t.req_size = req_size;
	t.rw = rw;
	return t;
}

/* The operations that keep the card to themselves, by the request each sends. */
struct alone_case {
	const char *request;
	call_fn call;
};

const std::vector<alone_case> &alone_cases()
{
	static const std::vector<alone_case> cases = {
		{"FW_RESET", [](int fd) { return ruk_fw_reset(fd); }},
		{"HARD_RESET", [](int fd) { return ruk_hard_reset(fd); }},
		{"SSD_FW_UPDATE", [](int fd) { return ruk_send_ssd_fw(fd, g_image, 64); }},
		{"EEPROM_UPDATE",
		 [](int fd) { return ruk_eeprom_write(fd, g_image, RUK_EEPROM_SIZE); }},
	};
	return cases;
}

}  // namespace

class RequestTest : public OpenCardTest {};

TEST_F(RequestTest, ArgumentsRefusedBeforeAnyRequest)
{
	char text[RUK_FW_VER_BUF_LEN + 1];
	const std::vector<refused_case> cases = {
		{"SSD image of no bytes", [](int fd) { return ruk_send_ssd_fw(fd, g_image, 0); },
		 -EINVAL},
		{"SSD image beyond a 32-bit size",
		 [](int fd) { return ruk_send_ssd_fw(fd, g_image, size_t{UINT32_MAX} + 1); }, -EFBIG},
		{"EEPROM write beyond the EEPROM",
		 [](int fd) { return ruk_eeprom_write(fd, g_image, RUK_EEPROM_SIZE + 1); }, -EFBIG},
		{"EEPROM write of no bytes", [](int fd) { return ruk_eeprom_write(fd, g_image, 0); },
		 -EINVAL},
		{"EEPROM read into less than the EEPROM",
		 [](int fd) { return ruk_eeprom_read(fd, g_image, RUK_EEPROM_SIZE - 1); }, -EINVAL},
		{"charger read of three bytes",
		 [](int fd) {
			 u16_t data = 0;
			 return ruk_chrgr_read(fd, 0x79, 3, &data);
		 },
		 -EINVAL},
		{"charger write of three bytes", [](int fd) { return ruk_chrgr_write(fd, 0x03, 3, 0); },
		 -EINVAL},
		{"ADC channel past the last",
		 [](int fd) {
			 u32_t mv = 0;
			 return ruk_read_scap_adc(fd, RUK_SCAP_ADC_CHANNELS, &mv);
		 },
		 -EINVAL},
		{"health measurement mode 2", [](int fd) { return ruk_start_scap_hchk(fd, 2); },
		 -EINVAL},
		{"DDR voltage selector 4", [](int fd) { return ruk_select_ddr_vol(fd, 4); }, -EINVAL},
		{"error number 0", [](int fd) { return ruk_inject_error(fd, 0); }, -EINVAL},
		{"error number past the last",
		 [](int fd) { return ruk_inject_error(fd, RUK_INJE_INV_DATA + 1); }, -EINVAL},
		{"DMA text without room for its terminator",
		 [&text](int fd) { return ruk_dma_dump_text(fd, text, RUK_DMA_DUMP_LEN / 2); },
		 -EINVAL},
		{"firmware version text without room for its terminator",
		 [&text](int fd) { return ruk_fw_version_text(fd, text, RUK_FW_VER_BUF_LEN); },
		 -EINVAL},
		{"IO test of no requests",
		 [](int fd) {
			 ruk_iotest_t t = io_test(0, 4096, 0);
			 return ruk_run_io_test(fd, &t);
		 },
		 -EINVAL},
		{"IO test of empty requests",
		 [](int fd) {
			 ruk_iotest_t t = io_test(1, 0, 0);
			 return ruk_run_io_test(fd, &t);
		 },
		 -EINVAL},
		{"IO test neither read nor write",
		 [](int fd) {
			 ruk_iotest_t t = io_test(1, 4096, 2);
			 return ruk_run_io_test(fd, &t);
		 },
		 -EINVAL},
		{"backup statistics without a record",
		 [](int fd) { return ruk_get_backup_stats(fd, nullptr); }, -EINVAL},
		{"error blocks without room",
		 [](int fd) { return ruk_get_err_blocks(fd, nullptr, 4); }, -EINVAL},
	};
	for (const refused_case &c : cases) {
		SCOPED_TRACE(c.what);
		errno = 0;
		EXPECT_EQ(c.call(fd_), c.expected);
		EXPECT_EQ(errno, -c.expected);
	}
	EXPECT_EQ(request_log(), "");
}

/* A failed request is its negative errno, with errno the same, ETIME included. */
TEST_F(RequestTest, DriverFailureIsTheNegativeErrno)
{
	struct fail_case {
		const char *request;
		call_fn call;
	};
	const std::vector<fail_case> cases = {
		{"CLEAR_ERROR", [](int fd) { return ruk_clear_error(fd); }},
		{"FW_RESET", [](int fd) { return ruk_fw_reset(fd); }},
		{"GET_STATUS",
		 [](int fd) {
			 u64_t word = 0;
			 return ruk_get_status_word(fd, &word);
		 }},
		{"REG_RW",
		 [](int fd) {
			 u32_t v = 0;
			 return ruk_reg_read(fd, 0x1a0, &v);
		 }},
		{"EEPROM_UPDATE",
		 [](int fd) { return ruk_eeprom_write(fd, g_image, RUK_EEPROM_SIZE); }},
	};
	for (const char *err_name : {"EIO", "ETIME"}) {
		const int err = std::string(err_name) == "EIO" ? EIO : ETIME;
		for (const fail_case &c : cases) {
			SCOPED_TRACE(std::string(c.request) + " " + err_name);
			sim_ok({"fail", c.request, err_name, "--times", "1"});
			errno = 0;
			EXPECT_EQ(c.call(fd_), -err);
			EXPECT_EQ(errno, err);
			EXPECT_EQ(c.call(fd_), 0) << "the fault was for one request only";
		}
	}
}

/* The list stops at the driver's terminator or at the caller's room. */
TEST_F(RequestTest, ErrorBlocksCountWhatFits)
{
	sim_ok({"set", "errblks[0].e_qword_off=0x100", "errblks[0].e_blk_size=8",
		"errblks[0].e_err_op=1", "errblks[1].e_qword_off=0x200", "errblks[1].e_blk_size=16",
		"errblks[1].e_err_op=2", "errblks[2].e_qword_off=0x300", "errblks[2].e_blk_size=4",
		"errblks[2].e_err_op=3"});
	err_block_t blocks[4] = {};
	ASSERT_EQ(ruk_get_err_blocks(fd_, blocks, 4), 3);
	EXPECT_EQ(blocks[1].e_qword_off, 0x200u);
	EXPECT_EQ(blocks[1].e_blk_size, 16u);
	EXPECT_EQ(blocks[2].e_err_op, 3u);
	EXPECT_EQ(blocks[3].e_qword_off, 0u) << "room past the list stays as it was";

	err_block_t two[2] = {};
	ASSERT_EQ(ruk_get_err_blocks(fd_, two, 2), 2);
	EXPECT_EQ(two[1].e_qword_off, 0x200u);
}

/*
 * While another program holds the card, each operation that must be alone
 * waits the whole bound, then gives -ETIME without sending its request;
 * once the card is free it goes through. The upper bound only catches a
 * wait that never ends.
 */
TEST_F(RequestTest, AloneOperationsWaitThenGiveUpBusyUnsent)
{
	lock_holder h;
	ASSERT_TRUE(h.start(NODE));
	for (const alone_case &c : alone_cases()) {
		SCOPED_TRACE(c.request);
		struct timespec start;
		clock_gettime(CLOCK_MONOTONIC, &start);
		errno = 0;
		EXPECT_EQ(c.call(fd_), -ETIME);
		EXPECT_EQ(errno, ETIME);
		long waited = ms_since(start);
		EXPECT_GE(waited, RUK_LOCK_WAIT_MS);
		EXPECT_LT(waited, 20L * RUK_LOCK_WAIT_MS);
	}
	EXPECT_EQ(request_log(), "");
	h.stop();

	for (const alone_case &c : alone_cases()) {
		SCOPED_TRACE(c.request);
		EXPECT_EQ(c.call(fd_), 0);
		EXPECT_NE(request_log().find(c.request), std::string::npos);
	}
}

/* Inside the caller's own hold they nest, and leave the hold as it was. */
TEST_F(RequestTest, AloneOperationsNestInTheCallersHold)
{
	ASSERT_EQ(ruk_lock_card(fd_), 0);
	for (const alone_case &c : alone_cases()) {
		SCOPED_TRACE(c.request);
		EXPECT_EQ(c.call(fd_), 0);
	}
	/* Still held: another program cannot have the card. */
	pid_t child = fork();
	if (child == 0) {
		int fd = open(NODE, O_RDWR);
		_exit(fd >= 0 && ruk_lock_card_within(fd, 0) != 0 && errno == ETIME ? 0 : 1);
	}
	int status = -1;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the hold was released";
	ruk_unlock_card(fd_);
}
