/*
 * PMBus LINEAR11 and linear VOUT decoding for the charger dump. Shifts stay
 * below 32 bits for every 16-bit input, so no input is undefined; values too
 * large for 32 bits wrap, as unsigned arithmetic does.
 */
#include "pmbus_decode.h"

/* Fixed exponent of the linear VOUT registers: value = raw x 2^-13 V. */
static constexpr u32_t VOUT_EXP_SHIFT = 13;

u32_t pmbus_decode_literal(u16_t raw)
{
	/* Bits 15-11: two's-complement exponent -16..15; bits 10-0: mantissa. */
	int exp = (raw >> 11) & 0x1F;
	if (exp > 15)
		exp -= 32;
	u32_t value = (raw & 0x7FFu) * 1000u;
	return exp >= 0 ? value << exp : value >> -exp;
}

u32_t pmbus_decode_linear(u16_t raw)
{
	return (u32_t{raw} * 1000u) >> VOUT_EXP_SHIFT;
}

/* Indexed by pmbus_format. */
static constexpr pmbus_decoder_t g_decoders[] = {
	nullptr,              /* PMBUS_VOUT_MODE */
	pmbus_decode_literal, /* PMBUS_LITERAL */
	pmbus_decode_linear,  /* PMBUS_VOUT_LINEAR */
	nullptr,              /* PMBUS_CUSTOM */
};

pmbus_decoder_t pmbus_decoder(u32_t format)
{
	return format < sizeof(g_decoders) / sizeof(g_decoders[0]) ? g_decoders[format] : nullptr;
}
