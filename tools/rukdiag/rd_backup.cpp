/*
 * rukdiag's backup and data-state commands, which decode the driver's record
 * or status word on the spot: g (statistics of the last backup), l (error
 * blocks), q (data validity), w (readiness for writes); and k, which has
 * the driver run a kernel IO test on the card's memory.
 */
#include <stdio.h>
#include <string.h>
#include "card_status.h"
#include "rd_common.h"
#include "ruk_numarg.h"
#include "rukdiag.h"
#include "common/size_arg.h"

/* Error-block list buffer of this tool: 512 entries. */
static constexpr u32_t ERRBLK_BUF_LEN = 4096;
static constexpr u32_t ERRBLK_MAX = ERRBLK_BUF_LEN / sizeof(err_block_t);

/* Quarters of a backup in the statistics record. */
static constexpr u32_t BACKUP_QUARTERS = 4;

int get_backup_stats(int fd)
{
	backup_stats_t st;
	memset(&st, 0, sizeof(st));
	int ret = ruk_ioctl(fd, RUK_IOC_GET_BACKUP_STATS, &st);
	if (ret != 0)
		return driver_error(ret);

	printf("Backup status\t\t: %s\n", st.b_completed ? "Completed" : "INCOMPLETE");
	printf("IO Error count\t\t: %u\n", st.b_err_count);
	/* b_ddr_offset counts 8-byte units; shown in whole MiB. */
	printf("DDR Offset\t\t: %llu MB\n",
	       static_cast<unsigned long long>((u64_t{st.b_ddr_offset} * 8) >> 20));
	for (u32_t i = 0; i < BACKUP_QUARTERS; i++)
		printf("Progress %u%%\t\t: %u s\tMin IO Time: %u us\tMax IO Time: %u us\n", 25 * i,
		       st.b_start_time[i], st.b_min_time[i], st.b_max_time[i]);
	printf("SSD WC Flush time\t: %u s\n", st.b_ssd_flush_time);
	printf("Backup end time\t\t: %u s\n", st.b_end_time);
	printf("Supercap Alive time\t: %u s\n", st.b_alive_time);
	printf("Supercap start vol\t: %u mV\n", st.b_start_scap_vol);
	printf("Supercap end vol\t: %u mV\n", st.b_end_scap_vol);
	printf("Single Bit ECC count\t: %u\n", st.b_sbe_cnt);
	printf("Double Bit ECC count\t: %u\n", st.b_dbe_cnt);
	return 0;
}

/* The list ends at the first all-zero entry or at the end of the buffer. */
int get_err_blks(int fd)
{
	heap_buf buf = alloc_zeroed(ERRBLK_BUF_LEN);
	if (!buf)
		return -1;
	int ret = ruk_ioctl(fd, RUK_IOC_GET_ERR_BLKS, buf.get());
	if (ret != 0)
		return driver_error(ret);

	const err_block_t *blocks = reinterpret_cast<const err_block_t *>(buf.get());
	u32_t i = 0;
	for (; i < ERRBLK_MAX; i++) {
		const err_block_t &b = blocks[i];
		if (b.e_qword_off == 0 && b.e_blk_size == 0)
			break;
		printf("[%u] offset: 0x%010llx size: 0x%08x, op: %u\n", i,
		       static_cast<unsigned long long>(u64_t{b.e_qword_off} * 8),
		       static_cast<u32_t>(b.e_blk_size), static_cast<u32_t>(b.e_err_op));
	}
	printf("Device recorded %u errors\n", i);
	return 0;
}

/*
 * Validity word: bits 32-63 non-zero when the data is valid; otherwise a
 * restore error code in bits 0-15, or else a backup error code in 16-31.
 */
int query_data_validity(int fd)
{
	u64_t word = 0;
	int ret = ruk_ioctl(fd, RUK_IOC_DATA_VALIDITY, &word);
	if (ret != 0)
		return driver_error(ret);
	if ((word >> 32) != 0) {
		printf("Data is valid... No backup/restore errors\n");
		return 0;
	}
	u32_t restore_err = static_cast<u32_t>(word & 0xFFFF);
	u32_t backup_err = static_cast<u32_t>((word >> 16) & 0xFFFF);
	printf("Data is corrupt... ");
	if (restore_err != 0)
		printf("Restore error! (%04x)\n", restore_err);
	else
		printf("Backup error (%04x)\n", backup_err);
	return -1;
}

/* 0 ready, 1 not yet ready, -1 the card cannot keep data (see write_readiness). */
int query_write_readiness(int fd)
{
	u64_t word = 0;
	int ret = ruk_ioctl(fd, RUK_IOC_GET_STATUS, &word);
	if (ret != 0)
		return driver_error(ret);

	if (status_write_ready(word))
		printf("NVRAM ready for write commands\n");
	else
		printf("NVRAM not ready for write commands\n");
	ruk_status_t s = status_from_word(word);
	printf("Supercap status\t\t: %s[%u]\n", scap_status_text(s.r_scap_stat), s.r_scap_stat);
	printf("Supercap charge\t\t: %u%%\n", s.r_scap_charge);
	printf("SSD Status\t\t: %s\n", ssd_status_text(s.r_ssd_stat));
	printf("Memory Test Status\t: %s\n", post_status_text(s.r_post_res));
	return write_readiness(word);
}

/*
 * k <r|w> <nr of ios> <request size> <hex byte>: the driver runs nr_ios
 * requests of the size from offset 0 and returns when they are done.
 */
int ruk_io_test(int fd, int argc, char **argv)
{
	if (argc < 6) {
		print_usage();
		return -1;
	}
	ruk_iotest_t t;
	memset(&t, 0, sizeof(t));
	switch (argv[2][0]) {
	case 'r':
	case 'R':
		t.rw = 0;
		break;
	case 'w':
	case 'W':
		t.rw = 1;
		break;
	default:
		printf("Invalid op type %s\n", argv[2]);
		return -1;
	}
	if (!num_whole32(argv[3], NUM_DEC, UINT32_MAX, &t.nr_ios) || t.nr_ios == 0) {
		printf("Invalid number of IO requests %s\n", argv[3]);
		return -1;
	}
	u64_t size = 0;
	if (!get_bytes(argv[4], UINT32_MAX, &size) || size == 0) {
		printf("Invalid IO Size %s\n", argv[4]);
		return -1;
	}
	t.req_size = static_cast<u32_t>(size);
	/* As with e, the low 8 bits of a hexadecimal word are the pattern byte. */
	u32_t pattern = 0;
	if (!num_whole32(argv[5], NUM_HEX, UINT32_MAX, &pattern)) {
		printf("Invalid pattern byte %s\n", argv[5]);
		return -1;
	}
	t.pattern = static_cast<u8_t>(pattern);
	t.offset = 0;

	int ret = ruk_ioctl(fd, RUK_IOC_IO_TEST, &t);
	if (ret == 0) {
		printf("IO test completed\n");
	} else {
		printf("IO test failed\n");
		perror("io test:");
	}
	return shown_result(ret);
}
