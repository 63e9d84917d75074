/*
 * The decoder of byte stores and loads: the encodings compilers emit for a
 * volatile byte access (with every addressing form), and instructions that
 * must be left to single-stepping.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "interposer/flash_insn.h"

namespace {

// The order is the x86-64 register numbering used by ModRM, SIB and REX, so an enumerator serves
// both as an index into insn_regs::r and as the register number a load is expected to report.
// Reordering would break both uses.
enum reg_no { rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8, r9, r10, r11, r12, r13, r14, r15 };

// Register n holds 0x1000 * (n + 1) + 0x11 * n: distinct values.
insn_regs sample_regs()
{
	insn_regs r{};
	// For rdi, i is 7, which gives 0x8000 + 0x77 = 0x8077. The low bytes run 0x00, 0x11, up to
	// 0xFF, so they differ as well, and a store that takes its byte from the wrong register shows
	// up in the value.
	for (int i = 0; i < 16; i++)
		r.r[i] = 0x1000u * static_cast<u64_t>(i + 1) + 0x11u * static_cast<u64_t>(i);
	// This stands for the address of the instruction being decoded, not of the next one; the
	// rip-relative row adds the instruction's length itself.
	r.rip = 0x400000;
	return r;
}

// One encoding with the result expected of it. The form is compared for loads alone, so the low8
// in the store rows is only a filler.
struct decode_case {
	const char *text;
	std::vector<u8_t> code;
	insn_kind kind;
	u8_t length;
	u64_t addr;
	u8_t value;  // store: the byte; load: the destination register
	load_form form;
};

// Has to be defined before the table below, whose initializers read it: objects at namespace scope
// in one source file are initialized in order of definition.
const insn_regs R = sample_regs();

// The rows cover the special cases of the encoding. Register field 4 is ah without a REX prefix,
// while a bare 0x40 turns field 6 from dh into sil. A base of rsp needs a SIB byte, r13 needs an
// explicit zero displacement, and SIB base 5 with mod 0 means no base: rcx*4+0x1000 is 0x2011 * 4
// + 0x1000 = 0x9044. A rip-relative address counts from the end of the instruction, immediate
// included: 0x400000 + 7 + 0x10 = 0x400017.
const decode_case known[] = {
	{"mov [rax], dl", {0x88, 0x10}, insn_kind::store, 2,
	 R.r[rax], u8_t(R.r[rdx]), load_form::low8},
	{"mov [rdi], sil", {0x40, 0x88, 0x37}, insn_kind::store, 3,
	 R.r[rdi], u8_t(R.r[rsi]), load_form::low8},
	{"mov [rdi], r8b", {0x44, 0x88, 0x07}, insn_kind::store, 3,
	 R.r[rdi], u8_t(R.r[r8]), load_form::low8},
	{"mov [rsi+rcx], ah", {0x88, 0x24, 0x0E}, insn_kind::store, 3,
	 R.r[rsi] + R.r[rcx], u8_t(R.r[rax] >> 8), load_form::low8},
	{"mov [rdi+rdx+1], r10b", {0x44, 0x88, 0x54, 0x17, 0x01}, insn_kind::store, 5,
	 R.r[rdi] + R.r[rdx] + 1, u8_t(R.r[r10]), load_form::low8},
	{"mov [rcx*4+0x1000], dl", {0x88, 0x14, 0x8D, 0x00, 0x10, 0x00, 0x00}, insn_kind::store, 7,
	 R.r[rcx] * 4 + 0x1000, u8_t(R.r[rdx]), load_form::low8},
	{"mov [rax+r12], al", {0x42, 0x88, 0x04, 0x20}, insn_kind::store, 4,
	 R.r[rax] + R.r[r12], u8_t(R.r[rax]), load_form::low8},
	{"mov [rsp], al", {0x88, 0x04, 0x24}, insn_kind::store, 3,
	 R.r[rsp], u8_t(R.r[rax]), load_form::low8},
	{"mov [r13+0], al", {0x41, 0x88, 0x45, 0x00}, insn_kind::store, 4,
	 R.r[r13], u8_t(R.r[rax]), load_form::low8},
	{"mov [rbp-0x10], cl", {0x88, 0x4D, 0xF0}, insn_kind::store, 3,
	 R.r[rbp] - 0x10, u8_t(R.r[rcx]), load_form::low8},
	{"mov byte [rdi+0xaaa], 0xaa",
	 {0xC6, 0x87, 0xAA, 0x0A, 0x00, 0x00, 0xAA}, insn_kind::store, 7,
	 R.r[rdi] + 0xAAA, 0xAA, load_form::low8},
	{"mov byte [rdi-1], 0x55", {0xC6, 0x47, 0xFF, 0x55}, insn_kind::store, 4,
	 R.r[rdi] - 1, 0x55, load_form::low8},
	{"mov byte [r9], 0x30", {0x41, 0xC6, 0x01, 0x30}, insn_kind::store, 4,
	 R.r[r9], 0x30, load_form::low8},
	{"mov byte [rip+0x10], 0xf0",
	 {0xC6, 0x05, 0x10, 0x00, 0x00, 0x00, 0xF0}, insn_kind::store, 7,
	 R.rip + 7 + 0x10, 0xF0, load_form::low8},
	{"mov [moffs], al",
	 {0xA2, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}, insn_kind::store, 9,
	 0x1122334455667788, u8_t(R.r[rax]), load_form::low8},
	{"movzx eax, [rdi]", {0x0F, 0xB6, 0x07}, insn_kind::load, 3,
	 R.r[rdi], rax, load_form::zero32},
	{"movzx r8d, [rsi+rdx]", {0x44, 0x0F, 0xB6, 0x04, 0x16}, insn_kind::load, 5,
	 R.r[rsi] + R.r[rdx], r8, load_form::zero32},
	{"movzx ax, [rdi]", {0x66, 0x0F, 0xB6, 0x07}, insn_kind::load, 4,
	 R.r[rdi], rax, load_form::zero16},
	{"movzx rax, [rdi]", {0x48, 0x0F, 0xB6, 0x07}, insn_kind::load, 4,
	 R.r[rdi], rax, load_form::zero64},
	{"movsx eax, [rdi]", {0x0F, 0xBE, 0x07}, insn_kind::load, 3,
	 R.r[rdi], rax, load_form::sign32},
	{"movsx rdx, [rax+8]", {0x48, 0x0F, 0xBE, 0x50, 0x08}, insn_kind::load, 5,
	 R.r[rax] + 8, rdx, load_form::sign64},
	{"mov al, [rdi]", {0x8A, 0x07}, insn_kind::load, 2,
	 R.r[rdi], rax, load_form::low8},
	{"mov ah, [rdi]", {0x8A, 0x27}, insn_kind::load, 2,
	 R.r[rdi], rax, load_form::high8},
	{"mov sil, [rdi]", {0x40, 0x8A, 0x37}, insn_kind::load, 3,
	 R.r[rdi], rsi, load_form::low8},
	{"mov r9b, [rcx]", {0x44, 0x8A, 0x09}, insn_kind::load, 3,
	 R.r[rcx], r9, load_form::low8},
	{"mov al, [moffs]",
	 {0xA0, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}, insn_kind::load, 9,
	 0x0102030405060708, rax, load_form::low8},
};

// Some rows do touch a byte in memory but are more than a plain move: xchg both reads and writes,
// cmp and add also compute, and the 0x64 and 0x67 prefixes change how the address is formed. A REX
// prefix counts only directly before the opcode, so 0x40 followed by 0x66 must not be taken as
// one.
const std::vector<std::vector<u8_t>> unknown = {
	{0x66, 0xC7, 0x00, 0xAA, 0xAA},  // mov word [rax], 0xaaaa
	{0x89, 0x07},                    // mov [rdi], eax
	{0xAA},                          // stosb
	{0xF3, 0xAA},                    // rep stosb
	{0x86, 0x07},                    // xchg [rdi], al
	{0x88, 0xC0},                    // mov al, al: no memory operand
	{0xC6, 0xF8, 0x00},              // xabort
	{0xC6, 0x48, 0x01, 0x00},        // C6 with reg field 1
	{0x80, 0x3F, 0x00},              // cmp byte [rdi], 0
	{0x02, 0x07},                    // add al, [rdi]
	{0x64, 0x88, 0x07},              // mov fs:[rdi], al
	{0x67, 0x88, 0x07},              // mov [edi], al
	{0xF0, 0x86, 0x07},              // lock xchg
	{0x40, 0x66, 0x88, 0x07},        // REX before another prefix
	{0x0F, 0xB7, 0x07},              // movzx eax, word [rdi]
};

}  // namespace

TEST(InsnTest, DecodesTheByteAccessesCompilersEmit)
{
	for (const decode_case &c : known) {
		insn_access a;
		// The decoder is given no length and these rows hold just the instruction, so it must not
		// look past the last byte. ASSERT is used because the fields of a mean nothing after a
		// refusal.
		ASSERT_TRUE(insn_decode(c.code.data(), R, a)) << c.text;
		EXPECT_EQ(a.kind, c.kind) << c.text;
		EXPECT_EQ(a.length, c.length) << c.text;
		EXPECT_EQ(a.addr, c.addr) << c.text;
		// The value column has two meanings: the byte written for a store, the destination
		// register number for a load.
		if (c.kind == insn_kind::store) {
			EXPECT_EQ(a.value, c.value) << c.text;
		} else {
			EXPECT_EQ(a.reg, c.value) << c.text;
			EXPECT_EQ(a.form, c.form) << c.text;
		}
	}
}

TEST(InsnTest, LeavesEverythingElseToSingleStepping)
{
	for (const std::vector<u8_t> &code : unknown) {
		std::vector<u8_t> padded = code;
		// A refused encoding can be as short as one byte, and the decoder has no length to stop
		// at. Sixteen bytes exceed the 15 that an x86 instruction may have, so whatever it
		// examines lies inside the vector.
		padded.resize(16, 0);
		insn_access a;
		EXPECT_FALSE(insn_decode(padded.data(), R, a)) << std::hex << int(code[0]);
	}
}

// Builds the decoded access by hand, so the register write is checked independently of
// insn_decode.
TEST(InsnTest, LoadsWriteTheRegisterLikeTheInstruction)
{
	struct load_case {
		load_form form;
		u8_t value;
		u64_t want;
	};
	// All eight bytes differ, which shows exactly which of them a load replaced and which it kept.
	const u64_t before = 0x1122334455667788;
	// 0xF0 has its top bit set, so zero and sign extension give different results; 0x70 shows that
	// sign64 fills with zeros when that bit is clear. Writes of 8 and 16 bits keep the rest of the
	// register, whereas a 32-bit write clears the upper half: sign32 gives 0x00000000FFFFFFF0, not
	// all ones.
	const load_case cases[] = {
		{load_form::low8, 0xF0, 0x11223344556677F0},
		{load_form::high8, 0xF0, 0x112233445566F088},
		{load_form::zero16, 0xF0, 0x11223344556600F0},
		{load_form::sign16, 0xF0, 0x112233445566FFF0},
		{load_form::zero32, 0xF0, 0x00000000000000F0},
		{load_form::sign32, 0xF0, 0x00000000FFFFFFF0},
		{load_form::zero64, 0xF0, 0x00000000000000F0},
		{load_form::sign64, 0xF0, 0xFFFFFFFFFFFFFFF0},
		{load_form::sign64, 0x70, 0x0000000000000070},
	};
	for (const load_case &c : cases) {
		insn_regs regs{};
		regs.r[r11] = before;
		insn_access a;
		a.kind = insn_kind::load;
		a.reg = r11;
		a.form = c.form;
		insn_apply_load(a, regs, c.value);
		EXPECT_EQ(regs.r[r11], c.want) << static_cast<int>(c.form);
	}
}
