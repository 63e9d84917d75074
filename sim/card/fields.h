/*
 * Field tables: every value of the card state reachable by a name such as
 * info.r_sn, backup.b_start_time[2], errblks[0].e_blk_size. The tables are
 * built from the include/ records with offsetof/sizeof (bit-fields through
 * small accessors), so they follow the records wherever those go. They drive
 * state.json, `ruksim show` and `ruksim set`, and the request log uses the
 * same row form to print request records.
 */
#ifndef RUKSIM_FIELDS_H
#define RUKSIM_FIELDS_H

#include <array>
#include <bit>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "card/card_state.h"

enum class field_kind : u8_t {
	unum,   // unsigned integer of `size` bytes
	snum,   // signed integer of `size` bytes
	text,   // character array shown as text, NUL padded
	bits,   // bit-field reached through get/put
};

struct field_desc {
	const char *name;
	size_t offset;  // within the record
	u32_t size;     // bytes of one element (the whole array for text)
	u32_t count;    // elements; 1 for scalars and text
	field_kind kind;
	bool hex;       // printed in hexadecimal by the request log
	u32_t bits;     // width of a bit-field
	u64_t (*get)(const void *rec);
	void (*put)(void *rec, u64_t value);
};

// A record of the state: its fields lie at `base` within card_records.
// size and align are the record type's. `held` is what the rows must hold:
// the bytes of the record's members (padding left out), less reserved bytes
// at its end that stay zero and have no rows (`unlisted`), plus members
// shown beside the record. A sparse record lists only some of its elements,
// by place (the charger's registers by command code).
struct record_desc {
	const char *name;
	size_t base;
	std::span<const field_desc> fields;
	size_t size;
	size_t align;
	size_t held;
	u32_t unlisted;
	bool sparse;
};

// A list of the state (error blocks, thermal records): elements of a record
// type, shown as NAME[i].field and NAME.count.
struct list_desc {
	const char *name;
	std::span<const field_desc> fields;
	size_t size;   // of one element
	size_t align;
	size_t (*count)(const card_state &);
	void (*resize)(card_state &, size_t);
	void *(*elem)(card_state &, size_t);
	const void *(*celem)(const card_state &, size_t);
};

std::span<const record_desc> card_record_table();
std::span<const list_desc> card_list_table();

const record_desc *find_record(std::string_view name);
const list_desc *find_list(std::string_view name);
const field_desc *find_field(std::span<const field_desc> fields, std::string_view name);

// Raw access to element `index` of a field in a record at `rec`.
u64_t field_get(const field_desc &f, const void *rec, u32_t index);
void field_put(const field_desc &f, void *rec, u32_t index, u64_t value);
// Largest value a field takes (for signed fields: the largest positive one).
u64_t field_max(const field_desc &f);

// The end of what the rows of a record hold: the offset after its last
// row, its bit-fields (by their widths, after the other rows) and UNLISTED
// bytes; 0 when some bytes before a row belong to no row (more than the
// alignment padding before it).
constexpr size_t rows_end(std::span<const field_desc> rows, size_t unlisted)
{
	size_t pos = 0, bits = 0;
	for (const field_desc &f : rows) {
		if (f.kind == field_kind::bits) {
			bits += f.bits;
			continue;
		}
		size_t align = f.kind == field_kind::text ? 1 : f.size;
		if (f.offset != (pos + align - 1) / align * align)
			return 0;
		pos = f.offset + size_t{f.size} * f.count;
	}
	return bits % 8 != 0 ? 0 : pos + bits / 8 + unlisted;
}

constexpr size_t align_up(size_t pos, size_t align)
{
	return (pos + align - 1) / align * align;
}

// Bytes the rows hold, bit-fields by their widths: for a record without
// padding, its size less the unlisted bytes.
constexpr size_t rows_bytes(std::span<const field_desc> rows)
{
	size_t bits = 0;
	for (const field_desc &f : rows)
		bits += f.kind == field_kind::bits ? f.bits : size_t{f.size} * f.count * 8;
	return bits / 8;
}

