/*
 * The emulated firmware's part of `ruksim help`: what it does beyond
 * answering single requests, and the conventions by which it reads the
 * versions it reports from the card's memories. The lists that tables
 * hold (requests answered without the firmware, board data fields) are
 * taken from those tables.
 */
#include <string>

#include "base/str_cat.h"
#include "card/board_data.h"
#include "cli/cli.h"
#include "firmware/fw_run.h"

namespace {

// Builds the firmware section of the help from fixed paragraphs with table-made lists set between
// them. The names of requests served by the driver alone are collected from the request table at
// each call and placed in the paragraph on the silent firmware, the board field names at the end.
// The paragraphs themselves are literals: a change to an address, event number or default in the
// firmware has to be repeated here by hand.
std::string driver_only_names()
{
	std::string out;
	for (const request_row &r : request_table())
		if (r.by == served_by::driver)
			out += cat(out.empty() ? "" : ", ", r.name);
	return out;
}

// Apart from firmware_text because the paragraph on fw.silent, which holds a list made at run
// time, is printed between the two. Topics start in column 2 and their text in column 12;
// continuation lines carry 12 blanks to match.
constexpr const char *clock_text =
	"  clock     fw.clock=0 (new cards): info.r_uptime stands still, so reports are\n"
	"            the same at every run; fw.clock=1: each request first adds the host\n"
	"            seconds since the previous one. Work over time is measured in uptime\n"
	"            and looked at when the uptime has moved (fw.last_uptime), so\n"
	"            `set DIR info.r_uptime=...` moves it on as well.\n"
	"  resets    FW_RESET logs event 39 (data 0), HARD_RESET event 58 (info.r_sc_vol,\n"
	"            code 1: the host). The firmware then restarts at uptime 2, a running\n"
	"            health check ends, the boot loader starts entry 0 of the firmware\n"
	"            record (copy 0 at 0x300000 if valid, else copy 1 at 0x310000):\n"
	"            info.r_fw_ver = its fw_ver (no valid record or entry 0 free: the\n"
	"            version stays), the versions below are read, and event 46 is logged\n"
	"            (data 0 warm after FW_RESET, 1 cold after HARD_RESET).\n";

// Worked numbers for the rules below: with scap.hchk_secs at 60, 15 s of uptime show as 25 percent
// progress; an r_sc_cap at 85 percent of the design value gives r_sc_life 2; with e_wr_ptr at 4
// the next event lands at e_nvsram_offset + 60. The limit of 315360000 s is 3650 days. The two
// copies of the firmware record are 0x10000 apart, as are the two VPD records, so each starts a 64
// KiB sector of its own and `board` can rewrite one record without touching the other.
constexpr const char *firmware_text =
	"  versions  read at every restart: info.r_eeprom_ver = byte 4 of eeprom.bin\n"
	"            (after the tag RUKE); info.r_ddr_cfg_ver = the flash byte at\n"
	"            0x200000, where DDR configuration images load (boot loader images\n"
	"            load at 0); info.r_ssd_fw_ver = the first 8 bytes of ssd_fw.bin, NUL\n"
	"            padded (no file: unchanged). EEPROM_UPDATE, SSD_FW_UPDATE and new\n"
	"            flash contents show only after a reset.\n"
	"  health    SCAP_HCHK_START logs event 53 (r_sc_vol, r_sc_exp_vol) and sets flag\n"
	"            0x200; info.r_sc_calib_progress is the percentage of scap.hchk_secs\n"
	"            (60 on a new card; 0 ends the check at once) of uptime passed. At\n"
	"            the end: r_sc_cap = scap.hchk_cap, r_sc_life by r_sc_cap against\n"
	"            r_sc_design_cap (90 % or more 1, 80 % 2, 70 % 3, 60 % 4, less 5),\n"
	"            r_sc_nr_calib + 1, r_sc_next_hchk = uptime + attr schedule, progress\n"
	"            100, event 52 (hchk_cap, r_sc_vol). SET_ATTR of the schedule sets\n"
	"            r_sc_next_hchk = uptime + the period; 0 (none) for a period of 0 or\n"
	"            one ending past 315360000 s (a disabled schedule).\n"
	"  events    an event goes to e_nvsram_offset + 12 x (e_wr_ptr + 1, wrapping),\n"
	"            stamped with the uptime, severity 0; in a full ring the oldest\n"
	"            unread entry gives way (e_rd_ptr moves on); a ring with a pointer at\n"
	"            or past e_max_events takes none. info.r_events_unread follows the\n"
	"            pointers at every request and `set`. Logged besides the above:\n"
	"            CLEAR_ERROR 33, SSD_FW_UPDATE 34 (bytes), SSD_FORMAT 35, BACKUP 40\n"
	"            and 41 (r_sc_vol, DRAM offset reached), RESTORE 42 and 43,\n"
	"            FORCED_ECC_ON 44 (byte), FORCED_ECC_OFF 45, INJECT_ERROR 51 (n) and\n"
	"            the failure injected: 7, 8 (mV), 9, 3, 5, 6, 13.\n"
	"  firmware  a new card's record (both copies): entry 0 RUK-FW 2.4.1 in slot 0\n"
	"            (0x220000), entry 1 RUK-FW 2.3.0 in slot 1 (0x260000), boot loader\n"
	"            RUK-BOOT 1.6.2, package RUK-PKG 2.4.1; boot loader bytes at 0, DDR\n"
	"            configuration version 7 at 0x200000. --blank leaves flash erased.\n"
	"  board     a new card holds a version-2 VPD record at 0x6C0000 (board 3.2, pn\n"
	"            KQ3TE51730FH-PM2v03, ec 03, sn RK2411000123), the matching version-1\n"
	"            record at 0x6D0000 and the serial number at 0x6F0000 (0xFF padded).\n"
	"            `board` writes over the sector of an area, starting from these\n"
	"            values, with right checksums unless checksum= is given.\n";

}  // namespace

std::string firmware_help()
{
	// The pieces bring their own line ends: firmware_text closes with one, so the v2 line starts
	// at once, while the v1 line needs a newline in front because the field names come without.
	return cat("\nFirmware:\n", clock_text,
		   "  silent    fw.silent=1: requests fail with ETIME, the windows still work;\n"
		   "            a hard reset, or fw.silent=0, ends it. The driver answers alone:\n"
		   "            ", driver_only_names(), ".\n",
		   firmware_text,
		   "            v2 fields: ", board_v2_field_names(),
		   "\n            v1 fields: ", board_v1_field_names(), "\n");
}
