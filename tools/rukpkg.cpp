/*
 * rukpkg: a stand-in for the package builder, so that image and package
 * files can be made for the emulated card and the tests. It writes the
 * image header and package header layouts the tools read (the same
 * headers), filling every field it is not told about with plausible values.
 *
 *   rukpkg image OUT --type TYPE --ver TEXT [--ld-addr N] [--interruptible 0|1]
 *                    [--chksum N] [--build-ts TEXT] [--size N] PAYLOAD
 *   rukpkg package OUT --ver TEXT [--support M.m,...] [--matrix HEX]
 *                    [--major N] [--minor N] [--count N] [--build-ts TEXT] IMAGE...
 *
 * A lone "--" ends the options; the words after it are files.
 * TYPE is bootloader, ddr_config, eeprom, firmware, ssd_fw or a number.
 * --size puts N in hdr_size instead of the payload's length (to make broken
 * images). Images are placed one after another behind the package header.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "common/version.h"
#include "fw_header.h"
#include "package.h"
#include "ruk_std_fds.h"

namespace {

[[noreturn]] void fail(const std::string &what)
{
	fprintf(stderr, "rukpkg: %s\n", what.c_str());
	exit(2);
}

std::vector<char> read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		fail("cannot read " + path);
	return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string &path, const std::vector<char> &bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	if (!out)
		fail("cannot write " + path);
}

unsigned long number(const std::string &text)
{
	char *end = nullptr;
	unsigned long v = strtoul(text.c_str(), &end, 0);
	if (text.empty() || *end != '\0')
		fail("not a number: " + text);
	return v;
}

void put_text(char *field, size_t width, const std::string &text)
{
	if (text.size() >= width)
		fail("text too long: " + text);
	memset(field, 0, width);
	memcpy(field, text.data(), text.size());
}

u32_t image_type(const std::string &name)
{
	static const char *const names[] = {"bootloader", "ddr_config", "eeprom", "firmware",
					    "ssd_fw"};
	for (u32_t i = 0; i < sizeof(names) / sizeof(names[0]); i++)
		if (name == names[i])
			return i;
	return static_cast<u32_t>(number(name));
}

/*
 * Options "--name value" into a map-like list; the rest are positional. A
 * lone "--" ends the options, so a file whose name starts with "--" can be
 * named after it.
 */
struct args {
	std::vector<std::pair<std::string, std::string>> opts;
	std::vector<std::string> pos;

	args(int argc, char **argv, int first)
	{
		bool options = true;
		for (int i = first; i < argc; i++) {
			std::string a = argv[i];
			if (options && a == "--") {
				options = false;
			} else if (options && a.rfind("--", 0) == 0) {
				if (i + 1 >= argc)
					fail("missing value for " + a);
				opts.emplace_back(a.substr(2), argv[++i]);
			} else {
				pos.push_back(a);
			}
		}
	}
	const std::string *get(const std::string &name) const
	{
		const std::string *found = nullptr;
		for (const auto &[k, v] : opts)
			if (k == name)
				found = &v;
		return found;
	}
	void only(std::initializer_list<const char *> allowed) const
	{
		for (const auto &o : opts) {
			bool ok = false;
			for (const char *a : allowed)
				ok = ok || o.first == a;
			if (!ok)
				fail("unknown option --" + o.first);
		}
	}
};

int make_image(const args &a)
{
	a.only({"type", "ver", "ld-addr", "interruptible", "chksum", "build-ts", "size"});
	if (a.pos.size() != 2)
		fail("image needs OUT and PAYLOAD");
	const std::string *type = a.get("type");
	const std::string *ver = a.get("ver");
	if (!type || !ver)
		fail("image needs --type and --ver");
	std::vector<char> payload = read_file(a.pos[1]);

	std::vector<char> file(sizeof(fw_hdr_t), 0);
	auto *h = reinterpret_cast<fw_hdr_t *>(file.data());
	fw_hdr_gen_t *g = &h->hdr_gen;
	g->hdr_magic = FW_HDR_MAGIC;
	g->hdr_magic2 = FW_HDR_MAGIC;
	h->hdr_magic3 = FW_HDR_MAGIC;
	g->hdr_file_fmt_ver = 1;
	put_text(g->hdr_ver, FW_TEXT_LEN, *ver);
	const std::string *ts = a.get("build-ts");
	put_text(g->hdr_build_ts, FW_TEXT_LEN, ts ? *ts : "2026-12-01 09:00:00");
	const std::string *size = a.get("size");
	g->hdr_size = static_cast<u32_t>(size ? number(*size) : payload.size());
	g->hdr_type = image_type(*type);
	const std::string *intr = a.get("interruptible");
	g->hdr_interruptible = static_cast<u32_t>(intr ? number(*intr) : 1);
	const std::string *sum = a.get("chksum");
	g->hdr_chksum = static_cast<u32_t>(sum ? number(*sum) : 0x1234ABCD);
	const std::string *ld = a.get("ld-addr");
	g->hdr_ld_addr = static_cast<u32_t>(ld ? number(*ld) : 0);
	file.insert(file.end(), payload.begin(), payload.end());
	write_file(a.pos[0], file);
	return 0;
}

