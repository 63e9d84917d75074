/*
 * Requests that read records and texts out of the card: device information,
 * status and validity words, backup statistics, driver version, error
 * blocks, firmware version, DMA text, card count and ping. None changes the
 * state. Each writes no more than the smallest buffer a caller is known to
 * pass (4096 bytes for the error-block list of the diagnostic tool).
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/fw_util.h"

namespace {

// 4096 bytes of err_block_t, terminator included.
constexpr size_t err_blks_max = 4096 / sizeof(err_block_t);

int text_out(const request_ctx &c, const std::string &text)
{
	return copy_to_user(c.arg, text.c_str(), text.size() + 1);
}

}  // namespace

int fw_get_info(request_ctx &c)
{
	return arg_out(c, c.card.rec.info);
}

int fw_get_status(request_ctx &c)
{
	return arg_out(c, card_status_word(c.card));
}

int fw_get_backup_stats(request_ctx &c)
{
	return arg_out(c, c.card.rec.backup);
}

int fw_drv_version(request_ctx &c)
{
	return arg_out(c, c.card.rec.drv);
}

int fw_data_validity(request_ctx &c)
{
	return arg_out(c, card_validity_word(c.card));
}

int fw_get_err_blks(request_ctx &c)
{
	size_t n = std::min(c.card.err_blocks.size(), err_blks_max - 1);
	std::vector<err_block_t> out(c.card.err_blocks.begin(), c.card.err_blocks.begin() + n);
	out.push_back(err_block_t{});
	return copy_to_user(c.arg, out.data(), out.size() * sizeof(err_block_t));
}

int fw_get_fw_ver(request_ctx &c)
{
	const ruk_info_t &info = c.card.rec.info;
	return text_out(c, std::string(info.r_fw_ver, strnlen(info.r_fw_ver, sizeof info.r_fw_ver)));
}

int fw_dma_dump(request_ctx &c)
{
	const sim_aio &aio = c.card.rec.aio;
	char text[256];
	std::snprintf(text, sizeof text,
		      "DMA queue: submitted %llu, completed %lld\n"
		      "engine 0: idle\nengine 1: idle\nengine 2: idle",
		      static_cast<unsigned long long>(aio.next_id),
		      static_cast<long long>(aio.completed_id));
	return text_out(c, text);
}

int fw_get_dev_count(request_ctx &c)
{
	u32_t count = c.dev_count;
	return arg_out(c, count);
}

int fw_ping(request_ctx &)
{
	return 0;
}
