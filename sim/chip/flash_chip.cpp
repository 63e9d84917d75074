/*
 * The flash chip's command state machine (see flash_chip.h). A program
 * clears bits only (new = old & data), an erase sets its 64 KiB sector to
 * 0xFF; both take effect when their busy period ends, so a time-out or a
 * power cut before that leaves the array as it was. Faults come from the
 * card's flash record: count-downs for time-outs and the power cut, a
 * protected range, extra busy reads. The timing model adds a deadline on
 * the caller's clock; the modeled time of every operation started is added
 * up (busy_us), which is what the same work takes on a real chip.
 */
#include "chip/flash_chip.h"

#include <cstring>

namespace {

bool at(u32_t addr, u32_t cmd_addr)
{
	return (addr & chip_addr_mask) == cmd_addr;
}

// Steps a count-down; true at the event that takes it to 0.
bool due(u32_t &countdown)
{
	return countdown != 0 && --countdown == 0;
}

bool protected_addr(const sim_flash &rec, u32_t addr)
{
	return addr >= rec.protect_start && addr < rec.protect_end;
}

u32_t sector_of(u32_t addr)
{
	return addr & ~(card_flash_sector - 1);
}

// Clears the lower half (rounded up) of the bits the program would clear:
// the state of a byte whose programming was cut off part way.
u8_t torn_program(u8_t old, u8_t data)
{
	u8_t to_clear = static_cast<u8_t>(old & ~data);
	int n = (__builtin_popcount(to_clear) + 1) / 2;
	u8_t result = old;
	for (int bit = 0; bit < 8 && n > 0; bit++) {
		if (to_clear & (1u << bit)) {
			result = static_cast<u8_t>(result & ~(1u << bit));
			n--;
		}
	}
	return result;
}

// The window shows the flash: what changes in the array inside the
// selected sector changes there too.
void show(flash_chip &c, u32_t addr, u32_t len)
{
	if (!c.window || !c.window_sector)
		return;
	u32_t sel = *c.window_sector;
	u32_t from = addr > sel ? addr : sel;
	u32_t to = addr + len < sel + card_flash_sector ? addr + len : sel + card_flash_sector;
	if (from < to && to <= c.size)
		std::memcpy(c.window + (from - sel), c.array + from, to - from);
}

u64_t now(const flash_chip &c)
{
	return c.now_ns ? c.now_ns() : 0;
}

// True once the running operation's modeled time has passed.
bool time_passed(const flash_chip &c)
{
	return c.regs->done_at_ns == 0 || now(c) >= c.regs->done_at_ns;
}

void start(flash_chip &c, chip_op op, u32_t addr, u8_t data, u32_t base_reads, bool timed_out)
{
	sim_flash &r = *c.rec;
	u64_t takes = op == chip_op::program ? chip_program_ns(r) : chip_erase_ns(r);
	r.busy_us += takes / 1000;
	c.regs->done_at_ns = takes != 0 && c.now_ns ? now(c) + takes : 0;
	c.regs->mode = chip_mode::busy;
	c.regs->op = op;
	c.regs->op_addr = addr;
	c.regs->op_data = data;
	c.regs->op_timed_out = timed_out;
	c.regs->op_ignored = protected_addr(r, addr);
	if (c.regs->op_ignored)
		r.protected_ops++;
	if (r.busy_extra != 0)
		r.slowed_ops++;
	c.regs->reads_left = base_reads + r.busy_extra;
	c.regs->reads_done = 0;
}

void finish(flash_chip &c)
{
	if (!c.regs->op_ignored && !c.regs->op_timed_out) {
		if (c.regs->op == chip_op::program) {
			c.array[c.regs->op_addr] &= c.regs->op_data;
			show(c, c.regs->op_addr, 1);
		} else if (c.regs->op == chip_op::erase) {
			std::memset(c.array + c.regs->op_addr, 0xFF, card_flash_sector);
			show(c, c.regs->op_addr, card_flash_sector);
		}
	}
	c.regs->mode = chip_mode::read;
	c.regs->op = chip_op::none;
}

// The partial effect of a cut at the cycle that would start an operation.
void tear(flash_chip &c, u32_t addr, u8_t value)
{
	if (protected_addr(*c.rec, addr))
		return;
	if (c.regs->mode == chip_mode::program_setup) {
		c.array[addr] = torn_program(c.array[addr], value);
		show(c, addr, 1);
	} else if (c.regs->mode == chip_mode::erase_unlocked2 && value == chip_sector_erase &&
		   sector_of(addr) + card_flash_sector <= c.size) {
		std::memset(c.array + sector_of(addr), 0xFF, card_flash_sector / 2);
		show(c, sector_of(addr), card_flash_sector / 2);
	}
}

// A cycle that does not fit the sequence: back to read mode.
void unexpected(flash_chip &c, u8_t value)
{
	if (value == chip_reset)
		c.rec->resets++;
	else
		c.rec->aborts++;
	c.regs->mode = chip_mode::read;
}

void busy_write(flash_chip &c, u8_t value)
{
	// A running operation ignores writes; after a time-out only the reset
	// gets the chip back.
	if (value == chip_reset && c.regs->op_timed_out) {
		c.rec->resets++;
		c.regs->mode = chip_mode::read;
		c.regs->op = chip_op::none;
	}
}

}  // namespace

