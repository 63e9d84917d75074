/*
 * The flash record's merge, fault kinds and stats text (see
 * flash_record.h). Each fault kind is one row: its name, how it is armed
 * and how the stats show it.
 */
#include "chip/flash_record.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/str_cat.h"
#include "base/value_text.h"

namespace {

// One field of the record folded back, by its role (card_state.h):
// counters add what the process counted, count-downs take the process's
// value unless someone re-armed them meanwhile, the rest stays as stored.
template <typename V>
void merge_field(field_role role, V &stored, const V &base, const V &mine)
{
	// Counters add only the difference, so counts others saved meanwhile survive: stored 12, base
	// 10 and mine 15 give 17. A count-down is taken over only while the stored value still equals
	// the base: base 5 and mine 2 store 2, but if someone re-armed it to 8 the 8 stays.
	if (role == field_role::counter)
		stored = static_cast<V>(stored + (mine - base));
	else if (role == field_role::countdown && stored == base)
		stored = mine;
}

std::string hex(u32_t v)
{
	char buf[16];
	std::snprintf(buf, sizeof buf, "0x%x", v);
	return buf;
}

// Writes `out` only on success, so a refused argument leaves the fault as it was armed before.
// `zero_ok` is for settings where 0 is a real choice; for a count-down 0 already means "off", so
// those callers refuse it.
bool count_arg(const char *text, bool zero_ok, u32_t &out, std::string &err, const char *what)
{
	u64_t v;
	// The limit is checked on the 64-bit value, before the cast to 32 bits could cut it:
	// 0x100000001 is refused and does not become 1.
	if (!text || !parse_u64(text, v) || v > 0xFFFFFFFFu || (v == 0 && !zero_ok)) {
		err = cat(what, zero_ok ? " must be a count" : " must be a count of at least 1");
		return false;
	}
	out = static_cast<u32_t>(v);
	return true;
}

bool arm_program_timeout(sim_flash &r, std::span<char *const> args, std::string &err)
{
	// A wrong number of arguments returns false with `err` untouched, while a bad count also fills
	// in `err`; the other arming functions do the same.
	return args.size() == 1 && count_arg(args[0], false, r.program_timeout_in, err, "N");
}

bool arm_erase_timeout(sim_flash &r, std::span<char *const> args, std::string &err)
{
	return args.size() == 1 && count_arg(args[0], false, r.erase_timeout_in, err, "N");
}

bool arm_protect(sim_flash &r, std::span<char *const> args, std::string &err)
{
	if (args.empty() || args.size() > 2)
		return false;
	u64_t start, len = card_flash_sector;
	if (!parse_u64(args[0], start) || (args.size() == 2 && !parse_u64(args[1], len))) {
		err = "OFFSET and LENGTH must be numbers";
		return false;
	}
	if (start % card_flash_sector || len % card_flash_sector || len == 0 ||
	    start + len > card_flash_size) {
		err = "OFFSET and LENGTH must be whole sectors (0x10000) within the flash";
		return false;
	}
	// The end is exclusive: offset 0x20000 with the default length stores 0x20000 and 0x30000, and
	// the stats print it as 0x20000-0x2ffff.
	r.protect_start = static_cast<u32_t>(start);
	r.protect_end = static_cast<u32_t>(start + len);
	return true;
}

bool arm_busy(sim_flash &r, std::span<char *const> args, std::string &err)
{
	return args.size() == 1 && count_arg(args[0], true, r.busy_extra, err, "K");
}

bool arm_power_cut(sim_flash &r, std::span<char *const> args, std::string &err)
{
	if (args.empty() || args.size() > 2)
		return false;
	bool torn = args.size() == 2 && std::strcmp(args[1], "--torn") == 0;
	if (args.size() == 2 && !torn) {
		err = cat("unknown option '", args[1], "'");
		return false;
	}
	// The count goes first because it can still fail; the torn flag changes only once the count is
	// good. The flag is then written either way, so arming again without --torn clears an earlier
	// one.
	if (!count_arg(args[0], false, r.power_cut_in, err, "N"))
		return false;
	r.power_cut_torn = torn;
	return true;
}

std::string countdown_text(u32_t in, const char *unit)
{
	return in ? cat("at ", unit, " ", std::to_string(in), " from now") : std::string("off");
}

// The order of the rows is the order of the fault lines in the stats, and the names are what
// find_flash_fault matches. A new row is picked up by the lookup, the listing and the stats, but
// flash_faults_clear goes by the field roles in SIM_FLASH_FIELDS, so a new field needs the right
// role there.
constexpr flash_fault_kind kinds[] = {
	{"program-timeout", "N",
	 "the N-th byte program from now times out: DQ5 rises, the byte is not written, "
	 "0xF0 ends it",
	 arm_program_timeout,
	 [](const sim_flash &r) { return countdown_text(r.program_timeout_in, "program"); },
	 &sim_flash::program_timeouts},
	{"erase-timeout", "N",
	 "the N-th sector erase from now times out: DQ5 rises, the sector is left as it was",
	 arm_erase_timeout,
	 [](const sim_flash &r) { return countdown_text(r.erase_timeout_in, "erase"); },
	 &sim_flash::erase_timeouts},
	{"protect", "OFFSET [LENGTH]",
	 "the sectors from OFFSET (LENGTH bytes, default one sector) ignore program and "
	 "erase, which complete normally",
	 arm_protect,
	 [](const sim_flash &r) {
		 return r.protect_end > r.protect_start
				? cat(hex(r.protect_start), "-", hex(r.protect_end - 1))
				: std::string("off");
	 },
	 &sim_flash::protected_ops},
	{"busy", "K", "every program and erase stays busy for K more status reads (0: off)",
	 arm_busy,
	 [](const sim_flash &r) {
		 return r.busy_extra ? cat("+", std::to_string(r.busy_extra), " reads")
				     : std::string("off");
	 },
	 &sim_flash::slowed_ops},
	{"power-cut", "N [--torn]",
	 "the process is killed (SIGKILL) at the N-th bus write cycle from now, before the "
	 "cycle takes effect; --torn: a cycle that starts a program leaves the byte partly "
	 "programmed, one that starts an erase leaves the first half of the sector erased",
	 arm_power_cut,
	 [](const sim_flash &r) {
		 // The torn flag means something only together with a count, so it is not shown when no
		 // cut is armed.
		 return r.power_cut_in ? cat(countdown_text(r.power_cut_in, "cycle"),
					     r.power_cut_torn ? ", torn" : "")
				       : std::string("off");
	 },
	 &sim_flash::power_cuts},
};

// Typical times of a 3 V byte-wide parallel NOR chip with this command set
// and 64 KiB sectors, as such chips' data sheets give them: a byte program
// 9 us (at most 300 us), a sector erase 0.7 s (at most 15 s).
constexpr flash_timing_profile profiles[] = {
	{"off", 0, 0, "operations take only their status reads (the default)"},
	{"typical", 9, 700,
	 "typical times of a 3 V byte-wide NOR chip with this command set and 64 KiB sectors, "
	 "from such chips' data sheets (at most 300 us and 15 s)"},
};

// Caps that keep a mistyped number from hanging a card: a second a byte,
// a minute a sector.
constexpr u32_t max_program_us = 1000000;
constexpr u32_t max_erase_ms = 60000;

// Applies one word to `r`. A profile sets both times and a key only its own, so order matters:
// "typical erase_ms=100" ends at 9 us and 100 ms, while "erase_ms=100 typical" ends at 9 us and
// 700 ms.
bool timing_word(sim_flash &r, std::string_view word, std::string &err)
{
	for (const flash_timing_profile &p : profiles) {
		if (word == p.name) {
			r.program_us = p.program_us;
			r.erase_ms = p.erase_ms;
			return true;
		}
	}
	struct key {
		std::string_view name;
		u32_t sim_flash::*field;
		u32_t max;
	};
	static constexpr key keys[] = {
		{"program_us", &sim_flash::program_us, max_program_us},
		{"erase_ms", &sim_flash::erase_ms, max_erase_ms},
	};
	size_t eq = word.find('=');
	for (const key &k : keys) {
		// Without the npos test a bare "erase_ms" would match, as substr(0, npos) is the whole
		// word; it has to fall through to the unknown-timing message.
		if (eq == std::string_view::npos || word.substr(0, eq) != k.name)
			continue;
		// parse_u64 takes a C string, and a string_view need not end in a NUL, hence the copy.
		std::string value(word.substr(eq + 1));
		u64_t v;
		if (!parse_u64(value.c_str(), v) || v > k.max) {
			err = cat(std::string(k.name), " must be a number from 0 to ", std::to_string(k.max));
			return false;
		}
		r.*k.field = static_cast<u32_t>(v);
		return true;
	}
	err = cat("unknown timing '", std::string(word), "' (a profile, program_us=N or erase_ms=N)");
	return false;
}

}  // namespace

