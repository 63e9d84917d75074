/*
 * Fields as text (see field_text.h).
 */
#include "card/field_text.h"

#include "base/str_cat.h"
#include "base/value_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

// For text the index is ignored and all f.size bytes are escaped as one string. A signed value
// arrives from field_get as u64_t, so it is cast back before printing: 64 one bits print as -1,
// not as 18446744073709551615.
std::string field_text(const field_desc &f, const void *rec, u32_t index)
{
	if (f.kind == field_kind::text)
		return escape_text(static_cast<const u8_t *>(rec) + f.offset, f.size);
	u64_t v = field_get(f, rec, index);
	if (f.kind == field_kind::snum)
		return std::to_string(static_cast<int64_t>(v));
	return std::to_string(v);
}

// Each kind is checked in full before anything is written, so a refused value leaves the field as
// it was and only sets err. The index is not checked here: callers must keep it below f.count, as
// assign_state does.
bool field_parse(const field_desc &f, void *rec, u32_t index, std::string_view value,
		 std::string &err)
{
	if (f.kind == field_kind::text) {
		std::string bytes;
		if (!unescape_text(value, bytes)) {
			err = cat("bad escape in text '", value, "' (use \\xHH or \\\\)");
			return false;
		}
		// A value of exactly f.size bytes is accepted, so a full text field has no terminating
		// zero.
		if (bytes.size() > f.size) {
			err = cat("text '", value, "' is longer than ", std::to_string(f.size), " bytes");
			return false;
		}
		u8_t *p = static_cast<u8_t *>(rec) + f.offset;
		// Clearing first keeps the tail of a longer old value from showing behind a shorter new
		// one.
		std::memset(p, 0, f.size);
		std::memcpy(p, bytes.data(), bytes.size());
		return true;
	}
	if (f.kind == field_kind::snum) {
		int64_t v;
		// The lower bound follows from the upper one in two's complement: a maximum of 127 gives
		// -128 to 127. Writing it as -hi - 1 cannot overflow, even for the largest int64_t.
		int64_t hi = static_cast<int64_t>(field_max(f));
		if (!parse_i64(value, v) || v > hi || v < -hi - 1) {
			err = cat("'", value, "' is not a number from ", std::to_string(-hi - 1), " to ",
				  std::to_string(hi));
			return false;
		}
		field_put(f, rec, index, static_cast<u64_t>(v));
		return true;
	}
	u64_t v;
	if (!parse_u64(value, v) || v > field_max(f)) {
		err = cat("'", value, "' is not a number from 0 to ", std::to_string(field_max(f)));
		return false;
	}
	field_put(f, rec, index, v);
	return true;
}

