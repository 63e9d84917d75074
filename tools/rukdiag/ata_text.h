/*
 * Text fields of the SSD's IDENTIFY DEVICE page: two characters per 16-bit
 * word, the first in the word's high byte. Padding blanks stay as the SSD
 * stored them.
 */
#ifndef RUKDIAG_ATA_TEXT_H
#define RUKDIAG_ATA_TEXT_H

#include <stddef.h>
#include "ruk_ioctl.h"

/* IDENTIFY DEVICE words that the identify command shows. */
enum : u32_t {
	ATA_ID_GENERAL_CONFIG = 0,
	ATA_ID_SERIAL = 10,
	ATA_ID_SERIAL_WORDS = 10,
	ATA_ID_FW_REV = 23,
	ATA_ID_FW_REV_WORDS = 4,
	ATA_ID_MODEL = 27,
	ATA_ID_MODEL_WORDS = 20,
	ATA_ID_MAX_BLOCK_TRANSFER = 47,
	ATA_ID_CAPABILITIES = 49,
	ATA_ID_QUEUE_DEPTH = 75,
};

/* Writes 2 x n characters, high byte first; no terminator. */
void ata_id_to_string(const u16_t *words, char *out, u32_t n);

/*
 * The text of words first .. first + n - 1 of the page, NUL-terminated in
 * out. The field is cut to the words inside the page and to what fits out
 * with its terminator; out_len must be at least 1.
 */
void ata_id_text(const ata_identify_data_t *id, u32_t first, u32_t n, char *out,
		 size_t out_len);

#endif /* RUKDIAG_ATA_TEXT_H */
