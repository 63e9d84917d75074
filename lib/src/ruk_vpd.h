/* VPD records in flash (ruk_vpd.cpp) and the edits rukctl makes (ruk_boardid.cpp). */
#ifndef RUK_VPD_H
#define RUK_VPD_H

#include "ruklib.h"

namespace ruk_internal {

// The readers and the writer return 0 or -1 and take the card's lock themselves; the caller owns
// the buffers, which must hold a whole record.
int ruk_read_vpd(int fd, pelmora_vpd_t *vpd);
int ruk_read_vpd_v2(int fd, ruk_vpd_t *vpd);
int ruk_write_vpd_v2(int fd, ruk_vpd_t *vpd);
int ruk_read_serial_number_raw(int fd, char *serial_num);
void ruk_filter_serial_number(char *serial_num);
// Unlike the calls above, these give nonzero for a valid record and 0 otherwise.
int ruk_vpd_is_valid(pelmora_vpd_t *vpd);
int ruk_vpd_v2_is_valid(ruk_vpd_t *vpd);
// Results run from 1 to 256, so the top value does not fit in a byte.
u32_t vpd_calc_checksum(pelmora_vpd_t *vpd);
u32_t vpd_v2_calc_checksum(ruk_vpd_t *vpd);

/* Fields a prog_vpd argument can set. */
typedef enum ruk_vpd_field {
	RUK_VPD_FIELD_INVALID = -1,
	RUK_VPD_FIELD_SN = 0,
	RUK_VPD_FIELD_PN = 1,
	RUK_VPD_FIELD_WWN = 2,
	RUK_VPD_FIELD_BOARDV = 3,
	RUK_VPD_FIELD_BN = 4,
	// One past the last settable field: valid values are 0 to 4.
	RUK_VPD_FIELD_MAX = 5,
} ruk_vpd_field_t;

void ruk_vpd_set_constants(ruk_vpd_t *vpd);
void vpd_v1_to_v2(ruk_vpd_t *vpd_v2, pelmora_vpd_t *vpd);
void get_dflt_vpd_v2(ruk_vpd_t *vpd, char *sn, u32_t major, u32_t minor);
int get_batch_nr(char *serial_nr, char *batch);
ruk_vpd_field_t vpd_get_arg(char *arg);
int vpd_program_field(ruk_vpd_t *vpd, ruk_vpd_field_t field, char *value);

}  // namespace ruk_internal

#endif /* RUK_VPD_H */