namespace {

// A parsed name: HEAD[INDEX].FIELD[FINDEX], each piece optional after HEAD.
struct name_parts {
	// Both views point into the string given to parse_name, which must outlive this struct.
	std::string_view head;
	bool has_index = false;
	u64_t index = 0;
	std::string_view field;
	bool has_findex = false;
	u64_t findex = 0;
};

// List indexes by word: one past the last element, and the last one.
constexpr u64_t index_count = ~u64_t{0};
// The words take the two highest u64_t values. split_index refuses typed numbers from here up, so
// digits can never be mistaken for a word.
constexpr u64_t index_last = ~u64_t{0} - 1;

// Cuts a trailing [INDEX] off piece: "x[12]" becomes "x" with index 12. A piece without a bracket
// succeeds with has left false, so callers can tell "no index" from index 0.
bool split_index(std::string_view &piece, bool &has, u64_t &index)
{
	size_t open = piece.find('[');
	if (open == std::string_view::npos)
		return true;
	// piece holds at least the '[' here, so back() is valid.
	if (piece.back() != ']')
		return false;
	std::string_view digits = piece.substr(open + 1, piece.size() - open - 2);
	// The words are accepted for a field index too, but there they stay huge numbers that fail the
	// callers' checks against f->count.
	if (digits == "count" || digits == "last")
		index = digits == "count" ? index_count : index_last;
	else if (digits.empty() ||
		 digits.find_first_not_of("0123456789") != std::string_view::npos ||
		 !parse_u64(digits, index) || index >= index_last)
		return false;
	has = true;
	piece = piece.substr(0, open);
	return true;
}

// A word index as a number for a list of `count` elements; `last` of an
// empty list stays out of range.
u64_t list_index(u64_t index, size_t count)
{
	// This result is out of range for reading, so show_one refuses it, while assign_state takes it
	// as an append.
	if (index == index_count)
		return count;
	if (index == index_last && count > 0)
		return count - 1;
	return index;
}

// Splits at the first dot, then takes the index off each half: "a[2].b[1]" gives head a, index 2,
// field b, findex 1. No dot leaves field empty, meaning the whole record or list; a dot with
// nothing after it is an error.
bool parse_name(std::string_view name, name_parts &np)
{
	size_t dot = name.find('.');
	np.head = name.substr(0, dot);
	if (dot != std::string_view::npos) {
		np.field = name.substr(dot + 1);
		if (np.field.empty())
			return false;
	}
	// The head is tested for emptiness after its index is cut off, so "[3].b" is refused as well.
	return split_index(np.head, np.has_index, np.index) &&
	       split_index(np.field, np.has_findex, np.findex) && !np.head.empty();
}

void show_field(std::string &out, const std::string &prefix, const field_desc &f, const void *rec,
		bool one, u64_t index)
{
	// Only non-text arrays print one indexed line per element; `one` narrows that to a single
	// element and has no effect on other fields.
	if (f.count > 1 && f.kind != field_kind::text) {
		for (u32_t i = 0; i < f.count; i++)
			if (!one || i == index)
				out += prefix + f.name + "[" + std::to_string(i) +
				       "]=" + field_text(f, rec, i) + "\n";
		return;
	}
	out += prefix + f.name + "=" + field_text(f, rec, 0) + "\n";
}

void show_fields(std::string &out, const std::string &prefix, std::span<const field_desc> fields,
		 const void *rec)
{
	for (const field_desc &f : fields)
		show_field(out, prefix, f, rec, false, 0);
}

void show_list_elem(std::string &out, const list_desc &l, const card_state &card, size_t i)
{
	show_fields(out, std::string(l.name) + "[" + std::to_string(i) + "].", l.fields,
		    l.celem(card, i));
}

void show_list(std::string &out, const list_desc &l, const card_state &card)
{
	// The count goes first so that, when these lines are given to assign_state in order, the list
	// has its size before its elements are set.
	out += std::string(l.name) + ".count=" + std::to_string(l.count(card)) + "\n";
	for (size_t i = 0; i < l.count(card); i++)
		show_list_elem(out, l, card, i);
}

const u8_t *record_base(const card_state &card, const record_desc &r)
{
	return reinterpret_cast<const u8_t *>(&card.rec) + r.base;
}

bool show_one(const card_state &card, const std::string &name, std::string &out,
	      std::string &err)
{
	name_parts np;
	if (!parse_name(name, np)) {
		err = "bad name '" + name + "'";
		return false;
	}
	// An indexed name is never taken as a record; it falls through to the list lookup.
	if (const record_desc *r = find_record(np.head); r && !np.has_index) {
		std::string prefix = std::string(r->name) + ".";
		if (np.field.empty()) {
			show_fields(out, prefix, r->fields, record_base(card, *r));
			return true;
		}
		const field_desc *f = find_field(r->fields, np.field);
		if (!f || (np.has_findex && np.findex >= f->count)) {
			err = "no field '" + name + "'";
			return false;
		}
		show_field(out, prefix, *f, record_base(card, *r), np.has_findex, np.findex);
		return true;
	}
	const list_desc *l = find_list(np.head);
	if (!l) {
		err = cat("no record '", np.head, "'");
		return false;
	}
	if (!np.has_index) {
		if (np.field.empty())
			show_list(out, *l, card);
		else if (np.field == "count" && !np.has_findex)
			out += std::string(l->name) + ".count=" + std::to_string(l->count(card)) + "\n";
		else {
			err = "no field '" + name + "'";
			return false;
		}
		return true;
	}
	// Words become real positions before the range check, and the output prefix then shows the
	// number instead of the word.
	np.index = list_index(np.index, l->count(card));
	if (np.index >= l->count(card)) {
		err = "no element '" + name + "' (" + l->name + ".count is " +
		      std::to_string(l->count(card)) + ")";
		return false;
	}
	if (np.field.empty()) {
		show_list_elem(out, *l, card, np.index);
		return true;
	}
	const field_desc *f = find_field(l->fields, np.field);
	if (!f || np.has_findex) {
		err = "no field '" + name + "'";
		return false;
	}
	show_field(out, std::string(l->name) + "[" + std::to_string(np.index) + "].", *f,
		   l->celem(card, np.index), false, 0);
	return true;
}

// Longest list `set` may grow to: the driver hands out no more than this.
constexpr size_t max_list_len = 65536;

}  // namespace