// True when the record's rows hold each of its members' bytes.
constexpr bool record_complete(const record_desc &r)
{
	return r.sparse || rows_bytes(r.fields) == r.held;
}

// True when every byte of the records (in the order they lie, making up a
// struct of SIZE bytes aligned to ALIGN) is one row's or padding, and each
// record's rows hold all of its members. A sparse record is taken whole.
constexpr bool records_filled(std::span<const record_desc> recs, size_t size, size_t align)
{
	size_t pos = 0;
	for (const record_desc &r : recs) {
		if (r.base != align_up(pos, r.align))
			return false;
		size_t end = r.sparse ? r.size : rows_end(r.fields, r.unlisted);
		if (end == 0 || align_up(end, r.align) < r.size || !record_complete(r))
			return false;
		pos = r.base + end;
	}
	return align_up(pos, align) == size;
}

// True when the rows hold every byte of a list element.
constexpr bool list_filled(const list_desc &l)
{
	size_t end = rows_end(l.fields, 0);
	return end != 0 && align_up(end, l.align) == l.size && rows_bytes(l.fields) == l.size;
}

// Row builders for the tables, from a record type and a member name.
namespace field_rows {
template <typename M>
constexpr field_kind kind_of()
{
	using E = std::remove_all_extents_t<M>;
	if constexpr (std::is_same_v<E, char>)
		return field_kind::text;
	else if constexpr (std::is_signed_v<E>)
		return field_kind::snum;
	else
		return field_kind::unum;
}

template <typename M>
constexpr u32_t elem_size()
{
	if constexpr (kind_of<M>() == field_kind::text)
		return sizeof(M);
	else
		return sizeof(std::remove_all_extents_t<M>);
}

}  // namespace field_rows

#define RUK_FIELD_ROW(T, f, hexflag)                                                           \
	field_desc                                                                             \
	{                                                                                      \
		#f, offsetof(T, f), field_rows::elem_size<decltype(T::f)>(),                   \
		    static_cast<u32_t>(sizeof(T::f) / field_rows::elem_size<decltype(T::f)>()), \
		    field_rows::kind_of<decltype(T::f)>(), hexflag, 0, nullptr, nullptr        \
	}
#define RUK_FIELD(T, f) RUK_FIELD_ROW(T, f, false)
// The rows of an emulator record, from its field list (card_state.h), and
// the bytes of its members.
#define RUK_SIM_MEMBER_BYTES(type, name, role) +sizeof(type)
#define RUK_SIM_ROW(type, name, role) RUK_FIELD(sim_record, name),
#define RUK_SIM_ROWS(T, LIST)                                \
	[] {                                                 \
		using sim_record = T;                        \
		return std::array{LIST(RUK_SIM_ROW)};        \
	}()
#define RUK_HFIELD(T, f) RUK_FIELD_ROW(T, f, true)

// A bit-field: its width is found at compile time by storing all ones.
#define RUK_BITFIELD_ROW(T, f, hexflag)                                                \
	field_desc                                                                     \
	{                                                                              \
		#f, 0, 4, 1, field_kind::bits, hexflag,                                \
		    static_cast<u32_t>(std::popcount([] {                              \
			    T t{};                                                     \
			    u64_t all = ~u64_t{0};                                     \
			    t.f = static_cast<u32_t>(all);                             \
			    return static_cast<u64_t>(t.f);                            \
		    }())),                                                             \
		    [](const void *p) -> u64_t { return static_cast<const T *>(p)->f; }, \
		    [](void *p, u64_t v) { static_cast<T *>(p)->f = static_cast<u32_t>(v); } \
	}
#define RUK_BITFIELD(T, f) RUK_BITFIELD_ROW(T, f, false)
#define RUK_HBITFIELD(T, f) RUK_BITFIELD_ROW(T, f, true)

#endif
