/*
 * The argument forms of the request log (see arg_log.h).
 */
#include "firmware/arg_log.h"

#include <cstdio>

#include "base/str_cat.h"
#include "firmware/usermem.h"

namespace {

std::string number(u64_t v, bool hex)
{
	char buf[32];
	if (hex)
		std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
	else
		std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v));
	return buf;
}

// What is printed in place of a value that could not be copied: the address itself, or NULL for
// zero.
std::string unreadable(unsigned long arg)
{
	return arg == 0 ? "NULL" : number(arg, true);
}

// W fixes how many bytes are read at the address, so it must match the word the caller really has
// there; a u32_t read as u64_t would take in the four bytes beside it. A value of 416 prints as
// [0x1a0] with HEX set.
template <typename W>
std::string word(unsigned long arg, bool hex)
{
	W w;
	if (copy_from_user(&w, arg, sizeof w) != 0)
		return unreadable(arg);
	return cat("[", number(w, hex), "]");
}

}  // namespace

std::string describe_arg(const arg_log &form, unsigned long arg)
{
	return form.describe ? form.describe(arg) : std::string();
}

std::string log_dec(unsigned long arg)
{
	return number(arg, false);
}

std::string log_hex(unsigned long arg)
{
	return number(arg, true);
}

std::string log_u64_dec(unsigned long arg)
{
	return word<u64_t>(arg, false);
}

std::string log_u64_hex(unsigned long arg)
{
	return word<u64_t>(arg, true);
}

std::string log_u32_dec(unsigned long arg)
{
	return word<u32_t>(arg, false);
}

std::string log_u32_hex(unsigned long arg)
{
	return word<u32_t>(arg, true);
}

std::string log_record_rows(std::span<const field_desc> rows, size_t size, unsigned long arg)
{
	u8_t rec[log_record_max];
	// The size test has to come first, as it keeps the copy inside rec for callers that do not go
	// through log_record and its compile-time check.
	if (size > sizeof rec || copy_from_user(rec, arg, size) != 0)
		return unreadable(arg);
	std::string out = "{";
	for (const field_desc &f : rows) {
		// Only the opening brace is there before the first field, so that one gets no comma.
		if (out.size() > 1)
			out += ", ";
		out += std::string(f.name) + "=" + number(field_get(f, rec, 0), f.hex);
	}
	return out + "}";
}
