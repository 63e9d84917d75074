/*
 * The flash of a healthy card (see card_flash.h). Code areas hold
 * pseudo-random bytes from a fixed seed, so they look like code to anything
 * that dumps them and are the same on every card made. The firmware record
 * names the running firmware, RUK-FW 2.4.1, as entry 0 in slot 0 and the
 * one before it as entry 1 in slot 1, so the next firmware update goes to
 * slot 2; its versions of boot loader and package are the ones installed.
 * The DDR configuration's first byte is its version (card_layout.h), 7 as
 * info.r_ddr_cfg_ver says.
 */
#include "card/card_flash.h"

#include <algorithm>
#include <cstring>

#include "card/board_data.h"
#include "card/card_layout.h"

namespace {

struct firmware_image {
	u32_t slot;
	const char *version;
	u32_t size;
	u32_t seed;
};

constexpr firmware_image running_fw = {FW_SLOT0_OFF, "RUK-FW 2.4.1", 0x2E400, 0x2401};
constexpr firmware_image previous_fw = {FW_SLOT1_OFF, "RUK-FW 2.3.0", 0x2D800, 0x2300};
constexpr u32_t fw_load_addr = 0x80100000;  // where the card's CPU runs it from
constexpr const char *bootloader_ver = "RUK-BOOT 1.6.2";
constexpr const char *package_ver = "RUK-PKG 2.4.1";
constexpr u32_t bootloader_size = 0xC000;
constexpr u32_t ddr_cfg_size = 0x800;
constexpr u8_t ddr_cfg_ver = 7;

// xorshift32: cheap, fixed, and free of long runs of one byte.
void fill_code(std::string &flash, u32_t offset, u32_t size, u32_t seed)
{
	u32_t x = seed | 1;
	for (u32_t i = 0; i < size; i++) {
		x ^= x << 13;
		x ^= x >> 17;
		x ^= x << 5;
		flash[offset + i] = static_cast<char>(x);
	}
}

// The image checksum an entry carries: the 32-bit sum of its payload bytes.
u32_t payload_sum(const std::string &flash, u32_t offset, u32_t size)
{
	u32_t sum = 0;
	for (u32_t i = 0; i < size; i++)
		sum += static_cast<u8_t>(flash[offset + i]);
	return sum;
}

// Version texts are NUL padded to their field.
void put_version(char *field, size_t size, const char *text)
{
	std::memset(field, 0, size);
	std::memcpy(field, text, std::min(size, std::strlen(text)));
}

FW_ENT firmware_entry(std::string &flash, const firmware_image &img)
{
	fill_code(flash, img.slot, img.size, img.seed);
	FW_ENT e;
	std::memset(&e, 0, sizeof e);
	e.fw_addr = img.slot;
	e.fw_ctrl_sta = 1;
	e.fw_size = img.size;
	e.fw_load_addr = fw_load_addr;
	put_version(e.fw_ver, sizeof e.fw_ver, img.version);
	e.fw_chksum = payload_sum(flash, img.slot, img.size);
	return e;
}

template <typename T>
void put(std::string &flash, u32_t offset, const T &rec)
{
	std::memcpy(flash.data() + offset, &rec, sizeof rec);
}

}  // namespace

std::string card_flash_image(bool blank, std::string_view sn)
{
	std::string flash(card_flash_size, '\xff');  // erased NOR reads all ones
	if (blank)
		return flash;
	fill_code(flash, card_bootloader_off, bootloader_size, 0xB007);
	fill_code(flash, card_ddr_cfg_off, ddr_cfg_size, 0xDD7);
	flash[card_ddr_cfg_off] = static_cast<char>(ddr_cfg_ver);

	FW_REC rec;
	std::memset(&rec, 0, sizeof rec);
	rec.rec_start_flag = FW_REC_START_FLAG;
	rec.rec_fw_ent[0] = firmware_entry(flash, running_fw);
	rec.rec_fw_ent[1] = firmware_entry(flash, previous_fw);
	rec.rec_end_flag = FW_REC_END_FLAG;
	put_version(rec.rec_uboot_ver, sizeof rec.rec_uboot_ver, bootloader_ver);
	put_version(rec.rec_pkg_ver, sizeof rec.rec_pkg_ver, package_ver);
	put(flash, FW_REC_COPY0_OFF, rec);
	put(flash, FW_REC_COPY1_OFF, rec);

	put(flash, RUK_VPD_V2_FLASH_OFF, board_default_v2(sn));
	put(flash, RUK_VPD_V1_FLASH_OFF, board_default_v1(sn));
	std::string serial = board_default_serial(sn);
	flash.replace(RUK_SERIAL_FLASH_OFF, serial.size(), serial);
	return flash;
}
