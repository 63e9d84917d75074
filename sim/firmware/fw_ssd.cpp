/*
 * The backup SSD: IDENTIFY data, firmware update, format, trim, and the
 * backup and restore of the DRAM. The DRAM (memory.bin) is already
 * persistent in the emulator, so backup and restore are recorded rather
 * than copied, with their start and end events. The SSD state in the status
 * record decides whether the SSD can be reached: a missing or unresponsive
 * SSD fails with EIO. A new SSD firmware reports its version once the card
 * has restarted (fw_boot.cpp).
 */
#include <cstring>
#include <vector>

#include "base/file_util.h"
#include "firmware/fw_util.h"

namespace {

// Largest SSD firmware image the card accepts.
constexpr u32_t max_ssd_fw_size = 64u << 20;

bool ssd_present(const card_state &card)
{
	u8_t s = card.rec.status.r_ssd_stat;
	return s != SSD_NOT_CONNECTED && s != SSD_NON_RESPONSIVE;
}

bool ssd_works(const card_state &card)
{
	return ssd_present(card) && card.rec.status.r_ssd_stat != SSD_IO_FAILS;
}

// ATA text: two characters per word, the first in the high byte, padded
// with blanks. The state's fields may end in NULs (set shorter); those become
// blanks, NULs inside the text stay.
void put_ata_text(u16_t *words, const char *text, size_t chars)
{
	size_t len = chars;
	while (len > 0 && text[len - 1] == '\0')
		len--;
	auto at = [&](size_t i) -> u8_t { return i < len ? static_cast<u8_t>(text[i]) : ' '; };
	for (size_t i = 0; i < chars; i += 2)
		words[i / 2] = static_cast<u16_t>(at(i) << 8 | at(i + 1));
}

// IDENTIFY DEVICE word numbers (ATA command set).
enum : size_t {
	ID_CONFIG = 0,
	ID_SERIAL = 10,
	ID_FW_REV = 23,
	ID_MODEL = 27,
	ID_MAX_MULTIPLE = 47,
	ID_CAPABILITIES = 49,
	ID_LBA28 = 60,
	ID_QUEUE_DEPTH = 75,
	ID_MAJOR_VERSION = 80,
	ID_FEATURES = 83,
	ID_LBA48 = 100,
	ID_ROTATION = 217,
	ID_INTEGRITY = 255,
};

void build_identify(const card_state &card, ata_identify_data_t &id)
{
	std::memset(&id, 0, sizeof id);
	u16_t *w = id.words;
	const ruk_info_t &info = card.rec.info;
	u64_t sectors = u64_t{card.rec.ssd.capacity_gb} * 1000000000 / 512;
	w[ID_CONFIG] = 0x0040;           // fixed device
	put_ata_text(w + ID_SERIAL, info.r_ssd_sn, sizeof info.r_ssd_sn);
	put_ata_text(w + ID_FW_REV, info.r_ssd_fw_ver, sizeof info.r_ssd_fw_ver);
	put_ata_text(w + ID_MODEL, card.rec.ssd.model, sizeof card.rec.ssd.model);
	w[ID_MAX_MULTIPLE] = 0x8010;     // 16 sectors per DRQ block
	w[ID_CAPABILITIES] = 0x2F00;     // LBA, DMA, IORDY
	u64_t lba28 = sectors < 0x0FFFFFFF ? sectors : 0x0FFFFFFF;
	w[ID_LBA28] = static_cast<u16_t>(lba28);
	w[ID_LBA28 + 1] = static_cast<u16_t>(lba28 >> 16);
	w[ID_QUEUE_DEPTH] = 31;          // NCQ depth 32, stored minus one
	w[ID_MAJOR_VERSION] = 0x03F0;    // ATA-4 to ATA8-ACS
	w[ID_FEATURES] = 0x7400;         // 48-bit addressing
	for (size_t i = 0; i < 4; i++)
		w[ID_LBA48 + i] = static_cast<u16_t>(sectors >> (16 * i));
	w[ID_ROTATION] = 1;              // not rotating
	// Integrity word: signature 0xA5, and a checksum making all bytes sum to 0.
	w[ID_INTEGRITY] = 0x00A5;
	u8_t sum = 0;
	const u8_t *bytes = reinterpret_cast<const u8_t *>(&id);
	for (size_t i = 0; i < sizeof id - 1; i++)
		sum = static_cast<u8_t>(sum + bytes[i]);
	w[ID_INTEGRITY] = static_cast<u16_t>((0x100 - sum) % 0x100 << 8 | 0xA5);
}

// Data of the backup events: the supercap voltage in bits 0-12 and the DRAM
// offset reached, in 8-byte units, in bits 13-31 (so in 64 KiB steps).
u32_t backup_event_data(u32_t mv, u32_t qword_offset)
{
	return (qword_offset & ~0x1FFFu) | (mv & 0x1FFFu);
}

}  // namespace

