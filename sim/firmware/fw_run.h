/*
 * The emulated firmware around its request handlers: whether it answers at
 * all (fw.silent), its clock (fw.clock), and the work it does on its own
 * between requests (a running health check, the count of unread events).
 * The request pipeline runs every request through fw_dispatch; `ruksim set`
 * calls fw_settle so that values the firmware derives follow a change made
 * behind its back.
 */
#ifndef RUKSIM_FW_RUN_H
#define RUKSIM_FW_RUN_H

#include "firmware/firmware.h"

// Requests the driver answers without the firmware (served_by::driver in
// their rows: register access, the flash window, driver version, card count
// and the hard reset, which pulls the card's reset line): these still work
// while the firmware is silent.
bool fw_driver_only(unsigned long code);

// 0 or a negated errno: ETIME for a firmware request while the firmware is
// silent; otherwise the firmware first catches up with the time passed,
// then the row's handler runs.
int fw_dispatch(const request_row &row, request_ctx &c);

// Recomputes what the firmware derives from the state (info.r_events_unread
// from the ring pointers).
void fw_settle(card_state &card);

#endif
