/*
 * Unpacking of IDENTIFY DEVICE text fields. The words are host-order values
 * (the page is little-endian and so is the host), so the high byte is taken
 * arithmetically rather than by byte position.
 */
#include "ata_text.h"

static constexpr u32_t ATA_ID_WORDS = sizeof(ata_identify_data_t) / sizeof(u16_t);

void ata_id_to_string(const u16_t *words, char *out, u32_t n)
{
	for (u32_t i = 0; i < n; i++) {
		out[2 * i] = static_cast<char>(words[i] >> 8);
		out[2 * i + 1] = static_cast<char>(words[i] & 0xFF);
	}
}

void ata_id_text(const ata_identify_data_t *id, u32_t first, u32_t n, char *out,
		 size_t out_len)
{
	if (first > ATA_ID_WORDS)
		first = ATA_ID_WORDS;
	if (n > ATA_ID_WORDS - first)
		n = ATA_ID_WORDS - first;
	if (n > (out_len - 1) / 2)
		n = static_cast<u32_t>((out_len - 1) / 2);
	ata_id_to_string(id->words + first, out, n);
	out[2 * n] = '\0';
}
