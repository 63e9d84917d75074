/*
 * The one place that touches card windows: mapping them and the single-byte
 * and aligned 32-bit accesses the hardware expects. Window memory is device
 * memory, so every access is volatile and of the stated width.
 */
#include <sys/mman.h>
#include "ruklib.h"
#include "ruk_window.h"

using namespace ruk_internal;

void *ruk_map_window(int fd, u32_t offset, u32_t length)
{
	return mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
}

void ruk_unmap_window(void *window, u32_t length)
{
	munmap(window, length);
}

/* Registers are read as aligned 32-bit words; offset is a byte offset. */
u32_t ruk_reg_read32(const void *reg_window, u32_t offset)
{
	auto reg = static_cast<const volatile u32_t *>(reg_window);
	return reg[offset / 4];
}

/* Byte by byte, ascending: the NVSRAM window takes single-byte accesses. */
void ruk_pcie_memcpy(u8_t *dst, u8_t *src, u32_t size)
{
	auto s = static_cast<const volatile u8_t *>(src);
	auto d = static_cast<volatile u8_t *>(dst);
	for (u32_t i = 0; i < size; i++)
		d[i] = s[i];
}

/* The flash window is only ever accessed one byte at a time. */
u8_t ruk_internal::flash_rd(const char *addr)
{
	return *reinterpret_cast<const volatile u8_t *>(addr);
}

void ruk_internal::flash_wr(char *addr, u8_t value)
{
	*reinterpret_cast<volatile u8_t *>(addr) = value;
}

void ruk_internal::flash_memcpy(u8_t *dst, u8_t *src, u32_t size)
{
	auto s = static_cast<const volatile u8_t *>(src);
	auto d = static_cast<volatile u8_t *>(dst);
	for (u32_t i = 0; i < size; i++)
		d[i] = s[i];
}

/*
 * A run of entries out of a mapped window, byte by byte. The range is
 * checked first, so a bad offset from the driver cannot read past the
 * mapping.
 */
bool ruk_internal::ruk_window_copy(u8_t *dst, void *window, u32_t win_len, u64_t offset, u64_t size)
{
	if (offset > win_len || size > win_len - offset)
		return false;
	ruk_pcie_memcpy(dst, static_cast<u8_t *>(window) + offset, static_cast<u32_t>(size));
	return true;
}
