/*
 * Backup and restore of the card's DRAM, the latched error, the data state
 * words, the failed-block list and the driver's kernel IO test.
 */
#include <errno.h>
#include <string.h>
#include <memory>
#include "ruk_drv.h"
#include "ruklib.h"

using namespace ruk_internal;

/* What the driver may write for an error-block list: its whole buffer. */
static constexpr size_t ERR_BLKS_DRIVER_LEN = 8192;

int ruk_backup(int fd)
{
	return request_val(fd, RUK_IOC_BACKUP, 0);
}

int ruk_restore(int fd)
{
	return request_val(fd, RUK_IOC_RESTORE, 0);
}

int ruk_clear_error(int fd)
{
	return request_val(fd, RUK_IOC_CLEAR_ERROR, 0);
}

int ruk_get_backup_stats(int fd, backup_stats_t *stats)
{
	if (!stats)
		return fail_with(EINVAL);
	memset(stats, 0, sizeof(*stats));
	return request(fd, RUK_IOC_GET_BACKUP_STATS, stats);
}

int ruk_get_status_word(int fd, u64_t *word)
{
	if (!word)
		return fail_with(EINVAL);
	*word = 0;
	return request(fd, RUK_IOC_GET_STATUS, word);
}

int ruk_get_data_validity(int fd, u64_t *word)
{
	if (!word)
		return fail_with(EINVAL);
	*word = 0;
	return request(fd, RUK_IOC_DATA_VALIDITY, word);
}

/*
 * The driver is told no length, so it writes into a buffer of its own
 * size here and the caller gets what fits.
 */
int ruk_get_err_blocks(int fd, err_block_t *blocks, u32_t max_blocks)
{
	if (!blocks && max_blocks != 0)
		return fail_with(EINVAL);
	std::unique_ptr<err_block_t[]> all(new (std::nothrow)
						   err_block_t[ERR_BLKS_DRIVER_LEN / sizeof(err_block_t)]());
	if (!all)
		return fail_with(ENOMEM);
	int ret = request(fd, RUK_IOC_GET_ERR_BLKS, all.get());
	if (ret != 0)
		return ret;
	const u32_t room = ERR_BLKS_DRIVER_LEN / sizeof(err_block_t);
	u32_t n = 0;
	for (; n < room && n < max_blocks; n++) {
		if (all[n].e_qword_off == 0 && all[n].e_blk_size == 0)
			break;
		blocks[n] = all[n];
	}
	return static_cast<int>(n);
}

int ruk_run_io_test(int fd, const ruk_iotest_t *test)
{
	if (!test || test->nr_ios == 0 || test->req_size == 0 || test->rw > 1)
		return fail_with(EINVAL);
	ruk_iotest_t t = *test;
	return request(fd, RUK_IOC_IO_TEST, &t);
}
