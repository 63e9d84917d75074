/*
 * `ruksim flash`: a card's flash from outside, the way a programmer on the
 * bench sees it (read, write and erase flash.bin directly under the card
 * lock: no bus cycles, nothing counted; the flash window then shows the
 * new bytes), the chip's counters, the faults armed on the chip and its
 * timing model. Subcommands and fault kinds are table rows;
 * the help text is made from them.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/file_util.h"
#include "base/str_cat.h"
#include "base/value_text.h"
#include "card/card_state.h"
#include "chip/flash_bus.h"
#include "chip/flash_chip.h"
#include "chip/flash_record.h"
#include "cli/cli.h"

namespace {

using sub_args = std::span<char *const>;

// Checks the words of a subcommand, takes the card lock and then works either on flash.bin or on
// the flash record in the card's state. Reading, writing and erasing go straight to the file, and
// the two that change it finish with a bus refresh under the same lock. Counters, faults and
// timing belong to the state, which is loaded, changed in memory and saved only if the change was
// accepted. Dispatch and help both run over one subcommand table, so a new row is enough to make a
// handler reachable and listed.
bool flash_range(const char *off_text, const char *len_text, u64_t &off, u64_t &len,
		 std::string &err)
{
	if (!parse_u64(off_text, off) || !parse_u64(len_text, len)) {
		err = "OFFSET and LENGTH must be numbers";
		return false;
	}
	// OFFSET is tested first so that the subtraction cannot wrap, and OFFSET + LENGTH is never
	// formed, as it could overflow. With 8 MiB of flash, 0x7FFFFF with length 2 fails (1 byte is
	// left), while length 0 at 0x800000 passes.
	if (off > card_flash_size || len > card_flash_size - off) {
		err = cat("the range is outside the flash (", std::to_string(card_flash_size),
			  " bytes)");
		return false;
	}
	return true;
}

bool read_input(const char *file, std::string &data)
{
	if (std::strcmp(file, "-") != 0)
		return read_whole_file(file, data);
	char buf[65536];
	size_t n;
	// A short read is no error and the loop goes on until fread gives 0, which means end of input
	// or a failure; the ferror below tells them apart.
	while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0)
		data.append(buf, n);
	return !std::ferror(stdin);
}

bool write_output(const char *file, const std::string &data)
{
	if (std::strcmp(file, "-") == 0)
		return cli_print(data);
	std::FILE *f = std::fopen(file, "wb");
	if (!f)
		return false;
	bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
	// fclose comes first so that the file is closed after a short write too. Its result counts
	// because buffered bytes may reach the disk, and fail, only there.
	return std::fclose(f) == 0 && ok;
}

int flash_read(const std::string &dir, sub_args a)
{
	if (a.size() != 3)
		return cli_fail("flash: read OFFSET LENGTH FILE");
	u64_t off, len;
	std::string err;
	if (!flash_range(a[0], a[1], off, len, err))
		return cli_fail("flash read: " + err);
	// At most the size of the flash, as the range has been checked by now.
	std::string data(len, '\0');
	{
		// The lock covers only the copy out of flash.bin; FILE is written after it is released, so
		// a slow pipe does not block the card.
		card_lock lock(dir, false);
		if (lock.busy())
			return cli_lock_busy(lock);
		if (!read_file_at(card_path(dir, card_flash_file), data.data(), len,
				  static_cast<off_t>(off)))
			return cli_fail(cat("flash read: ", std::strerror(errno)));
	}
	if (!write_output(a[2], data))
		return cli_fail(cat("flash read: ", a[2], ": ", std::strerror(errno)));
	return 0;
}

int flash_write(const std::string &dir, sub_args a)
{
	if (a.size() != 2)
		return cli_fail("flash: write OFFSET FILE");
	std::string data, err;
	// Read in full before the lock is taken, because standard input may take any time to end. The
	// length for the range check is known only then.
	if (!read_input(a[1], data))
		return cli_fail(cat("flash write: ", a[1], ": ", std::strerror(errno)));
	u64_t off, len;
	// The size goes through text so that flash_range checks it by the same rule as a LENGTH that
	// was typed.
	std::string len_text = std::to_string(data.size());
	if (!flash_range(a[0], len_text.c_str(), off, len, err))
		return cli_fail("flash write: " + err);
	cli_card held(dir, true, false);
	if (held.failed())
		return held.status;
	// Replaces bytes instead of programming them: 0xF0 stored over 0x0F gives 0xF0 here, but 0x00
	// through the window, where bits are only cleared.
	if (!write_file_at(card_path(dir, card_flash_file), data.data(), len,
			   static_cast<off_t>(off)))
		return cli_fail(cat("flash write: ", std::strerror(errno)));
	// Has to follow the file write and stay under the lock. It returns a negative errno value,
	// hence the sign change for strerror; the new bytes are in flash.bin even when it fails.
	if (int rc = bus_refresh(dir))
		return cli_fail(cat("flash write: ", std::strerror(-rc)));
	return 0;
}

int flash_erase(const std::string &dir, sub_args a)
{
	if (a.size() != 2)
		return cli_fail("flash: erase OFFSET LENGTH");
	u64_t off, len;
	std::string err;
	if (!flash_range(a[0], a[1], off, len, err))
		return cli_fail("flash erase: " + err);
	// Offset 0x8000 is refused, not rounded down, as rounding would wipe bytes that were not
	// named.
	if (off % card_flash_sector || len % card_flash_sector)
		return cli_fail("flash erase: OFFSET and LENGTH must be whole sectors (0x10000)");
	std::string erased(len, '\xff');
	cli_card held(dir, true, false);
	if (held.failed())
		return held.status;
	if (!write_file_at(card_path(dir, card_flash_file), erased.data(), len,
			   static_cast<off_t>(off)))
		return cli_fail(cat("flash erase: ", std::strerror(errno)));
	if (int rc = bus_refresh(dir))
		return cli_fail(cat("flash erase: ", std::strerror(-rc)));
	return 0;
}

int flash_stats(const std::string &dir, sub_args a)
{
	if (!a.empty())
		return cli_fail("flash: stats takes no arguments");
	card_state card;
	std::string err;
	// Gets a copy of the state and lets go of the lock, so printing happens without it.
	if (int status = cli_load(dir, card))
		return status;
	return cli_print(flash_stats_text(card.rec.flash)) ? 0 : 1;
}

int flash_fault(const std::string &dir, sub_args a)
{
	if (a.empty())
		return cli_fail("flash: fault KIND [ARGS] or fault --clear (see ruksim help)");
	bool clear = std::strcmp(a[0], "--clear") == 0;
	// Null for --clear as well as for an unknown kind, so the two are told apart by the flag. Past
	// these checks kind is null only when clear is set, and the arm call below relies on that.
	const flash_fault_kind *kind = find_flash_fault(a[0]);
	if (!clear && !kind)
		return cli_fail(cat("flash fault: unknown kind '", a[0], "' (see ruksim help)"));
	if (clear && a.size() != 1)
		return cli_fail("flash fault: --clear takes no arguments");
	cli_card held(dir, true);
	if (held.failed())
		return held.status;
	card_state &card = held.card;
	std::string err;
	if (clear) {
		// Leaves through the same save as arming does.
		flash_faults_clear(card.rec.flash);
	} else if (!kind->arm(card.rec.flash, a.subspan(1), err)) {
		// Returns before the save, so whatever arm had changed in memory is dropped with the
		// loaded state. The message shows the kind's argument form, and the reason if there is
		// one.
		return cli_fail(cat("flash fault: ", kind->name, " ", kind->args,
				    err.empty() ? "" : ": ", err));
	}
	if (!card_save(dir, card, err))
		return cli_fail(err);
	return 0;
}

int flash_timing(const std::string &dir, sub_args a)
{
	if (a.empty())
		return cli_fail("flash: timing PROFILE | program_us=N erase_ms=N (see ruksim help)");
	std::vector<std::string> words(a.begin(), a.end());
	cli_card held(dir, true);
	if (held.failed())
		return held.status;
	card_state &card = held.card;
	std::string err;
	// Setting all words in one call before the save makes the command all or nothing: one bad word
	// leaves the stored timing as it was.
	if (!flash_timing_set(card.rec.flash, words, err))
		return cli_fail("flash timing: " + err);
	if (!card_save(dir, card, err))
		return cli_fail(err);
	return 0;
}

struct flash_sub {
	const char *name;
	int (*run)(const std::string &dir, sub_args args);
	const char *usage;
	const char *summary;
};

// The name is what cmd_flash compares with the command line; usage and summary only feed the help.
// The order here is the order printed.
constexpr flash_sub subs[] = {
	{"read", flash_read, "read OFFSET LENGTH FILE", "copy flash bytes to FILE (- for stdout)"},
	{"write", flash_write, "write OFFSET FILE",
	 "store FILE's bytes (- for stdin) as they are"},
	{"erase", flash_erase, "erase OFFSET LENGTH", "set whole sectors to 0xFF"},
	{"stats", flash_stats, "stats", "the chip's counters and armed faults"},
	{"fault", flash_fault, "fault KIND [ARGS] | fault --clear",
	 "arm a chip fault (kinds below), or disarm all"},
	{"timing", flash_timing, "timing PROFILE | program_us=N erase_ms=N",
	 "how long a program and an erase take (below)"},
};

// TEXT in lines of at most WIDTH columns, each indented by INDENT blanks.
std::string wrap(std::string_view text, size_t indent, size_t width)
{
	std::string out, line;
	while (!text.empty()) {
		size_t end = text.find(' ');
		std::string_view word = text.substr(0, end);
		// The last word has no blank after it. Without the test, npos + 1 would wrap to 0 and the
		// same text would come round forever.
		text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
		// The 1 is the blank before the word. With indent 6 and width 80, a line of 70 characters
		// still takes a word of 3 (6 + 70 + 1 + 3 = 80), but not one of 4. A word too long for any
		// line is put on its own line uncut, and the test for an empty line avoids a blank line
		// before it.
		if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
			out += cat(std::string(indent, ' '), line, "\n");
			line.clear();
		}
		line += cat(line.empty() ? "" : " ", word);
	}
	if (!line.empty())
		out += cat(std::string(indent, ' '), line, "\n");
	return out;
}

}  // namespace

int cmd_flash(cli_args args)
{
	if (args.size() < 2)
		return cli_fail("flash: usage: ruksim flash DIR read|write|erase|stats|fault ...");
	std::string dir = args[0];
	if (!cli_is_card(dir))
		return cli_bad_input;
	// The handlers get what follows the subcommand: `flash DIR read 0 16 -` calls flash_read with
	// 0, 16 and -.
	for (const flash_sub &s : subs)
		if (std::strcmp(args[1], s.name) == 0)
			return s.run(dir, args.subspan(2));
	return cli_fail(cat("flash: unknown subcommand '", args[1], "' (see ruksim help)"));
}

std::string flash_help()
{
	std::string chip = cat(
		"The flash window is a byte-wide NOR flash chip with the common unlock-cycle "
		"command set. Reads in read mode come from flash.bin; every byte written into "
		"the window is a bus cycle. Program: 0xAA@0xAAA 0x55@0x555 0xA0@0xAAA DATA@ADDR "
		"(the byte becomes old & DATA). Sector erase: 0xAA@0xAAA 0x55@0x555 0x80@0xAAA "
		"0xAA@0xAAA 0x55@0x555 0x30@SECTOR (64 KiB to 0xFF). 0xF0 returns to read mode, "
		"as does any cycle out of sequence. While a program or erase runs, reads return "
		"status (DQ7 the complement of the data, DQ6 toggling, DQ5 time-out, DQ3/DQ2 "
		"erase); a program completes after ",
		std::to_string(chip_program_reads), " status read, an erase after ",
		std::to_string(chip_erase_reads),
		" (plus the busy fault). The chip counts into the flash record (ruksim show DIR "
		"flash).");
	std::string out = cat("\n", wrap(chip, 0, 80), "\n  ruksim flash DIR SUBCOMMAND ...\n");
	// Shared by all the table rows below. snprintf cuts at 199 characters and would drop the
	// newline with the rest, so a row's texts have to stay below that; long descriptions go
	// through wrap instead.
	char line[200];
	for (const flash_sub &s : subs) {
		std::snprintf(line, sizeof line, "    %-36s %s\n", s.usage, s.summary);
		out += line;
	}
	out += "\nFlash fault kinds (ruksim flash DIR fault KIND ARGS):\n";
	for (const flash_fault_kind &k : flash_fault_kinds()) {
		std::snprintf(line, sizeof line, "  %s %s\n", k.name, k.args);
		out += line;
		out += wrap(k.doc, 6, 80);
	}
	out += "A window selection that fails is a request fault: ruksim fail DIR SET_FLASH_WINDOW\n"
	       "EIO --after M --times 1.\n";
	std::string timing = cat(
		"Timing model (ruksim flash DIR timing ...): a program or erase also stays busy until "
		"its time has passed on the wall clock, program_us microseconds a byte and erase_ms "
		"milliseconds a sector, however fast the host traps the cycles; the stats show the "
		"setting and the modeled busy time of the operations started, what the same work "
		"takes on a real chip. Keys not given keep their value. New cards take their timing "
		"from ",
		flash_timing_env, " (the same words, separated by blanks or commas), otherwise off. "
		"Profiles:");
	out += "\n" + wrap(timing, 0, 80);
	for (const flash_timing_profile &p : flash_timing_profiles()) {
		std::snprintf(line, sizeof line, "  %-9s program %u us, erase %u ms\n", p.name,
			      p.program_us, p.erase_ms);
		out += line;
		out += wrap(p.doc, 6, 80);
	}
	return out;
}
