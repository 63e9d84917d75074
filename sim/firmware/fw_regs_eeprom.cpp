/*
 * Register and EEPROM requests. Registers are the 32-bit little-endian
 * words of regs.bin, the same file the register window maps, so a value
 * written through one path is seen through the other. The EEPROM is the
 * 256 bytes of eeprom.bin.
 */
#include "base/file_util.h"
#include "firmware/fw_util.h"

namespace {

// Status register of DMA engine 0 (engine base 0x0).
constexpr u32_t dma_status_reg = 0x904;

}  // namespace

int fw_reg_rw(request_ctx &c)
{
	reg_io_t r;
	if (int rc = arg_in(c, r))
		return rc;
	if (r.reg_addr > RUK_REG_MAX_ADDR || r.reg_addr % 4 != 0 || r.rw > 1)
		return -EINVAL;
	std::string path = card_path(c.dir, card_regs_file);
	bool ok = r.rw == 0 ? read_file_at(path, &r.reg_val, sizeof r.reg_val, r.reg_addr)
			    : write_file_at(path, &r.reg_val, sizeof r.reg_val, r.reg_addr);
	if (!ok)
		return -EIO;
	// Engine 0's status register: bit 31 reports it stuck while stalled.
	if (r.rw == 0 && r.reg_addr == dma_status_reg && c.card.rec.dma.stall)
		r.reg_val |= 0x80000000u;
	return arg_out(c, r);
}

int fw_eeprom_read(request_ctx &c)
{
	file_info_t f;
	if (int rc = arg_in(c, f))
		return rc;
	if (f.file_size < card_eeprom_size)
		return -EINVAL;
	u8_t bytes[card_eeprom_size];
	if (!read_file_at(card_path(c.dir, card_eeprom_file), bytes, sizeof bytes, 0))
		return -EIO;
	return copy_to_user(reinterpret_cast<unsigned long>(f.file_buf), bytes, sizeof bytes);
}

int fw_eeprom_update(request_ctx &c)
{
	file_info_t f;
	if (int rc = arg_in(c, f))
		return rc;
	if (f.file_size == 0 || f.file_size > card_eeprom_size)
		return -EINVAL;
	u8_t bytes[card_eeprom_size];
	if (int rc = copy_from_user(bytes, reinterpret_cast<unsigned long>(f.file_buf), f.file_size))
		return rc;
	if (!write_file_at(card_path(c.dir, card_eeprom_file), bytes, f.file_size, 0))
		return -EIO;
	c.card.rec.counters.eeprom_update++;
	c.dirty = true;
	return 0;
}