std::span<const flash_timing_profile> flash_timing_profiles()
{
	return profiles;
}

bool flash_timing_set(sim_flash &rec, std::span<const std::string> words, std::string &err)
{
	if (words.empty()) {
		err = "no timing given";
		return false;
	}
	// The words work on a copy, so a bad word after good ones leaves the caller's record as it
	// was.
	sim_flash r = rec;
	for (const std::string &w : words)
		if (!timing_word(r, w, err))
			return false;
	rec = r;
	return true;
}

bool flash_timing_parse(sim_flash &rec, std::string_view text, std::string &err)
{
	std::vector<std::string> words;
	size_t i = 0;
	while (i < text.size()) {
		size_t end = text.find_first_of(" ,\t", i);
		if (end == std::string_view::npos)
			end = text.size();
		// Neighbouring separators enclose an empty piece, which is skipped: "typical,
		// erase_ms=100" gives two words. Text of separators alone gives none, and flash_timing_set
		// then refuses it.
		if (end > i)
			words.emplace_back(text.substr(i, end - i));
		i = end + 1;
	}
	return flash_timing_set(rec, words, err);
}

std::string flash_timing_text(const sim_flash &r)
{
	if (r.program_us == 0 && r.erase_ms == 0)
		return "off";
	std::string out = cat("program ", std::to_string(r.program_us), " us, erase ",
			      std::to_string(r.erase_ms), " ms");
	// The profile is recognised by its values, not remembered: program_us=9 with erase_ms=700 also
	// shows "(typical)". The "off" row cannot match here, since two zeros have returned above.
	for (const flash_timing_profile &p : profiles)
		if (p.program_us == r.program_us && p.erase_ms == r.erase_ms)
			out += cat(" (", p.name, ")");
	return out;
}

