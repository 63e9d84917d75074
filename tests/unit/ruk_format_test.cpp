/*
 * Package and image header checks, including the checks against the mapped
 * length that keep a truncated or hostile file from being read past its end.
 */
#include <string.h>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "ruk_format.h"

using namespace ruk_internal;

namespace {

/* An image file: header plus payload of `payload` bytes. */
std::vector<u8_t> make_image(u32_t type, u32_t payload, const char *ver = "1.0")
{
	// The 0x5C fill stays in the payload, while the header is zeroed below, so fields not set here
	// read as zero and the text fields end in NUL.
	std::vector<u8_t> f(FW_HDR_SIZE + payload, 0x5C);
	auto *h = reinterpret_cast<fw_hdr_t *>(f.data());
	memset(h, 0, sizeof(*h));
	// The check wants all three copies of the magic intact; the ImageCheck rows damage them one at
	// a time.
	h->hdr_gen.hdr_magic = h->hdr_gen.hdr_magic2 = h->hdr_magic3 = FW_HDR_MAGIC;
	snprintf(h->hdr_gen.hdr_ver, FW_TEXT_LEN, "%s", ver);
	snprintf(h->hdr_gen.hdr_build_ts, FW_TEXT_LEN, "2026-12-01 10:00");
	// hdr_size counts the payload without the header: a 300-byte payload gives a file of 4096 +
	// 300 = 4396 bytes.
	h->hdr_gen.hdr_size = payload;
	h->hdr_gen.hdr_type = type;
	h->hdr_gen.hdr_interruptible = 1;
	return f;
}

/* A package of five images of 100-byte payloads, types 0 to 4. */
std::vector<u8_t> make_package()
{
	std::vector<u8_t> f(PKG_HDR_SIZE, 0);
	auto *p = reinterpret_cast<pkg_hdr_t *>(f.data());
	p->pkg_magic = PKG_MAGIC;
	snprintf(p->pkg_ver, PKG_TEXT_LEN, "PKG-3.1");
	snprintf(p->pkg_build_ts, PKG_TEXT_LEN, "2026-12-01");
	p->pkg_major = 1;
	p->pkg_count = 5;
	for (u32_t i = 0; i < 5; i++) {
		auto img = make_image(i, 100);
		// The insert at the end of the previous pass may have moved the vector's storage, so the
		// header pointer has to be taken again before it is written through.
		p = reinterpret_cast<pkg_hdr_t *>(f.data());
		// Offsets count from the end of the package header, not from the start of the file. The
		// entry must be filled before the insert, while f.size() still marks where this image will
		// begin: 0 for the first, 4196 for the second.
		p->pkg_offset_list[i].pkg_offset = static_cast<u32_t>(f.size() - PKG_HDR_SIZE);
		p->pkg_offset_list[i].pkg_length = static_cast<u32_t>(img.size());
		f.insert(f.end(), img.begin(), img.end());
	}
	return f;
}

// The pointer goes stale once the vector is resized or replaced, so callers ask for it again
// instead of keeping it.
pkg_hdr_t *pkg(std::vector<u8_t> &f) { return reinterpret_cast<pkg_hdr_t *>(f.data()); }
fw_hdr_t *img(std::vector<u8_t> &f) { return reinterpret_cast<fw_hdr_t *>(f.data()); }

struct check_case {
	const char *name;
	// Takes the vector itself rather than a header, so that a row can also shorten, lengthen or
	// replace the whole file.
	std::function<void(std::vector<u8_t> &)> mutate;
	int result;
	const char *message;
};

}  // namespace