/* "3.2,3.0" sets bit minor of byte major - 1. */
void set_support(u8_t *matrix, const std::string &list)
{
	size_t at = 0;
	while (at < list.size()) {
		size_t comma = list.find(',', at);
		std::string rev = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
		size_t dot = rev.find('.');
		if (dot == std::string::npos)
			fail("board revision needs major.minor: " + rev);
		unsigned long major = number(rev.substr(0, dot));
		unsigned long minor = number(rev.substr(dot + 1));
		if (major < 1 || major > PKG_MATRIX_LEN || minor > 7)
			fail("board revision outside the support matrix: " + rev);
		matrix[major - 1] = static_cast<u8_t>(matrix[major - 1] | 1u << minor);
		if (comma == std::string::npos)
			break;
		at = comma + 1;
	}
}

int make_package(const args &a)
{
	a.only({"ver", "support", "matrix", "major", "minor", "count", "build-ts"});
	if (a.pos.size() < 2)
		fail("package needs OUT and at least one IMAGE");
	const std::string *ver = a.get("ver");
	if (!ver)
		fail("package needs --ver");

	std::vector<char> file(sizeof(pkg_hdr_t), 0);
	auto *p = reinterpret_cast<pkg_hdr_t *>(file.data());
	p->pkg_magic = PKG_MAGIC;
	put_text(p->pkg_ver, PKG_TEXT_LEN, *ver);
	const std::string *ts = a.get("build-ts");
	put_text(p->pkg_build_ts, PKG_TEXT_LEN, ts ? *ts : "2026-12-01 09:00:00");
	const std::string *major = a.get("major");
	const std::string *minor = a.get("minor");
	p->pkg_major = static_cast<u16_t>(major ? number(*major) : PKG_MAJOR);
	p->pkg_minor = static_cast<u16_t>(minor ? number(*minor) : 0);
	size_t nr = a.pos.size() - 1;
	if (nr > PKG_NR_IMAGES)
		fail("a package holds at most five images");
	const std::string *count = a.get("count");
	p->pkg_count = static_cast<u32_t>(count ? number(*count) : nr);
	if (const std::string *m = a.get("matrix")) {
		if (m->size() != 2 * PKG_MATRIX_LEN)
			fail("--matrix takes 32 hexadecimal digits");
		for (u32_t i = 0; i < PKG_MATRIX_LEN; i++)
			p->pkg_sup_matrix[i] = static_cast<u8_t>(number("0x" + m->substr(2 * i, 2)));
	}
	if (const std::string *s = a.get("support"))
		set_support(p->pkg_sup_matrix, *s);
	p->pkg_chksum = 0xC0FFEE;

	std::vector<char> body;
	for (size_t i = 0; i < nr; i++) {
		std::vector<char> img = read_file(a.pos[i + 1]);
		/* Images stay 4-byte aligned inside the package. */
		body.resize((body.size() + 3) & ~size_t{3}, 0);
		p = reinterpret_cast<pkg_hdr_t *>(file.data());
		p->pkg_offset_list[i].pkg_offset = static_cast<u32_t>(body.size());
		p->pkg_offset_list[i].pkg_length = static_cast<u32_t>(img.size());
		body.insert(body.end(), img.begin(), img.end());
	}
	file.insert(file.end(), body.begin(), body.end());
	write_file(a.pos[0], file);
	return 0;
}

}  // namespace

int main(int argc, char **argv)
{
	if (ruk_keep_std_fds() < 0)
		return 2;
	if (version_asked(argc, argv))
		return print_version("rukpkg", true);
	if (argc < 2) {
		fprintf(stderr, "usage: rukpkg image OUT --type TYPE --ver TEXT [options] PAYLOAD\n"
				"       rukpkg package OUT --ver TEXT [options] IMAGE...\n");
		return 2;
	}
	std::string cmd = argv[1];
	args a(argc, argv, 2);
	if (cmd == "image")
		return make_image(a);
	if (cmd == "package")
		return make_package(a);
	fail("unknown command " + cmd);
}
