/*
 * ruk_get_reset_pending: whether firmware an update wrote waits for the
 * reset that starts it, read from the firmware record against the version
 * the card runs, on the card states an operator meets: a new card, after
 * a firmware update and before its reset, after the reset, a record with
 * no valid copy, a silent firmware, and a card another program keeps.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "card_fixture.h"
#include "lock_holder.h"
#include "ruk_fw_record.h"
#include "ruklib.h"

using ruk_internal::read_fw_rec;

namespace {

class ResetPending : public OpenCardTest {
public:
	/* Writes RUK-FW 2.5.0 into the card's free slot, as an update does. */
	static void update_firmware(int fd, const std::string &dir)
	{
		std::string data = dir + "/fw.bin", image = dir + "/fw.img";
		std::ofstream(data, std::ios::binary) << "firmware payload";
		ASSERT_EQ(run_program(RUKPKG_BIN, {"image", image, "--type", "firmware", "--ver",
						  "RUK-FW 2.5.0", data})
				  .status,
			  0);
		ASSERT_EQ(ruk_update_firmware(fd, const_cast<char *>(image.c_str()), 0), 0);
	}

	/* Both record copies left without their start flag, as an erase cut short leaves them. */
	void invalidate_record()
	{
		for (u32_t off : {FW_REC_COPY0_OFF, FW_REC_COPY1_OFF}) {
			FW_REC rec;
			ASSERT_EQ(read_fw_rec(fd_, &rec, off), 0);
			rec.rec_start_flag = 0;
			std::string file = dir_ + "/rec.bin";
			std::ofstream(file, std::ios::binary)
				.write(reinterpret_cast<const char *>(&rec), sizeof(rec));
			char at[16];
			snprintf(at, sizeof(at), "0x%x", off);
			sim_ok({"flash", "write", at, file});
		}
	}
};

void updated(ResetPending *, int fd, const std::string &dir)
{
	ResetPending::update_firmware(fd, dir);
}

struct pending_case {
	const char *name;
	void (*setup)(ResetPending *t, int fd, const std::string &dir);
	const char *running;  /* given to the call; nullptr: the card is asked */
	int result;
	const char *waiting;
};

}  // namespace

TEST_F(ResetPending, OnEachCardState)
{
	const pending_case cases[] = {
		{"a new card", [](ResetPending *, int, const std::string &) {}, nullptr, 0, ""},
		{"after a firmware update, before the reset", updated, nullptr, 1,
		 "RUK-FW 2.5.0"},
		/* The version the caller read moments ago counts, not a new request. */
		{"after the update, told the running version", updated,
		 "RUK-FW 2.4.1", 1, "RUK-FW 2.5.0"},
		{"after the update, told the new firmware runs", updated,
		 "RUK-FW 2.5.0", 0, ""},
		{"after the update and the reset",
		 [](ResetPending *, int fd, const std::string &dir) {
			 updated(nullptr, fd, dir);
			 ASSERT_EQ(ruk_fw_reset(fd), 0);
		 },
		 nullptr, 0, ""},
		{"after the update, no record copy valid",
		 [](ResetPending *t, int fd, const std::string &dir) {
			 updated(nullptr, fd, dir);
			 t->invalidate_record();
		 },
		 nullptr, 0, ""},
	};
	int n = 0;
	for (const pending_case &c : cases) {
		SCOPED_TRACE(c.name);
		close(fd_);
		card_ = make_card("case" + std::to_string(n++));
		show_cards({{node0, card_}});
		fd_ = open_card();
		c.setup(this, fd_, dir_);
		char waiting[FW_VER_LEN + 1];
		memset(waiting, 'x', sizeof(waiting));
		EXPECT_EQ(ruk_get_reset_pending(fd_, c.running, waiting), c.result);
		EXPECT_STREQ(waiting, c.waiting);
	}
}

/*
 * A firmware that does not answer cannot say what it runs: asked, the
 * call fails with the request's error; told, the record still answers
 * through the flash window.
 */
TEST_F(ResetPending, SilentFirmware)
{
	update_firmware(fd_, dir_);
	sim_ok({"set", "fw.silent=1"});
	char waiting[FW_VER_LEN + 1] = "x";
	EXPECT_EQ(ruk_get_reset_pending(fd_, nullptr, waiting), -ETIME);
	EXPECT_EQ(errno, ETIME);
	EXPECT_STREQ(waiting, "");
	EXPECT_EQ(ruk_get_reset_pending(fd_, "RUK-FW 2.4.1", waiting), 1);
	EXPECT_STREQ(waiting, "RUK-FW 2.5.0");
}

/* Another program keeps the card: busy (-ETIME) after the lock's wait, nothing waiting told. */
TEST_F(ResetPending, BusyCard)
{
	update_firmware(fd_, dir_);
	lock_holder other;
	ASSERT_TRUE(other.start(node0));
	char waiting[FW_VER_LEN + 1] = "x";
	struct timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	EXPECT_EQ(ruk_get_reset_pending(fd_, "RUK-FW 2.4.1", waiting), -ETIME);
	EXPECT_EQ(errno, ETIME);
	EXPECT_GE(ms_since(start), RUK_LOCK_WAIT_MS);
	EXPECT_STREQ(waiting, "");
	other.stop();
	EXPECT_EQ(ruk_get_reset_pending(fd_, "RUK-FW 2.4.1", waiting), 1);
}