TEST(PackageCheck, RefusesWhatItMustAndSaysWhy)
{
	// An offset of 0xFFFFFF00 plus the length 4196 wraps to 3940 in 32 bits, so that row fails if
	// the bounds are summed in 32 bits. An empty message means that the check must print nothing.
	const std::vector<check_case> cases = {
		{"valid", [](auto &) {}, 0, ""},
		{"image given as package", [](auto &f) { f = make_image(3, 2000); }, -1,
		 "Cannot recognize the file format\n"},
		{"major 2, any minor", [](auto &f) { pkg(f)->pkg_major = 2; pkg(f)->pkg_minor = 9; }, -1,
		 "Package major version not match.\n"},
		{"minor ignored", [](auto &f) { pkg(f)->pkg_minor = 77; }, 0, ""},
		{"four images", [](auto &f) { pkg(f)->pkg_count = 4; }, -1,
		 "images count not matched 4, 5\n"},
		{"shorter than its header", [](auto &f) { f.resize(1000); }, -1,
		 "Package file too short (1000 bytes)\n"},
		{"entry beyond the end", [](auto &f) { pkg(f)->pkg_offset_list[3].pkg_offset = 0xFFFFFF00u; },
		 -1, "Package image 3 lies beyond the end of the file\n"},
		{"last image header cut", [](auto &f) {
			 // The offset is read before resize runs. Image 4 starts 4 * 4196 = 16784 bytes after
			 // the package header, and 4095 bytes leave its 4096-byte header one short.
			 f.resize(PKG_HDR_SIZE + pkg(f)->pkg_offset_list[4].pkg_offset + 4095);
		 }, -1, "Package image 4 lies beyond the end of the file\n"},
		{"version not terminated", [](auto &f) { memset(pkg(f)->pkg_ver, 'v', PKG_TEXT_LEN); }, -1,
		 "Package header text field not terminated\n"},
		{"build stamp not terminated",
		 [](auto &f) { memset(pkg(f)->pkg_build_ts, 't', PKG_TEXT_LEN); }, -1,
		 "Package header text field not terminated\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Built anew for each row, so no damage carries over into the next.
		auto f = make_package();
		c.mutate(f);
		// Capture starts after the mutation, so the text compared is what the check alone wrote.
		testing::internal::CaptureStderr();
		EXPECT_EQ(pkg_hdr_sanity_check(pkg(f), f.size()), c.result);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
	}
}

TEST(ImageCheck, RefusesWhatItMustAndSaysWhy)
{
	// The huge payload size added to the 4096-byte header wraps to 4095 in 32 bits and would seem
	// to fit. The last magic differs from the right value, 0x5ACAFE5A, in its lowest bit. Surplus
	// bytes after the payload are accepted.
	const std::vector<check_case> cases = {
		{"valid", [](auto &) {}, 0, ""},
		{"longer file accepted", [](auto &f) { f.resize(f.size() + 5000, 0xEE); }, 0, ""},
		{"payload cut short", [](auto &f) { f.pop_back(); }, -1,
		 "Image payload of 300 bytes runs past the end of the file\n"},
		{"huge payload size", [](auto &f) { img(f)->hdr_gen.hdr_size = 0xFFFFFFFFu; }, -1,
		 "Image payload of 4294967295 bytes runs past the end of the file\n"},
		{"first magic", [](auto &f) { img(f)->hdr_gen.hdr_magic = 0; }, -1, "image magic mismatch\n"},
		{"second magic", [](auto &f) { img(f)->hdr_gen.hdr_magic2 ^= 1; }, -1,
		 "image magic mismatch\n"},
		{"last word only", [](auto &f) { img(f)->hdr_magic3 = 0x5ACAFE5B; }, -1,
		 "image magic mismatch\n"},
		{"header cut", [](auto &f) { f.resize(4000); }, -1, "Image file too short (4000 bytes)\n"},
		{"version not terminated",
		 [](auto &f) { memset(img(f)->hdr_gen.hdr_ver, '7', FW_TEXT_LEN); }, -1,
		 "Image header text field not terminated\n"},
		{"type not examined", [](auto &f) { img(f)->hdr_gen.hdr_type = 99; }, 0, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		auto f = make_image(FTYPE_FIRMWARE, 300);
		c.mutate(f);
		testing::internal::CaptureStderr();
		// The size is read after the mutation, so the check is told the length the file really has
		// now.
		EXPECT_EQ(fw_hdr_sanity_check(img(f), f.size()), c.result);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
	}
}

TEST(PackageImages, LocatesImagesAndPayloads)
{
	auto f = make_package();
	for (int i = 0; i < 5; i++) {
		fw_hdr_t *h = pkg_get_image(pkg(f), i);
		EXPECT_EQ(reinterpret_cast<u8_t *>(h),
			  f.data() + PKG_HDR_SIZE + pkg(f)->pkg_offset_list[i].pkg_offset);
		// make_package gave each image its index as type, so the type proves that the right header
		// was found.
		EXPECT_EQ(h->hdr_gen.hdr_type, static_cast<u32_t>(i));
		EXPECT_EQ(fw_hdr_get_file(h), reinterpret_cast<u8_t *>(h) + 4096);
		// The room bounds the image check, so an image inside a package passes the same test as
		// one in a file of its own.
		EXPECT_EQ(fw_hdr_sanity_check(h, pkg_image_room(pkg(f), i, f.size())), 0);
	}
	// For the last image the room ends with the file: one 4096-byte header and 100 bytes of
	// payload.
	EXPECT_EQ(pkg_image_room(pkg(f), 4, f.size()), 4096u + 100u);
}

TEST(ImageTypes, NamesAndPlaceholder)
{
	const std::vector<std::pair<int, std::string>> names = {
		{0, "bootloader"}, {1, "ddr_config"}, {2, "eeprom"}, {3, "firmware"},
		{4, "ssd_fw"}, {5, "file_type_error"}, {-1, "file_type_error"},
		{1000, "file_type_error"},
	};
	for (const auto &[type, name] : names)
		EXPECT_EQ(fw_hdr_tostr(type), name) << type;
}

TEST(HeaderDumps, PackageHeaderShowsFiveEntriesWhateverTheCount)
{
	auto f = make_package();
	// The image data for five entries stays in place; the lowered count is printed as it stands
	// and does not limit the list.
	pkg(f)->pkg_count = 2;
	pkg(f)->pkg_chksum = 0xBEEF;
	testing::internal::CaptureStderr();
	ruk_dump_pkg_header(pkg(f));
	// Successive offsets differ by 4196, or 0x1064, so the fifth entry is at 4 * 0x1064 = 0x4190.
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "Header:\n\tmagic    : CAFE5B5B\n\tver      : PKG-3.1\n"
		  "\tbuild ts : 2026-12-01\n\tcount    : 2\n\tcksm     : 0000BEEF\n\n"
		  "\toffset 0x0, length 4196\n\toffset 0x1064, length 4196\n"
		  "\toffset 0x20c8, length 4196\n\toffset 0x312c, length 4196\n"
		  "\toffset 0x4190, length 4196\n");
}

TEST(HeaderDumps, ImageHeaderFieldsInOrderAndBoundedText)
{
	auto f = make_image(FTYPE_DDR_CONFIG, 10, "7b");
	img(f)->hdr_gen.hdr_file_fmt_ver = 2;
	img(f)->hdr_gen.hdr_chksum = 0x1234ABCD;
	img(f)->hdr_gen.hdr_ld_addr = 0x80000;
	memset(img(f)->hdr_gen.hdr_build_ts, 'b', FW_TEXT_LEN);  /* no NUL: stays in its field */
	testing::internal::CaptureStderr();
	ruk_dump_fw_header(img(f));
	// The unterminated stamp must stop after its 64 characters and not run on into the field
	// behind it. Checksum and load address are padded to eight hex digits.
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "Header:\n\tmagic    : 5ACAFE5A\n\tformat   : 2\n\tver      : 7b\n"
		  "\tbuild ts : " + std::string(64, 'b') + "\n\tsize     : 10\n\ttype     : 1\n"
		  "\tint      : 1\n\tcksm     : 1234ABCD\n\tladd     : 00080000\n"
		  "\tmagic2   : 5ACAFE5A\n\tmagic3   : 5ACAFE5A\n");
}