int fw_ssd_identify(request_ctx &c)
{
	if (!ssd_present(c.card))
		return -EIO;
	ata_identify_data_t id;
	build_identify(c.card, id);
	return arg_out(c, id);
}

int fw_ssd_fw_update(request_ctx &c)
{
	file_info_t f;
	if (int rc = arg_in(c, f))
		return rc;
	if (f.file_size == 0)
		return -EINVAL;
	if (f.file_size > max_ssd_fw_size)
		return -EFBIG;
	std::vector<u8_t> image(f.file_size);
	if (int rc = copy_from_user(image.data(), reinterpret_cast<unsigned long>(f.file_buf),
				    image.size()))
		return rc;
	if (!ssd_works(c.card))
		return -EIO;
	if (!replace_file(card_path(c.dir, card_ssd_fw_file),
			  std::string(image.begin(), image.end())))
		return -EIO;
	c.card.rec.ssd.fw_size = f.file_size;
	c.card.rec.counters.ssd_fw_update++;
	fw_event(c, RUKEV_SSD_FW_UPDATED, f.file_size);
	c.dirty = true;
	return 0;
}

int fw_ssd_format(request_ctx &c)
{
	if (!ssd_present(c.card))
		return -EIO;
	u8_t &s = c.card.rec.status.r_ssd_stat;
	if (s == SSD_NEED_TO_ERASE || s == SSD_ERASE_IN_PROGRESS)
		s = SSD_CONNECTED;
	c.card.rec.counters.ssd_format++;
	fw_event(c, RUKEV_SSD_FORMATTED, 0);
	c.dirty = true;
	return 0;
}

int fw_ssd_trim(request_ctx &c)
{
	if (!ssd_present(c.card))
		return -EIO;
	c.card.rec.counters.ssd_trim++;
	c.dirty = true;
	return 0;
}

int fw_backup(request_ctx &c)
{
	if (!ssd_works(c.card))
		return -EIO;
	card_records &r = c.card.rec;
	fw_event(c, RUKEV_DATA_BACKUP_START, backup_event_data(r.info.r_sc_vol, 0));
	r.counters.backup++;
	r.info.r_backup_count++;
	r.backup.b_completed = 1;
	r.backup.b_err_count = 0;
	r.backup.b_ddr_offset = static_cast<u32_t>(card_dram_usable(c.card) / 8);
	r.backup.b_start_scap_vol = r.info.r_sc_vol;
	fw_event(c, RUKEV_DATA_BACKUP_DONE, backup_event_data(r.info.r_sc_vol, r.backup.b_ddr_offset));
	c.dirty = true;
	return 0;
}

int fw_restore(request_ctx &c)
{
	if (!ssd_works(c.card))
		return -EIO;
	fw_event(c, RUKEV_DATA_RESTORE_START, 0);
	c.card.rec.counters.restore++;
	fw_event(c, RUKEV_DATA_RESTORE_DONE, 0);
	c.dirty = true;
	return 0;
}
