/*
 * The error-block report: the DRAM blocks that failed during the last
 * backup or restore, as the driver lists them, and their number. The list
 * ends at the first all-zero entry or at the end of the buffer, whichever
 * comes first.
 */
#include <stdlib.h>
#include <memory>
#include "ruklib.h"
#include "ruk_report_text.h"

using namespace ruk_internal;

/* Indexed by e_err_op; 0 is no type at all. */
static constexpr const char *g_error_type[] = {
	"", "DMA Error", "SSD Write Error", "SSD Read Error",
};

static constexpr u32_t ERRBLK_MAX = RUK_ERRBLK_BUF_LEN / sizeof(err_block_t);

int ruk_print_bad_blks(int fd, char *buffer, u32_t length)
{
	std::unique_ptr<err_block_t, decltype(&free)> blocks(
		static_cast<err_block_t *>(calloc(1, RUK_ERRBLK_BUF_LEN)), &free);
	if (!blocks)
		return -1;
	if (ruk_ioctl(fd, RUK_IOC_GET_ERR_BLKS, blocks.get()) != 0)
		return -1;

	report_buf r{buffer, length, 0};
	u32_t i = 0;
	for (; i < ERRBLK_MAX; i++) {
		const err_block_t &b = blocks.get()[i];
		if (b.e_qword_off == 0 && b.e_blk_size == 0)
			break;
		report_add(&r, "[%u] offset: 0x%010llx size: 0x%08x, op: %s\n", i,
			   static_cast<unsigned long long>(u64_t{b.e_qword_off} * 8),
			   static_cast<u32_t>(b.e_blk_size), text_at(g_error_type, b.e_err_op));
	}
	report_add(&r, "Device recorded %u errors\n", i);
	return 0;
}
