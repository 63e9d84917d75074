/*
 * ruk health's judgement of one card: the reasons its reading gives, each
 * FAILED or WARNING with the bit of the exit status it sets. The bits are
 * the health command's exit status (1 is the command line's).
 */
#ifndef RUK_VERDICT_H
#define RUK_VERDICT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card_sample.h"

enum health_bit : int {
	HB_USAGE = 1,          /* the command line is wrong, or the output could not be written */
	HB_UNREAD = 2,         /* not read: no card, not answering, or busy */
	HB_RESET_PENDING = 4,  /* firmware waits for a reset */
	HB_DATA = 8,           /* DRAM data not valid, or the DRAM fails */
	HB_SUPERCAP = 16,      /* not connected, degraded, health low, not charged */
	HB_TEMPERATURE = 32,   /* at or above the card's alert threshold */
	HB_SSD_BACKUP = 64,    /* SSD not connected or failing, errors in the last backup */
	HB_ERROR_EVENTS = 128, /* unread events of error severity */
};

enum class verdict { passed, warning, failed };

struct reason {
	const char *code;  /* snake_case */
	verdict severity;  /* warning or failed */
	int bit;
	std::string message;
};

/*
 * The reasons of a card's reading, in the order of the bits. error_events
 * is the count of unread events of error severity (none when they could
 * not be counted: events_error then says why).
 */
std::vector<reason> card_reasons(const card_sample &s, std::optional<uint32_t> error_events,
				 const std::string &events_error);
/* FAILED when any reason is, else WARNING when any, else PASSED. */
verdict verdict_of(const std::vector<reason> &reasons);
/* The reasons' bits together. */
int mask_of(const std::vector<reason> &reasons);
/* "PASSED", "WARNING", "FAILED". */
const char *verdict_name(verdict v);
/* "warning", "failed" (a reason's severity). */
const char *severity_word(verdict v);

#endif /* RUK_VERDICT_H */
