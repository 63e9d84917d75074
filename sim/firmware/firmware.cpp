/*
 * The request table: every request code of ruk_ioctl.h with its handler,
 * the form its argument is logged in (arg_log.h), who serves it and one line
 * on what the emulated card does with it (printed by `ruksim help`). Codes are matched exactly,
 * size field included, as the driver does; anything else is ENOTTY.
 */
#include "firmware/firmware.h"

#include "chip/flash_bus.h"
#include "firmware/fw_util.h"

namespace {

// Ties each request code to its handler, argument form and server in one constant table, and each
// mmap window to the card file behind it in a second. The finders scan these arrays in order and
// return a pointer to a row, or null, so a caller takes the handler, the log form and the server
// from the same row. Codes and names must stay unique, since the first match wins. HARD_RESET is
// served by the driver while FW_RESET is served by the firmware: a silent firmware makes the
// latter time out, so only the former can reach the restart that clears fw.silent.
constexpr request_row requests[] = {
	{RUK_IOC_REG_RW, "REG_RW", fw_reg_rw, &arg_reg_io, served_by::driver,
	 "read (rw 0) or write (rw 1) the 32-bit register at reg_addr in regs.bin (a read of "
	 "0x904, DMA engine 0's status, has bit 31 set while dma.stall is 1); "
	 "EINVAL above 0xFFFFF or not 4-aligned"},
	{RUK_IOC_SET_FLASH_WINDOW, "SET_FLASH_WINDOW", fw_set_flash_window, &arg_hex,
	 served_by::driver,
	 "show the 64 KiB flash sector holding the offset in the card's flash window, one "
	 "window for every descriptor and process; EINVAL from 8 MiB on"},
	{RUK_IOC_BACKUP, "BACKUP", fw_backup, &arg_dec, served_by::firmware,
	 "record a completed backup (counters, backup statistics, events 40 and 41); EIO "
	 "without SSD"},
	{RUK_IOC_SSD_FORMAT, "SSD_FORMAT", fw_ssd_format, &arg_dec, served_by::firmware,
	 "count a format, SSD state becomes connected, event 35; EIO without SSD"},
	{RUK_IOC_FORCED_ECC_ON, "FORCED_ECC_ON", fw_forced_ecc_on, &arg_hex, served_by::firmware,
	 "forced ECC on with the byte given (0-255, else EINVAL), event 44"},
	{RUK_IOC_FORCED_ECC_OFF, "FORCED_ECC_OFF", fw_forced_ecc_off, &arg_dec, served_by::firmware,
	 "forced ECC off, event 45"},
	{RUK_IOC_RESTORE, "RESTORE", fw_restore, &arg_dec, served_by::firmware,
	 "count a restore, events 42 and 43; EIO without SSD"},
	{RUK_IOC_READ_SCAP_REG, "READ_SCAP_REG", fw_read_scap_reg, &arg_reg_io, served_by::firmware,
	 "reg_val = scap.adc[reg_addr] in mV; EINVAL for a channel above 7"},
	{RUK_IOC_AIO, "AIO", fw_aio, &arg_aiocb, served_by::dma,
	 "move io_size bytes between the iovecs and memory.bin at io_offset through the DMA "
	 "engine model: each request takes dma.latency_us + io_size at dma.bandwidth_mbs "
	 "(MB = 2^20 bytes), one after another; asynchronous requests get ids 0, 1, 2, ... "
	 "and their data moves when a later request sees them complete; a synchronous one "
	 "waits its turn (ETIMEDOUT while dma.stall is 1); EINVAL outside the usable DRAM"},
	{RUK_IOC_GET_COMPLETED_ID, "GET_COMPLETED_ID", fw_get_completed_id, &arg_word_dec,
	 served_by::dma,
	 "the highest completed asynchronous id (all ones before the first); none completes "
	 "while dma.stall is 1"},
	{RUK_IOC_GET_SCAP_VOL, "GET_SCAP_VOL", fw_get_scap_vol, &arg_scap_vol, served_by::firmware,
	 "info.r_sc_vol and info.r_sc_exp_vol"},
	{RUK_IOC_DMA_DUMP, "DMA_DUMP", fw_dma_dump, &arg_none, served_by::firmware,
	 "a few lines of DMA queue text, NUL-terminated, into the 8192-byte buffer"},
	{RUK_IOC_PING, "PING", fw_ping, &arg_dec, served_by::firmware, "answers 0"},
	{RUK_IOC_GET_FW_VER, "GET_FW_VER", fw_get_fw_ver, &arg_none, served_by::firmware,
	 "info.r_fw_ver, NUL-terminated, into the 4096-byte buffer"},
	{RUK_IOC_GET_BACKUP_STATS, "GET_BACKUP_STATS", fw_get_backup_stats, &arg_none,
	 served_by::firmware,
	 "the backup record"},
	{RUK_IOC_CLEAR_ERROR, "CLEAR_ERROR", fw_clear_error, &arg_dec, served_by::firmware,
	 "data valid again: validity errors, the data-invalid flag and the backup record "
	 "cleared; event 33"},
	{RUK_IOC_GET_STATUS, "GET_STATUS", fw_get_status, &arg_word_hex, served_by::firmware,
	 "64-bit word: the status bytes in bits 0-31, status.write_ready in bits 32-63"},
	{RUK_IOC_GET_EVENT_LOG, "GET_EVENT_LOG", fw_get_event_log, &arg_event_log,
	 served_by::firmware,
	 "the events record (ring entries are in nvsram.bin at e_nvsram_offset)"},
	{RUK_IOC_SET_EVENT_RD_PTR, "SET_EVENT_RD_PTR", fw_set_event_rd_ptr, &arg_dec,
	 served_by::firmware,
	 "events.e_rd_ptr = the value, info.r_events_unread follows; EINVAL unless below "
	 "e_max_events"},
	{RUK_IOC_DATA_VALIDITY, "DATA_VALIDITY", fw_data_validity, &arg_word_hex,
	 served_by::firmware,
	 "64-bit word: validity.data_valid in bits 32-63, backup_err 16-31, restore_err 0-15"},
	{RUK_IOC_GET_ERR_BLKS, "GET_ERR_BLKS", fw_get_err_blks, &arg_none, served_by::firmware,
	 "the errblks list and an all-zero entry; at most 512 entries in all"},
	{RUK_IOC_SSD_IDENTIFY, "SSD_IDENTIFY", fw_ssd_identify, &arg_none, served_by::firmware,
	 "512-byte IDENTIFY page: info.r_ssd_sn, info.r_ssd_fw_ver and ssd.model as blank-padded "
	 "text, high byte first; EIO without SSD"},
	{RUK_IOC_SSD_FW_UPDATE, "SSD_FW_UPDATE", fw_ssd_fw_update, &arg_file_info,
	 served_by::firmware,
	 "keep the bytes in ssd_fw.bin (the version shows after a reset), event 34; EINVAL "
	 "when empty, EFBIG over 64 MiB, EIO when the SSD does not work"},
	{RUK_IOC_EEPROM_READ, "EEPROM_READ", fw_eeprom_read, &arg_file_info, served_by::firmware,
	 "the 256 bytes of eeprom.bin; EINVAL for a buffer under 256 bytes"},
	{RUK_IOC_EEPROM_UPDATE, "EEPROM_UPDATE", fw_eeprom_update, &arg_file_info,
	 served_by::firmware,
	 "write the bytes at the start of eeprom.bin (the version shows after a reset); "
	 "EINVAL when empty or over 256"},
	{RUK_IOC_SSD_TRIM, "SSD_TRIM", fw_ssd_trim, &arg_dec, served_by::firmware,
	 "count a trim; EIO without SSD"},
	{RUK_IOC_GET_INFO, "GET_INFO", fw_get_info, &arg_none, served_by::firmware,
	 "the info record (272 bytes) at the start of the buffer"},
	{RUK_IOC_SCAP_HCHK_START, "SCAP_HCHK_START", fw_scap_hchk_start, &arg_dec,
	 served_by::firmware,
	 "type 0 offline or 1 online (else EINVAL): starts a health check (see Firmware below); "
	 "EBUSY while one runs, EIO without supercap"},
	{RUK_IOC_FW_RESET, "FW_RESET", fw_fw_reset, &arg_dec, served_by::firmware,
	 "restart the firmware, warm (see Firmware below)"},
	{RUK_IOC_IO_TEST, "IO_TEST", fw_io_test, &arg_iotest, served_by::firmware,
	 "write the pattern to (rw 1) or read (rw 0) nr_ios x req_size bytes of memory.bin"},
	{RUK_IOC_CHRGR_READ, "CHRGR_READ", fw_chrgr_read, &arg_chrgr_cmd, served_by::firmware,
	 "data = charger register cmd (1 or 2 bytes); EIO for a register the charger lacks"},
	{RUK_IOC_CHRGR_WRITE, "CHRGR_WRITE", fw_chrgr_write, &arg_chrgr_cmd, served_by::firmware,
	 "store data in register cmd; with 0 bytes, CLEAR_FAULTS (0x03) or a status register "
	 "clears the status registers; EIO for read-only or unknown registers"},
	{RUK_IOC_SET_SCAP_VOL, "SET_SCAP_VOL", fw_set_scap_vol, &arg_dec, served_by::firmware,
	 "info.r_sc_exp_vol and charger VOUT_COMMAND = the mV value (1-7999, else EINVAL)"},
	{RUK_IOC_DDR_VOL_SELECT, "DDR_VOL_SELECT", fw_ddr_vol_select, &arg_dec, served_by::firmware,
	 "control.ddr_vol = selector 0-3 (else EINVAL)"},
	{RUK_IOC_GET_DEV_COUNT, "GET_DEV_COUNT", fw_get_dev_count, &arg_u32_dec, served_by::driver,
	 "number of card nodes configured in RUKSIM_CARDS"},
	{RUK_IOC_WAIT_ALERTS, "WAIT_ALERTS", fw_wait_alerts, &arg_alert_info, served_by::firmware,
	 "alert.cause and this card's bit in the device map; returns at once"},
	{RUK_IOC_GET_ALERT, "GET_ALERT", fw_get_alert, &arg_u32_hex,
	 served_by::firmware, "alert.cause"},
	{RUK_IOC_CLEAR_ALERT, "CLEAR_ALERT", fw_clear_alert, &arg_hex, served_by::firmware,
	 "clear those bits of alert.cause"},
	{RUK_IOC_INJECT_ERROR, "INJECT_ERROR", fw_inject_error, &arg_dec, served_by::firmware,
	 "error n 1-7 (else EINVAL) recorded in control and alert.cause bit n, and applied: "
	 "1 supercap gone, 2 supercap low, 3 supercap degraded, 4 SSD gone, 5 SSD IO fails, "
	 "6 SSD end of life, 7 data invalid (status, flags, validity); events 51 and the failure"},
	{RUK_IOC_WAIT_COMPLETION, "WAIT_COMPLETION", fw_wait_completion, &arg_word_dec,
	 served_by::dma,
	 "sleeps until the id has completed, then 0; 0 at once for a completed id; EINVAL for "
	 "an id never submitted; with dma.stall 1, 0 at once without completing, as a "
	 "driver's wait that timed out"},
	{RUK_IOC_DRV_VERSION, "DRV_VERSION", fw_drv_version, &arg_drv_version, served_by::driver,
	 "the drv record"},
	{RUK_IOC_HARD_RESET, "HARD_RESET", fw_hard_reset, &arg_dec, served_by::driver,
	 "restart the firmware, cold, also a silent one (see Firmware below)"},
	{RUK_IOC_SET_ATTR, "SET_ATTR", fw_set_attr, &arg_attr_pair, served_by::firmware,
	 "attributes 0 (0 or 1), 128 (also moves info.r_sc_next_hchk, see Firmware below) and "
	 "129 (0-255, also info.r_temp_alert); else EINVAL"},
	{RUK_IOC_GET_ATTR, "GET_ATTR", fw_get_attr, &arg_attr_pair, served_by::firmware,
	 "attribute 0, 128 or 129; else EINVAL"},
	{RUK_IOC_GET_THERMAL_LOG, "GET_THERMAL_LOG", fw_get_thermal_log, &arg_thermal_log,
	 served_by::firmware,
	 "copy the thermal list (at most 4096 records), nr_records = their number"},
	{RUK_IOC_CLEAR_THERMAL_LOG, "CLEAR_THERMAL_LOG", fw_clear_thermal_log, &arg_dec,
	 served_by::firmware,
	 "drop that many records from the start of the thermal list"},
};

// A window is identified by its offset and length together, so no two rows may share both. The
// flash row points into card_bus_file at bus_window_off rather than into flash.bin, because what
// shows there depends on the sector SET_FLASH_WINDOW last selected; the other two rows expose
// their files from byte 0. The MMAP_ prefix keeps these names apart from the request names, which
// matters because the log and the fault rules use both kinds.
constexpr window_row windows[] = {
	{window_kind::regs, "MMAP_REGS", RUK_REG_WIN_OFF, RUK_REG_WIN_LEN, card_regs_file, 0,
	 "the register window: regs.bin, shared"},
	{window_kind::flash, "MMAP_FLASH", RUK_FLASH_WIN_OFF, RUK_FLASH_WIN_LEN, card_bus_file,
	 bus_window_off,
	 "the flash window: the selected 64 KiB of flash.bin as the card's one window shows "
	 "them (flash_bus.bin), read only"},
	{window_kind::nvsram, "MMAP_NVSRAM", RUK_NVSRAM_WIN_OFF, RUK_NVSRAM_WIN_LEN,
	 card_nvsram_file, 0, "the NVSRAM window: nvsram.bin, shared"},
};

}  // namespace

