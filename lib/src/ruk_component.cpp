/*
 * The component table and the single image updates. The boot loader and
 * the DDR configuration are programmed into flash at the image's load
 * address, the EEPROM and SSD firmware are handed to the driver, the
 * firmware goes into a slot of the firmware record. An image given on its
 * own is checked, then the card's lock is taken before the first card
 * request and kept to the end; a card another program keeps gets the busy
 * message and nothing is sent.
 *
 * Whether a card already has an image's version is asked of the row here
 * by every update and by the package plan, so they can never disagree about
 * what an update would write. The boot loader's version is the one the
 * firmware record keeps; the others are what the running firmware reports,
 * which changes only at its next reset.
 */
#include <assert.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "ruk_drv.h"
#include "ruklib.h"
#include "ruk_flash_chip.h"
#include "ruk_format.h"
#include "ruk_fw_record.h"
#include "ruk_guards.h"
#include "ruk_image_check.h"
#include "ruk_image_version.h"
#include "ruk_update.h"
#include "ruk_errno.h"
#include "ruk_component.h"
#include "ruk_log.h"

namespace ruk_internal {
namespace {

constexpr size_t VERSION_TEXT = FW_VER_LEN + 1;

/* A version field of FW_VER_LEN bytes, terminated. */
bool version_field(const char *field, char *out)
{
	memcpy(out, field, FW_VER_LEN);
	out[FW_VER_LEN] = '\0';
	return true;
}

bool record_boot_version(const ruk_info_t *, const FW_REC *rec, char *out)
{
	return rec && version_field(rec->rec_uboot_ver, out);
}

bool info_ddr_version(const ruk_info_t *info, const FW_REC *, char *out)
{
	return info && snprintf(out, VERSION_TEXT, "%u", info->r_ddr_cfg_ver) > 0;
}

bool info_eeprom_version(const ruk_info_t *info, const FW_REC *, char *out)
{
	return info && snprintf(out, VERSION_TEXT, "%u", info->r_eeprom_ver) > 0;
}

bool info_fw_version(const ruk_info_t *info, const FW_REC *, char *out)
{
	static_assert(sizeof(info->r_fw_ver) == FW_VER_LEN, "firmware version field");
	return info && version_field(info->r_fw_ver, out);
}

/* The SSD firmware version is 8 bytes, not terminated when all are used. */
bool info_ssd_version(const ruk_info_t *info, const FW_REC *, char *out)
{
	static_assert(sizeof(info->r_ssd_fw_ver) < VERSION_TEXT, "SSD version fits the text");
	if (!info)
		return false;
	memcpy(out, info->r_ssd_fw_ver, sizeof(info->r_ssd_fw_ver));
	out[sizeof(info->r_ssd_fw_ver)] = '\0';
	return true;
}

int program_payload(image_step *s, const char *what)
{
	const fw_hdr_gen_t *g = &s->img->hdr_gen;
	return pflash_program_image(s->fd, what, reinterpret_cast<const char *>(fw_hdr_get_file(s->img)),
				    g->hdr_size, g->hdr_ld_addr) == 0
		       ? 0
		       : -1;
}

int apply_bootloader(image_step *s)
{
	const fw_hdr_gen_t *g = &s->img->hdr_gen;
	log_out("Updating bootloader to %s\n", g->hdr_ver);
	int ret = program_payload(s, "bootloader");
	if (ret != 0) {
		log_err("program boot loader image failed, ret %d\n", ret);
		return -1;
	}
	int failed = 0;
	ret = set_fw_rec_version(s->fd, s->rec, offsetof(FW_REC, rec_uboot_ver), g->hdr_ver, &failed);
	if (ret != 0) {
		log_err(failed == 1 ? "update bootloader version failed, ret %d\n"
					    : "update boot loader version failed, ret %d\n",
			ret);
		return -1;
	}
	return 0;
}

int apply_ddr_cfg(image_step *s)
{
	log_out("Updating ddr config to %s\n", s->img->hdr_gen.hdr_ver);
	return program_payload(s, "ddr config");
}

int send_payload(image_step *s, unsigned long request)
{
	file_info_t fi;
	memset(&fi, 0, sizeof(fi));
	fi.file_buf = fw_hdr_get_file(s->img);
	fi.file_size = s->img->hdr_gen.hdr_size;
	return ruk_internal::ruk_ioctl(s->fd, request, &fi);
}

/* The driver's refusal, after the component's own line. */
int driver_refused()
{
	log_errno("ioctl");
	return -1;
}

int apply_eeprom(image_step *s)
{
	log_out("Updating eeprom to %s\n", s->img->hdr_gen.hdr_ver);
	int ret = send_payload(s, RUK_IOC_EEPROM_UPDATE);
	if (ret == 0)
		return 0;
	log_err("EEPROM Updated failed! err: %d\n", -1);  /* the driver's own result */
	return driver_refused();
}

int apply_ssdfw(image_step *s)
{
	log_out("Updating ssd fw to %s\n", s->img->hdr_gen.hdr_ver);
	int ret = send_payload(s, RUK_IOC_SSD_FW_UPDATE);
	if (ret == 0)
		return 0;
	log_err("Update SSD FW ioctl failed: %d\n", -1);  /* the driver's own result */
	return driver_refused();
}

/*
 * Without device information (a forced package update while the firmware
 * does not answer) the images for the driver are skipped and the flash
 * images are applied without a version comparison: the card gave no
 * versions to compare with.
 */
constexpr component g_components[] = {
	{.type = FTYPE_BOOTLOADER, .card_version = record_boot_version,
	 .record_field = offsetof(FW_REC, rec_uboot_ver), .fits = flash_image_region_ok,
	 .apply = apply_bootloader},
	{.type = FTYPE_DDR_CONFIG, .card_version = info_ddr_version, .numeric = true,
	 .fits = flash_image_region_ok, .apply = apply_ddr_cfg},
	{.type = FTYPE_EEPROM, .card_version = info_eeprom_version, .numeric = true,
	 .skipped = "Skipping EEPROM update\n", .fits = eeprom_image_fits, .apply = apply_eeprom},
	{.type = FTYPE_FIRMWARE, .card_version = info_fw_version, .waits_for_reset = true,
	 .asks_running = true, .fits = fw_image_fits_slot, .refused = "Firmware update failed!\n",
	 .apply = apply_firmware},
	{.type = FTYPE_SSD_FW, .card_version = info_ssd_version, .skipped = "Skipping SSD FW update\n",
	 .apply = apply_ssdfw},
};

/*
 * Whether a row applies is not checked here: the address of a function
 * defined in another file is no constant for every compiler mode.
 */
constexpr bool rows_sound()
{
	for (const component &c : g_components)
		if (!c.card_version || (c.record_field != 0 && c.skipped))
			return false;
	return true;
}
static_assert(rows_sound(), "every row reads a version; a record's version needs no information");

/* A file names one component: an image of another kind is refused whole. */
int update_from_file(int fd, const char *filename, u32_t type)
{
	const component *c = component_for(type);
	mapped_file file;
	if (file.map(filename) != 0)
		return -1;
	const fw_hdr_t *img = static_cast<const fw_hdr_t *>(file.data);
	size_t len = static_cast<size_t>(file.size);
	int is_type = image_type_is(img, len, type);
	if (is_type != 1 || (c->fits && !c->fits(img))) {
		/* Not after a header that failed its check: its messages said it. */
		if (is_type >= 0 && c->refused)
			log_out("%s", c->refused);
		return -1;
	}

	card_lock_guard lock(fd);
	if (!lock.held())
		return update_card_busy();
	image_step s{fd, img, nullptr, nullptr, {}};
	ruk_info_t card;
	if (c->asks_running && ruk_get_info(fd, &card) == 0)
		s.running = card.r_fw_ver;
	return component_step(c, &s, -1);
}

}  // namespace

const component *component_for(u32_t type)
{
	for (const component &c : g_components)
		if (c.type == type)
			return &c;
	return nullptr;
}

/* action < 0: an image on its own, applied unless the card has its version. */
int component_step(const component *c, image_step *s, int action)
{
	if (c->record_field && prepare_fw_rec_for_version(s->fd, s->rec) != 0)
		return -1;
	if (action < 0)
		action = image_is_current(s->img, s->info, s->rec) ? RUK_PLAN_CURRENT : RUK_PLAN_APPLY;
	if (action == RUK_PLAN_APPLY)
		return c->apply(s);
	if (action == PLAN_SKIP)
		log_out("%s", c->skipped);
	return 1;
}

}  // namespace ruk_internal

