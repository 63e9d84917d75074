/*
 * Decoding the x86-64 instruction that touched a trapped flash window, so
 * the trap can carry out a single-byte store or load itself and step over
 * it: one fault per access. Only the plain forms compilers emit for a
 * volatile byte access are recognised (mov to and from a byte register,
 * mov of an 8-bit immediate, movzx and movsx from a byte); anything else is
 * left to the caller, which single-steps it. The decoder works on a copy
 * of the registers, so it can be tested on byte strings.
 */
#ifndef RUKSIM_FLASH_INSN_H
#define RUKSIM_FLASH_INSN_H

#include "tv_types.h"

// General registers in the instruction set's numbering (rax, rcx, rdx,
// rbx, rsp, rbp, rsi, rdi, r8..r15) and the address of the instruction.
struct insn_regs {
	u64_t r[16];
	u64_t rip;
};

enum class insn_kind : u8_t { store, load };

// How a load puts the byte into its destination register.
enum class load_form : u8_t {
	low8,       // mov r8: bits 0..7, the rest kept
	high8,      // mov ah/ch/dh/bh: bits 8..15, the rest kept
	zero16,     // movzx r16: bits 0..15, the rest kept
	zero32,     // movzx r32: zero-extended to 64 bits, as every 32-bit write
	zero64,
	sign16,     // movsx
	sign32,
	sign64,
};

struct insn_access {
	insn_kind kind = insn_kind::store;
	u8_t length = 0;  // bytes of the instruction
	u64_t addr = 0;   // effective address of the byte accessed
	u8_t value = 0;   // store: the byte written
	u8_t reg = 0;     // load: destination register
	load_form form = load_form::low8;
};

// Decodes the instruction at CODE (regs.rip is its address) as a one-byte
// memory store or load. False for every other instruction.
bool insn_decode(const u8_t *code, const insn_regs &regs, insn_access &out);
// Puts VALUE, the byte a decoded load read, into its destination register.
void insn_apply_load(const insn_access &a, insn_regs &regs, u8_t value);

#endif