// The span covers a constexpr array with static storage, so it and pointers to its rows stay valid
// for the whole process, and reading them needs no lock, even from another object's static
// constructor or an exit handler.
std::span<const request_row> request_table()
{
	return requests;
}

// Compares the full unsigned long, with no masking. A code that passed through a signed int must
// be brought back to its unsigned 32-bit value first: on a 64-bit system 0x80000000 held in an int
// widens to 0xffffffff80000000 and matches no row whose code is 0x80000000.
const request_row *find_request(unsigned long code)
{
	// The loop binds by reference on purpose: the address returned must be that of the table's
	// row, while a copy would be gone once the function returns. The scan depends on no ordering,
	// so a new row may go anywhere in the table.
	for (const request_row &r : requests)
		if (r.code == code)
			return &r;
	// Null is the sole sign of an unknown code, so callers must test it before passing the row on,
	// for example to request_takes_integer, which takes a reference and reads row.arg at once.
	return nullptr;
}

// Matches the whole name, case included and without the RUK_IOC_ prefix: "PING" finds its row,
// while "ping", "PIN" and "RUK_IOC_PING" give null. Window names are not searched here; they need
// find_window_name.
const request_row *find_request_name(std::string_view name)
{
	// With a string_view on the left, == compares length and characters, not pointers, so the name
	// need not be NUL-terminated and may be a slice of a longer text.
	for (const request_row &r : requests)
		if (name == r.name)
			return &r;
	return nullptr;
}

// Gives the rows in table order, with the same lifetime as request_table's.
std::span<const window_row> window_table()
{
	return windows;
}

// Both values must equal the row's: a mapping of half a window, or one that starts a page into it,
// gets null instead of a partial view.
const window_row *find_window(unsigned long long offset, size_t length)
{
	// The row's 32-bit offset and length widen to the type of the arguments, so nothing is cut
	// off: an offset of 2^32 plus a window's own offset does not pass for that window.
	for (const window_row &w : windows)
		if (w.offset == offset && w.length == length)
			return &w;
	return nullptr;
}

// Follows the same exact comparison as find_request_name, here with the prefix as part of the
// name: "MMAP_REGS" is found, "REGS" is not.
const window_row *find_window_name(std::string_view name)
{
	for (const window_row &w : windows)
		if (name == w.name)
			return &w;
	return nullptr;
}
