/*
 * The card's board data in flash, as the factory leaves it: the version-2
 * VPD record (ruk_vpd_t), the older version-1 record (pelmora_vpd_t) and the
 * serial-number area, each at the start of a 64 KiB sector of its own. A
 * healthy card carries a consistent set for board revision 3.2; `ruksim
 * board` writes records from field values on top of that set, with correct
 * checksums unless a checksum is given.
 */
#ifndef RUKSIM_BOARD_DATA_H
#define RUKSIM_BOARD_DATA_H

#include <span>
#include <string>
#include <string_view>

#include "card/card_state.h"

struct board_area {
	const char *name;  // v2, v1, serial
	u32_t offset;      // in flash, sector aligned
	u32_t length;      // bytes of the record or area
};

std::span<const board_area> board_areas();
const board_area *find_board_area(std::string_view name);

// The serial number of a card made without one of its own.
inline constexpr const char *board_default_sn = "RK2411000123";

// Whether TEXT can be a card's serial number: 1 to RUK_SERIAL_AREA_LEN
// printable ASCII characters, as many as the narrowest place that keeps it
// (the serial-number area, the version-1 record) holds. False with a
// message otherwise.
bool board_serial_valid(std::string_view text, std::string &err);

// The records and serial area of a healthy card with serial number SN,
// checksums included.
ruk_vpd_t board_default_v2(std::string_view sn = board_default_sn);
pelmora_vpd_t board_default_v1(std::string_view sn = board_default_sn);
std::string board_default_serial(std::string_view sn = board_default_sn);

// The checksums the records carry when they are right: version 2, 256 less
// the byte sum of bytes 0-1019 (1 to 256); version 1, the byte that makes
// bytes 15-149 add up to 0 modulo 256.
u32_t board_v2_checksum(const ruk_vpd_t &v);
u8_t board_v1_checksum(const pelmora_vpd_t &v);

// Applies FIELD=VALUE to a record. Sets checksum_given for the checksum
// field. False with a message for an unknown field or a bad value.
bool board_set_v2(ruk_vpd_t &v, std::string_view assignment, bool &checksum_given,
		  std::string &err);
bool board_set_v1(pelmora_vpd_t &v, std::string_view assignment, bool &checksum_given,
		  std::string &err);
// The field names each record takes, for the help text.
std::string board_v2_field_names();
std::string board_v1_field_names();

// The serial-number area holding TEXT (\xHH escapes allowed, at most 18
// bytes), the rest erased (0xFF). False with a message otherwise.
bool board_serial_area(std::string_view text, std::string &area, std::string &err);

#endif