cycle_result chip_write(flash_chip &c, u32_t addr, u8_t value)
{
	sim_flash &r = *c.rec;
	if (due(r.power_cut_in)) {
		r.power_cuts++;
		if (r.power_cut_torn && addr < c.size)
			tear(c, addr, value);
		// The card loses power with the host: the chip comes back in read
		// mode, and whatever ran is lost.
		c.regs->mode = chip_mode::read;
		c.regs->op = chip_op::none;
		return cycle_result::power_cut;
	}
	r.cycles++;
	if (addr >= c.size) {
		unexpected(c, value);
		return cycle_result::taken;
	}
	switch (c.regs->mode) {
	case chip_mode::read:
		if (at(addr, chip_unlock_addr1) && value == chip_unlock1)
			c.regs->mode = chip_mode::unlocked1;
		else
			unexpected(c, value);
		break;
	case chip_mode::unlocked1:
		if (at(addr, chip_unlock_addr2) && value == chip_unlock2)
			c.regs->mode = chip_mode::unlocked2;
		else
			unexpected(c, value);
		break;
	case chip_mode::unlocked2:
		if (at(addr, chip_unlock_addr1) && value == chip_program)
			c.regs->mode = chip_mode::program_setup;
		else if (at(addr, chip_unlock_addr1) && value == chip_erase_setup)
			c.regs->mode = chip_mode::erase_setup;
		else
			unexpected(c, value);
		break;
	case chip_mode::program_setup:
		// Whatever the value, even 0xF0, this cycle is the data byte.
		r.programs++;
		if (due(r.program_timeout_in)) {
			r.program_timeouts++;
			start(c, chip_op::program, addr, value, chip_program_reads, true);
		} else {
			start(c, chip_op::program, addr, value, chip_program_reads, false);
		}
		break;
	case chip_mode::erase_setup:
		if (at(addr, chip_unlock_addr1) && value == chip_unlock1)
			c.regs->mode = chip_mode::erase_unlocked1;
		else
			unexpected(c, value);
		break;
	case chip_mode::erase_unlocked1:
		if (at(addr, chip_unlock_addr2) && value == chip_unlock2)
			c.regs->mode = chip_mode::erase_unlocked2;
		else
			unexpected(c, value);
		break;
	case chip_mode::erase_unlocked2:
		if (value == chip_sector_erase && sector_of(addr) + card_flash_sector <= c.size) {
			r.erases++;
			bool timed_out = due(r.erase_timeout_in);
			if (timed_out)
				r.erase_timeouts++;
			start(c, chip_op::erase, sector_of(addr), 0, chip_erase_reads, timed_out);
		} else {
			unexpected(c, value);
		}
		break;
	case chip_mode::busy:
		busy_write(c, value);
		break;
	}
	return cycle_result::taken;
}

u8_t chip_status_read(flash_chip &c, u32_t addr)
{
	if (c.regs->mode != chip_mode::busy)
		return addr < c.size ? c.array[addr] : 0xFF;
	c.rec->status_reads++;
	c.regs->toggle = !c.regs->toggle;
	u8_t status = c.regs->toggle ? chip_dq6 : 0;
	if (c.regs->op == chip_op::program) {
		status |= static_cast<u8_t>(~c.regs->op_data & chip_dq7);
	} else {
		status |= chip_dq3;
		if (c.regs->toggle && sector_of(addr) == c.regs->op_addr)
			status |= chip_dq2;
	}
	c.regs->reads_done++;
	bool over = c.regs->reads_done >= c.regs->reads_left && time_passed(c);
	if (c.regs->op_timed_out) {
		// The time limit passes where the operation would have completed.
		if (over)
			status |= chip_dq5;
	} else if (over) {
		finish(c);
	}
	return status;
}

u64_t chip_program_ns(const sim_flash &rec)
{
	return u64_t{rec.program_us} * 1000;
}

u64_t chip_erase_ns(const sim_flash &rec)
{
	return u64_t{rec.erase_ms} * 1000000;
}

bool chip_busy(const flash_chip &c)
{
	return c.regs->mode == chip_mode::busy;
}

void chip_settle(flash_chip &c)
{
	if (c.regs->mode == chip_mode::busy)
		finish(c);
	c.regs->mode = chip_mode::read;
}