void flash_record_merge(sim_flash &stored, const sim_flash &base, const sim_flash &mine)
{
// Expands to one merge_field call per entry of SIM_FLASH_FIELDS, so a field added to that list is
// merged by its role without a change here.
#define MERGE_FIELD(type, name, role) merge_field(field_role::role, stored.name, base.name, mine.name);
	SIM_FLASH_FIELDS(MERGE_FIELD)
#undef MERGE_FIELD
}

std::span<const flash_fault_kind> flash_fault_kinds()
{
	return kinds;
}

const flash_fault_kind *find_flash_fault(std::string_view name)
{
	for (const flash_fault_kind &k : kinds)
		if (name == k.name)
			return &k;
	return nullptr;
}

void flash_faults_clear(sim_flash &r)
{
// Goes by role: count-downs and fault settings drop to 0, which the stats show as "off", and
// fields of other roles keep their values.
#define CLEAR_FIELD(type, name, role)                                                   \
	if (field_role::role == field_role::countdown || field_role::role == field_role::fault) \
		r.name = 0;
	SIM_FLASH_FIELDS(CLEAR_FIELD)
#undef CLEAR_FIELD
}

std::string flash_stats_text(const sim_flash &r)
{
	struct counter_row {
		const char *label;
		u32_t sim_flash::*field;
	};
	static constexpr counter_row rows[] = {
		{"write cycles", &sim_flash::cycles},
		{"byte programs", &sim_flash::programs},
		{"sector erases", &sim_flash::erases},
		{"resets", &sim_flash::resets},
		{"aborted sequences", &sim_flash::aborts},
		{"status reads", &sim_flash::status_reads},
	};
	std::string out;
	char line[160];
	for (const counter_row &c : rows) {
		std::snprintf(line, sizeof line, "%-18s %u\n", c.label, r.*c.field);
		out += line;
	}
	for (const flash_fault_kind &k : kinds) {
		// The string that armed() returns lives until the end of this full expression, so its
		// c_str() is valid for the whole snprintf call.
		std::snprintf(line, sizeof line, "fault %-16s %-26s taken %u\n", k.name,
			      k.armed(r).c_str(), r.*k.taken);
		out += line;
	}
	std::snprintf(line, sizeof line, "%-18s %s\n", "timing", flash_timing_text(r).c_str());
	out += line;
	// busy_us is split into seconds and a remainder padded to six digits; without the padding
	// 1000042 would read 1.42 instead of 1.000042.
	std::snprintf(line, sizeof line, "%-18s %llu.%06llu s\n", "modeled busy time",
		      static_cast<unsigned long long>(r.busy_us / 1000000),
		      static_cast<unsigned long long>(r.busy_us % 1000000));
	out += line;
	return out;
}
