/*
 * Value formats of the supercap charger's PMBus registers: the LINEAR11
 * format (5-bit exponent, 11-bit mantissa) and the linear VOUT format with
 * its exponent fixed at -13. Results are in thousandths of the register's
 * unit (mV, mA), computed in unsigned 32-bit arithmetic as the charger dump
 * shows them.
 */
#ifndef RUKDIAG_PMBUS_DECODE_H
#define RUKDIAG_PMBUS_DECODE_H

#include "tv_types.h"

/* How a register of the dump is shown. */
enum pmbus_format : u8_t {
	PMBUS_VOUT_MODE = 0,   /* raw, in hexadecimal */
	PMBUS_LITERAL = 1,     /* LINEAR11 */
	PMBUS_VOUT_LINEAR = 2, /* mantissa with exponent -13 */
	PMBUS_CUSTOM = 3,      /* raw, in hexadecimal */
};

using pmbus_decoder_t = u32_t (*)(u16_t raw);

u32_t pmbus_decode_literal(u16_t raw);
u32_t pmbus_decode_linear(u16_t raw);

/* The decoder of a format, or nullptr for the formats shown raw. */
pmbus_decoder_t pmbus_decoder(u32_t format);

#endif /* RUKDIAG_PMBUS_DECODE_H */
