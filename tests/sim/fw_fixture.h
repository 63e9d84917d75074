/*
 * Fixture for the tests of the emulated firmware: a healthy card per test,
 * requests through the request pipeline with records in the test's own
 * memory, the state as saved, `ruksim set` for changes behind the
 * firmware's back, the request log and the event ring's unread entries.
 */
#ifndef FW_FIXTURE_H
#define FW_FIXTURE_H

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "card/card_create.h"
#include "driver/request.h"
#include "firmware/fw_ring.h"
#include "test_util.h"

class FwTest : public TempDirTest {
protected:
	void SetUp() override
	{
		TempDirTest::SetUp();
		card_ = path("card");
		std::string err;
		ASSERT_TRUE(card_create(card_, false, err)) << err;
	}

	int req(unsigned long code, unsigned long arg = 0, u32_t dev_count = 1, u32_t index = 0)
	{
		request_call call;
		call.dir = card_;
		call.code = code;
		call.arg = arg;
		call.dev_count = dev_count;
		call.dev_index = index;
		int rc = card_request(call);
		last_ = call;
		return rc;
	}
	template <typename T>
	int req(unsigned long code, T *rec)
	{
		return req(code, reinterpret_cast<unsigned long>(rec));
	}

	card_state load()
	{
		card_state card;
		std::string err;
		EXPECT_TRUE(card_load(card_, card, err)) << err;
		return card;
	}
	void set(const std::vector<std::string> &assignments)
	{
		std::vector<std::string> args{"set", card_};
		args.insert(args.end(), assignments.begin(), assignments.end());
		program_result r = run_ruksim(args);
		ASSERT_EQ(r.status, 0) << r.err;
	}
	std::string log() { return read_file(card_path(card_, card_log_file)); }
	// Unread events as (number, data) pairs, oldest first.
	std::vector<std::pair<u32_t, u32_t>> unread()
	{
		std::vector<ring_entry> entries;
		EXPECT_TRUE(ring_list(card_, load(), false, entries));
		std::vector<std::pair<u32_t, u32_t>> out;
		for (const ring_entry &e : entries)
			out.emplace_back(e.ev.e_num, e.ev.e_data);
		return out;
	}
	// The events logged since the ring held n unread entries.
	std::vector<std::pair<u32_t, u32_t>> unread_after(size_t n)
	{
		std::vector<std::pair<u32_t, u32_t>> all = unread();
		return {all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
	}

	std::string card_;
	request_call last_;  // as the last request left it
};

using event_list = std::vector<std::pair<u32_t, u32_t>>;

#endif
