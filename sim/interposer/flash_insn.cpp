/*
 * The byte store and load decoder (see flash_insn.h). It reads only the
 * bytes the encoding calls for, in order, so it never reads past the end
 * of the instruction. Prefixes other than REX (and the operand-size prefix
 * of a 16-bit movzx/movsx) make the instruction unknown: segment overrides,
 * lock, rep and address-size prefixes change what the instruction does in
 * ways this decoder does not follow.
 */
#include "interposer/flash_insn.h"

#include <cstdint>

namespace {

constexpr u8_t rex_w = 8, rex_r = 4, rex_x = 2, rex_b = 1;

struct reader {
	const u8_t *code;
	u32_t pos = 0;

	u8_t byte() { return code[pos++]; }
	u64_t le(u32_t n)
	{
		u64_t v = 0;
		for (u32_t i = 0; i < n; i++)
			v |= u64_t{byte()} << (8 * i);
		return v;
	}
};

int64_t sext(u64_t v, u32_t bytes)
{
	u32_t shift = 64 - 8 * bytes;
	return static_cast<int64_t>(v << shift) >> shift;
}

struct modrm {
	u8_t reg;  // the reg field, REX.R applied
	u64_t addr;
};

// Decodes ModRM, SIB and displacement of a memory operand. RIP-relative
// addresses are relative to the end of the instruction, so the caller
// passes how many immediate bytes follow.
bool memory_operand(reader &rd, u8_t rex, const insn_regs &regs, u32_t imm_bytes, modrm &out)
{
	u8_t m = rd.byte();
	u8_t mod = m >> 6, reg = (m >> 3) & 7, rm = m & 7;
	if (mod == 3)
		return false;  // a register operand: no memory access
	out.reg = static_cast<u8_t>(reg | ((rex & rex_r) ? 8 : 0));
	u64_t addr = 0;
	bool rip_relative = false;
	if (rm == 4) {
		u8_t sib = rd.byte();
		u8_t scale = sib >> 6, index = (sib >> 3) & 7, base = sib & 7;
		u8_t full_index = static_cast<u8_t>(index | ((rex & rex_x) ? 8 : 0));
		if (full_index != 4)  // rsp cannot be an index: 4 means none
			addr += regs.r[full_index] << scale;
		if (base == 5 && mod == 0)
			addr += static_cast<u64_t>(sext(rd.le(4), 4));
		else
			addr += regs.r[base | ((rex & rex_b) ? 8 : 0)];
	} else if (rm == 5 && mod == 0) {
		rip_relative = true;
		addr = static_cast<u64_t>(sext(rd.le(4), 4));
	} else {
		addr = regs.r[rm | ((rex & rex_b) ? 8 : 0)];
	}
	if (mod == 1)
		addr += static_cast<u64_t>(sext(rd.le(1), 1));
	else if (mod == 2)
		addr += static_cast<u64_t>(sext(rd.le(4), 4));
	if (rip_relative)
		addr += regs.rip + rd.pos + imm_bytes;
	out.addr = addr;
	return true;
}

// The byte register numbered REG: without a REX prefix, 4..7 are the high
// bytes ah, ch, dh, bh of rax..rbx.
bool high_byte(u8_t rex_seen, u8_t reg)
{
	return !rex_seen && reg >= 4 && reg < 8;
}

u8_t byte_reg(const insn_regs &regs, bool rex_seen, u8_t reg)
{
	if (high_byte(rex_seen, reg))
		return static_cast<u8_t>(regs.r[reg - 4] >> 8);
	return static_cast<u8_t>(regs.r[reg]);
}

load_form extend_form(bool sign, bool opsize, u8_t rex)
{
	if (rex & rex_w)
		return sign ? load_form::sign64 : load_form::zero64;
	if (opsize)
		return sign ? load_form::sign16 : load_form::zero16;
	return sign ? load_form::sign32 : load_form::zero32;
}

}  // namespace

bool insn_decode(const u8_t *code, const insn_regs &regs, insn_access &out)
{
	reader rd{code};
	bool opsize = false;
	u8_t rex = 0;
	bool rex_seen = false;
	u8_t op = rd.byte();
	if (op == 0x66) {
		opsize = true;
		op = rd.byte();
	}
	if ((op & 0xF0) == 0x40) {  // REX must come right before the opcode
		rex = op & 0x0F;
		rex_seen = true;
		op = rd.byte();
	}
	modrm mr{};
	out = insn_access{};
	switch (op) {
	case 0x88:  // mov r/m8, r8
		if (opsize || !memory_operand(rd, rex, regs, 0, mr))
			return false;
		out.kind = insn_kind::store;
		out.value = byte_reg(regs, rex_seen, mr.reg);
		break;
	case 0xC6:  // mov r/m8, imm8 (/0 only)
		if (opsize || !memory_operand(rd, rex, regs, 1, mr) || (mr.reg & 7) != 0)
			return false;
		out.kind = insn_kind::store;
		out.value = rd.byte();
		break;
	case 0x8A:  // mov r8, r/m8
		if (opsize || !memory_operand(rd, rex, regs, 0, mr))
			return false;
		out.kind = insn_kind::load;
		out.reg = high_byte(rex_seen, mr.reg) ? static_cast<u8_t>(mr.reg - 4) : mr.reg;
		out.form = high_byte(rex_seen, mr.reg) ? load_form::high8 : load_form::low8;
		break;
	case 0xA2:  // mov moffs8, al
	case 0xA0:  // mov al, moffs8
		if (opsize)
			return false;
		mr.addr = rd.le(8);
		out.kind = op == 0xA2 ? insn_kind::store : insn_kind::load;
		out.value = static_cast<u8_t>(regs.r[0]);
		out.reg = 0;
		out.form = load_form::low8;
		break;
	case 0x0F: {
		u8_t op2 = rd.byte();
		if (op2 != 0xB6 && op2 != 0xBE)  // movzx, movsx r, r/m8
			return false;
		if (!memory_operand(rd, rex, regs, 0, mr))
			return false;
		out.kind = insn_kind::load;
		out.reg = mr.reg;
		out.form = extend_form(op2 == 0xBE, opsize, rex);
		break;
	}
	default:
		return false;
	}
	out.addr = mr.addr;
	out.length = static_cast<u8_t>(rd.pos);
	return true;
}

void insn_apply_load(const insn_access &a, insn_regs &regs, u8_t value)
{
	u64_t &r = regs.r[a.reg];
	u64_t zx = value;
	u64_t sx = static_cast<u64_t>(static_cast<int64_t>(static_cast<int8_t>(value)));
	switch (a.form) {
	case load_form::low8:
		r = (r & ~u64_t{0xFF}) | zx;
		break;
	case load_form::high8:
		r = (r & ~u64_t{0xFF00}) | (zx << 8);
		break;
	case load_form::zero16:
		r = (r & ~u64_t{0xFFFF}) | zx;
		break;
	case load_form::sign16:
		r = (r & ~u64_t{0xFFFF}) | (sx & 0xFFFF);
		break;
	case load_form::zero32:
	case load_form::zero64:
		r = zx;
		break;
	case load_form::sign32:
		r = sx & 0xFFFFFFFFu;
		break;
	case load_form::sign64:
		r = sx;
		break;
	}
}
