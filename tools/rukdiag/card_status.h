/*
 * The card's status word as the write-readiness check reads it: bits 0-31
 * the four status bytes (memory test, SSD, supercap, charge), bits 32-63
 * non-zero when the card accepts write commands. Texts of the status values
 * come from fixed tables; a value outside a table reads as "Unknown".
 */
#ifndef RUKDIAG_CARD_STATUS_H
#define RUKDIAG_CARD_STATUS_H

#include "tv_common.h"

ruk_status_t status_from_word(u64_t word);
bool status_write_ready(u64_t word);

/*
 * -1 when the card cannot hold data safely (memory test failed, SSD neither
 * connected nor erasing, supercap not connected); else 0 when it is ready
 * for writes and 1 when it is not yet.
 */
int write_readiness(u64_t word);

const char *scap_status_text(u32_t scap_stat);
const char *ssd_status_text(u32_t ssd_stat);
const char *post_status_text(u32_t post_res);

#endif /* RUKDIAG_CARD_STATUS_H */
