/*
 * Decoding of the status word for the write-readiness check. The bytes are
 * taken from the word by shifts, so the record does not depend on how the
 * word lies in memory.
 */
#include "card_status.h"
#include "text_table.h"

/* Indexed by r_scap_stat, r_ssd_stat and r_post_res. */
static constexpr const char *scap_status_str[] = {
	"Not connected", "Charging", "Charging complete", "Discharging", "Degraded",
};
static constexpr const char *ssd_status_str[] = {
	"Not connected", "Erase in progress", "Connected", "Not responding",
	"IO Failing", "Erase pending", "End Of Life Reached",
};
static constexpr const char *post_status_str[] = {
	"POST Skipped", "POST Passed", "POST Failed",
};
static_assert(sizeof(scap_status_str) / sizeof(scap_status_str[0]) == SCAP_DEGRADED + 1);
static_assert(sizeof(ssd_status_str) / sizeof(ssd_status_str[0]) == SSD_EOL_REACHED + 1);
static_assert(sizeof(post_status_str) / sizeof(post_status_str[0]) == DRAM_POST_FAILED + 1);

ruk_status_t status_from_word(u64_t word)
{
	ruk_status_t s;
	s.r_post_res = static_cast<u8_t>(word);
	s.r_ssd_stat = static_cast<u8_t>(word >> 8);
	s.r_scap_stat = static_cast<u8_t>(word >> 16);
	s.r_scap_charge = static_cast<u8_t>(word >> 24);
	return s;
}

bool status_write_ready(u64_t word)
{
	return (word >> 32) != 0;
}

int write_readiness(u64_t word)
{
	ruk_status_t s = status_from_word(word);
	if (s.r_post_res == DRAM_POST_FAILED ||
	    (s.r_ssd_stat != SSD_ERASE_IN_PROGRESS && s.r_ssd_stat != SSD_CONNECTED) ||
	    s.r_scap_stat == SCAP_NOT_CONNECTED)
		return -1;
	return status_write_ready(word) ? 0 : 1;
}

const char *scap_status_text(u32_t scap_stat)
{
	return text_at(scap_status_str, scap_stat);
}

const char *ssd_status_text(u32_t ssd_stat)
{
	return text_at(ssd_status_str, ssd_stat);
}

const char *post_status_text(u32_t post_res)
{
	return text_at(post_status_str, post_res);
}