using namespace ruk_internal;

bool ruk_internal::image_is_current(const fw_hdr_t *hdr, const ruk_info_t *info, const FW_REC *rec)
{
	const component *c = component_for(hdr->hdr_gen.hdr_type);
	char card[VERSION_TEXT];
	if (!c || !c->card_version(info, rec, card))
		return false;
	const char *ver = hdr->hdr_gen.hdr_ver;
	if (c->numeric)
		return strtoul(ver, nullptr, 10) == strtoul(card, nullptr, 10);
	return strncmp(ver, card, FW_VER_LEN) == 0;
}

namespace {

/* The dotted numbers of a version from p on, at most max of them; their count. */
size_t dotted_numbers(const char *p, const char *end, unsigned long *nums, size_t max)
{
	size_t n = 0;
	while (p < end && n < max && *p >= '0' && *p <= '9') {
		unsigned long v = 0;
		while (p < end && *p >= '0' && *p <= '9' && v < 100000000UL)
			v = v * 10 + static_cast<unsigned long>(*p++ - '0');
		nums[n++] = v;
		if (p < end && *p == '.')
			p++;
		else
			break;
	}
	return n;
}

}  // namespace

bool ruk_internal::version_older(u32_t type, const char *ver, const char *card)
{
	const component *c = component_for(type);
	size_t vl = strnlen(ver, FW_VER_LEN), cl = strnlen(card, FW_VER_LEN);
	if (!c || vl == 0 || cl == 0)
		return false;
	if (c->numeric) {
		/* The texts are cut at FW_VER_LEN: copies end within their room. */
		char v[FW_VER_LEN + 1] = "", k[FW_VER_LEN + 1] = "";
		memcpy(v, ver, vl);
		memcpy(k, card, cl);
		char *vend, *kend;
		unsigned long a = strtoul(v, &vend, 10), b = strtoul(k, &kend, 10);
		return vend != v && kend != k && a < b;
	}
	auto first_digit = [](const char *t, size_t len) {
		size_t i = 0;
		while (i < len && (t[i] < '0' || t[i] > '9'))
			i++;
		return i;
	};
	size_t vp = first_digit(ver, vl), cp = first_digit(card, cl);
	if (vp >= vl || cp >= cl || vp != cp || strncmp(ver, card, vp) != 0)
		return false;
	constexpr size_t MAX_PARTS = 8;
	unsigned long a[MAX_PARTS], b[MAX_PARTS];
	size_t na = dotted_numbers(ver + vp, ver + vl, a, MAX_PARTS);
	size_t nb = dotted_numbers(card + cp, card + cl, b, MAX_PARTS);
	for (size_t i = 0; i < na && i < nb; i++)
		if (a[i] != b[i])
			return a[i] < b[i];
	return na < nb;
}

