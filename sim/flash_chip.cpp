/*
 * The flash chip's command state machine (see flash_chip.h). A program
 * clears bits only (new = old & data), an erase sets its 64 KiB sector to
 * 0xFF; both take effect when their busy period ends, so a time-out or a
 * power cut before that leaves the array as it was. Faults come from the
 * card's flash record: count-downs for time-outs and the power cut, a
 * protected range, extra busy reads.
 */
#include "flash_chip.h"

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

void start(flash_chip &c, chip_op op, u32_t addr, u8_t data, u32_t base_reads, bool timed_out)
{
	sim_flash &r = *c.rec;
	c.mode = chip_mode::busy;
	c.op = op;
	c.op_addr = addr;
	c.op_data = data;
	c.op_timed_out = timed_out;
	c.op_ignored = protected_addr(r, addr);
	if (c.op_ignored)
		r.protected_ops++;
	if (r.busy_extra != 0)
		r.slowed_ops++;
	c.reads_left = base_reads + r.busy_extra;
	c.reads_done = 0;
}

void finish(flash_chip &c)
{
	if (!c.op_ignored && !c.op_timed_out) {
		if (c.op == chip_op::program)
			c.array[c.op_addr] &= c.op_data;
		else if (c.op == chip_op::erase)
			std::memset(c.array + c.op_addr, 0xFF, card_flash_sector);
	}
	c.mode = chip_mode::read;
	c.op = chip_op::none;
}

// The partial effect of a cut at the cycle that would start an operation.
void tear(flash_chip &c, u32_t addr, u8_t value)
{
	if (protected_addr(*c.rec, addr))
		return;
	if (c.mode == chip_mode::program_setup)
		c.array[addr] = torn_program(c.array[addr], value);
	else if (c.mode == chip_mode::erase_unlocked2 && value == chip_sector_erase &&
		 sector_of(addr) + card_flash_sector <= c.size)
		std::memset(c.array + sector_of(addr), 0xFF, card_flash_sector / 2);
}

// A cycle that does not fit the sequence: back to read mode.
void unexpected(flash_chip &c, u8_t value)
{
	if (value == chip_reset)
		c.rec->resets++;
	else
		c.rec->aborts++;
	c.mode = chip_mode::read;
}

void busy_write(flash_chip &c, u8_t value)
{
	// A running operation ignores writes; after a time-out only the reset
	// gets the chip back.
	if (value == chip_reset && c.op_timed_out) {
		c.rec->resets++;
		c.mode = chip_mode::read;
		c.op = chip_op::none;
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
		return cycle_result::power_cut;
	}
	r.cycles++;
	if (addr >= c.size) {
		unexpected(c, value);
		return cycle_result::taken;
	}
	switch (c.mode) {
	case chip_mode::read:
		if (at(addr, chip_unlock_addr1) && value == chip_unlock1)
			c.mode = chip_mode::unlocked1;
		else
			unexpected(c, value);
		break;
	case chip_mode::unlocked1:
		if (at(addr, chip_unlock_addr2) && value == chip_unlock2)
			c.mode = chip_mode::unlocked2;
		else
			unexpected(c, value);
		break;
	case chip_mode::unlocked2:
		if (at(addr, chip_unlock_addr1) && value == chip_program)
			c.mode = chip_mode::program_setup;
		else if (at(addr, chip_unlock_addr1) && value == chip_erase_setup)
			c.mode = chip_mode::erase_setup;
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
			c.mode = chip_mode::erase_unlocked1;
		else
			unexpected(c, value);
		break;
	case chip_mode::erase_unlocked1:
		if (at(addr, chip_unlock_addr2) && value == chip_unlock2)
			c.mode = chip_mode::erase_unlocked2;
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
	if (c.mode != chip_mode::busy)
		return addr < c.size ? c.array[addr] : 0xFF;
	c.rec->status_reads++;
	c.toggle = !c.toggle;
	u8_t status = c.toggle ? chip_dq6 : 0;
	if (c.op == chip_op::program) {
		status |= static_cast<u8_t>(~c.op_data & chip_dq7);
	} else {
		status |= chip_dq3;
		if (c.toggle && sector_of(addr) == c.op_addr)
			status |= chip_dq2;
	}
	c.reads_done++;
	if (c.op_timed_out) {
		// The time limit passes where the operation would have completed.
		if (c.reads_done >= c.reads_left)
			status |= chip_dq5;
	} else if (c.reads_done >= c.reads_left) {
		finish(c);
	}
	return status;
}

bool chip_busy(const flash_chip &c)
{
	return c.mode == chip_mode::busy;
}

void chip_settle(flash_chip &c)
{
	if (c.mode == chip_mode::busy)
		finish(c);
	c.mode = chip_mode::read;
}