// No names means everything, records before lists. Otherwise it stops at the first bad name, and
// out keeps the text of the names before it.
bool show_state(const card_state &card, std::span<const std::string> names, std::string &out,
		std::string &err)
{
	if (names.empty()) {
		for (const record_desc &r : card_record_table())
			show_fields(out, std::string(r.name) + ".", r.fields, record_base(card, r));
		for (const list_desc &l : card_list_table())
			show_list(out, l, card);
		return true;
	}
	for (const std::string &name : names)
		if (!show_one(card, name, out, err))
			return false;
	return true;
}

bool assign_state(card_state &card, std::string_view assignment, std::string &err)
{
	// Only the first '=' separates, so a text value may itself contain '='.
	size_t eq = assignment.find('=');
	if (eq == std::string_view::npos) {
		err = cat("'", assignment, "' is not NAME=VALUE");
		return false;
	}
	std::string name(assignment.substr(0, eq));
	std::string_view value = assignment.substr(eq + 1);
	name_parts np;
	// A value goes to one field at a time, so a name without a field is refused.
	if (!parse_name(name, np) || np.field.empty()) {
		err = "bad name '" + name + "'";
		return false;
	}
	void *rec = nullptr;
	std::span<const field_desc> fields;
	if (const record_desc *r = find_record(np.head); r && !np.has_index) {
		rec = reinterpret_cast<u8_t *>(&card.rec) + r->base;
		fields = r->fields;
	} else if (const list_desc *l = find_list(np.head)) {
		size_t count = l->count(card);
		if (!np.has_index) {
			u64_t n;
			if (np.field != "count" || np.has_findex) {
				err = "no field '" + name + "'";
				return false;
			}
			if (!parse_u64(value, n) || n > max_list_len) {
				err = cat("'", value, "' is not a count from 0 to ",
					  std::to_string(max_list_len));
				return false;
			}
			l->resize(card, n);
			return true;
		}
		// Naming the element one past the end appends it.
		np.index = list_index(np.index, count);
		// With 2 elements, index 2 appends and 3 is refused. The highest index is 65535, which
		// keeps an appended list within max_list_len.
		if (np.index > count || np.index >= max_list_len) {
			err = "no element '" + name + "' (" + l->name + ".count is " +
			      std::to_string(count) + ")";
			return false;
		}
		// Growing comes before taking the element's address, since a growing vector may move its
		// elements.
		if (np.index == count)
			l->resize(card, count + 1);
		rec = l->elem(card, np.index);
		fields = l->fields;
	} else {
		err = cat("no record '", np.head, "'");
		return false;
	}
	const field_desc *f = find_field(fields, np.field);
	if (!f) {
		err = "no field '" + name + "'";
		return false;
	}
	bool is_array = f->count > 1 && f->kind != field_kind::text;
	// An array field must have an index and any other field must not: a count of 8 takes 0 to 7.
	if (is_array != np.has_findex || (np.has_findex && np.findex >= f->count)) {
		err = is_array ? "'" + name + "' needs an index from 0 to " +
					 std::to_string(f->count - 1)
			       : "no field '" + name + "'";
		return false;
	}
	// findex is either below f->count or still 0 here, so the narrowing cast keeps its value.
	if (!field_parse(*f, rec, static_cast<u32_t>(np.findex), value, err)) {
		err = name + ": " + err;
		return false;
	}
	return true;
}