void ruk_internal::card_version_text(u32_t type, const ruk_info_t *info, const FW_REC *rec, char *out, size_t len)
{
	const component *c = component_for(type);
	char text[VERSION_TEXT] = "";
	if (c && !c->card_version(info, rec, text))
		text[0] = '\0';
	snprintf(out, len, "%s", text);
}

/* The public result: a refused image sets no errno of its own and is EINVAL. */
static int update_file(int fd, const char *filename, u32_t type)
{
	errno = 0;
	return ruk_internal::public_result_or(ruk_internal::update_from_file(fd, filename, type), EINVAL);
}

int ruk_update_uboot(int fd, char *filename, int)
{
	return update_file(fd, filename, FTYPE_BOOTLOADER);
}

int ruk_update_ddr_cfg(int fd, char *filename, int)
{
	return update_file(fd, filename, FTYPE_DDR_CONFIG);
}

int ruk_update_eeprom(int fd, char *filename, int)
{
	return update_file(fd, filename, FTYPE_EEPROM);
}

int ruk_update_ssdfw(int fd, char *filename, int)
{
	return update_file(fd, filename, FTYPE_SSD_FW);
}

/* An image of another component would be written into a firmware slot. */
int ruk_update_firmware(int fd, char *filename, int)
{
	return update_file(fd, filename, FTYPE_FIRMWARE);
}
