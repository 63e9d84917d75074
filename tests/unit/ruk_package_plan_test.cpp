/*
 * The package plan against the update it foretells, on firmware records in
 * every state an interrupted write or an outside hand can leave: the plan
 * writes nothing, counts what the update then applies, and says when the
 * update rewrites a record copy.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <vector>
#include "ruklib.h"
#include "ruk_flash_chip.h"
#include "ruk_fw_record.h"
#include "card_fixture.h"

using namespace ruk_internal;

namespace {

/* The five images of a package in the package's order, as rukpkg makes them. */
struct image_file {
	const char *name, *type, *ver, *ld_addr, *data;
};
constexpr image_file IMAGES[] = {
	{"boot", "bootloader", "RUK-BOOT 1.7.0", "0", "BOOT-1.7"},
	{"ddr", "ddr_config", "8", "0x200000", "\x08" "DDR-CONFIG"},
	{"ee", "eeprom", "4", nullptr, "RUKE\x04" "eeprom"},
	{"fw", "firmware", "RUK-FW 2.5.0", nullptr, "firmware payload"},
	{"ssd", "ssd_fw", "SF3.2.0", nullptr, "SF3.2.0"},
};

class PackagePlan : public OpenCardTest {
protected:
	void SetUp() override
	{
		OpenCardTest::SetUp();
		std::vector<std::string> pkg_args{"package", dir_ + "/new.pkg", "--ver", "RUK-PKG 2.5.0",
						  "--support", "3.2"};
		for (const image_file &img : IMAGES) {
			std::string data = dir_ + "/" + img.name + ".bin";
			std::ofstream(data, std::ios::binary) << img.data;
			std::string out = dir_ + "/" + img.name + ".img";
			std::vector<std::string> args{"image", out, "--type", img.type, "--ver", img.ver};
			if (img.ld_addr)
				args.insert(args.end(), {"--ld-addr", img.ld_addr});
			args.push_back(data);
			ASSERT_EQ(run_program(RUKPKG_BIN, args).status, 0) << img.name;
			pkg_args.push_back(out);
		}
		ASSERT_EQ(run_program(RUKPKG_BIN, pkg_args).status, 0);
		package_ = dir_ + "/new.pkg";
	}

	/* Points /dev/tvruk0, and this fixture's descriptor, at another card. */
	void use_card(const std::string &folder)
	{
		close(fd_);
		card_ = folder;
		show_cards({{"/dev/tvruk0", card_}});
		fd_ = open("/dev/tvruk0", O_RDWR);
		ASSERT_GE(fd_, 0);
	}

	std::string flash() const
	{
		std::ifstream f(card_ + "/flash.bin", std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(f), {});
	}

	FW_REC read_copy(u32_t off)
	{
		FW_REC rec;
		EXPECT_EQ(read_fw_rec(fd_, &rec, off), 0);
		return rec;
	}

	/* Puts rec's bytes at off from outside, as they are. */
	void write_copy(u32_t off, const FW_REC &rec)
	{
		std::string file = dir_ + "/rec.bin";
		std::ofstream(file, std::ios::binary)
			.write(reinterpret_cast<const char *>(&rec), sizeof(rec));
		char at[16];
		snprintf(at, sizeof(at), "0x%x", off);
		sim_ok({"flash", "write", at, file});
	}

	std::string package_;
};

/* A record state made from the two copies of a fresh card. */
struct record_case {
	const char *name;
	void (*make)(FW_REC *copy0, FW_REC *copy1);
	bool repair;  /* the plan says a copy is rewritten */
	int changes;
	int boot_after;  /* the boot loader's action in a plan after the update */
	const char *fallback;  /* entry 1's firmware after the update ("": free) */
};

void invalid(FW_REC *r)
{
	r->rec_start_flag = 0;
}

void new_boot(FW_REC *r)
{
	memset(r->rec_uboot_ver, 0, FW_VER_LEN);
	strcpy(r->rec_uboot_ver, "RUK-BOOT 1.7.0");
}

/*
 * An earlier update wrote a firmware into slot 2 that waits for its reset:
 * entry 0 names it, the running RUK-FW 2.4.1 moved to entry 1. With
 * payload set the entry names the package's own firmware image.
 */
void waiting(FW_REC *r, const char *ver, const char *payload)
{
	r->rec_fw_ent[1] = r->rec_fw_ent[0];
	FW_ENT *e = &r->rec_fw_ent[0];
	e->fw_addr = FW_SLOT2_OFF;
	memset(e->fw_ver, 0, FW_VER_LEN);
	strcpy(e->fw_ver, ver);
	e->fw_size = payload ? static_cast<u32_t>(strlen(payload)) : 100;
	e->fw_chksum = 0x1234ABCD;
	e->fw_load_addr = 0;
}

void other_waiting(FW_REC *r)
{
	waiting(r, "RUK-FW 2.6.0", nullptr);
}

void this_waiting(FW_REC *r)
{
	waiting(r, "RUK-FW 2.5.0", IMAGES[3].data);
}

constexpr const char *RUNNING = "RUK-FW 2.4.1";

const record_case RECORD_CASES[] = {
	{"both copies whole and equal", [](FW_REC *, FW_REC *) {}, false, 5, RUK_PLAN_CURRENT, RUNNING},
	{"copy 0 left invalid", [](FW_REC *c0, FW_REC *) { invalid(c0); }, true, 5, RUK_PLAN_CURRENT,
	 RUNNING},
	{"copy 1 left invalid", [](FW_REC *, FW_REC *c1) { invalid(c1); }, true, 5, RUK_PLAN_CURRENT,
	 RUNNING},
	/* Unequal valid copies are settled from copy 1: its boot loader counts. */
	{"copies differ, copy 1 has the new boot loader", [](FW_REC *, FW_REC *c1) { new_boot(c1); },
	 true, 4, RUK_PLAN_CURRENT, RUNNING},
	{"copies differ, copy 0 has the new boot loader", [](FW_REC *c0, FW_REC *) { new_boot(c0); },
	 true, 5, RUK_PLAN_CURRENT, RUNNING},
	/*
	 * No valid copy: nothing to repair from. The boot loader's version goes
	 * into the copies as they stand, then the firmware image rebuilds them
	 * blank, so the next update writes the boot loader again.
	 */
	{"both copies invalid", [](FW_REC *c0, FW_REC *c1) { invalid(c0); invalid(c1); }, false, 5,
	 RUK_PLAN_APPLY, ""},
	/* One copy invalid, the other already at the boot loader: repair only there. */
	{"copy 0 invalid, copy 1 with the new boot loader",
	 [](FW_REC *c0, FW_REC *c1) { invalid(c0); new_boot(c1); }, true, 4, RUK_PLAN_CURRENT, RUNNING},
	/*
	 * Another firmware waits for its reset: the package's replaces it, and
	 * the running one stays the fallback.
	 */
	{"another firmware waits for its reset",
	 [](FW_REC *c0, FW_REC *c1) { other_waiting(c0); other_waiting(c1); }, false, 5,
	 RUK_PLAN_CURRENT, RUNNING},
	{"another firmware waits, in copy 1 only (cut between the copies)",
	 [](FW_REC *, FW_REC *c1) { other_waiting(c1); }, true, 5, RUK_PLAN_CURRENT, RUNNING},
	/* The package's own firmware waits: it is not written again. */
	{"this package's firmware waits for its reset",
	 [](FW_REC *c0, FW_REC *c1) { this_waiting(c0); this_waiting(c1); }, false, 4,
	 RUK_PLAN_CURRENT, RUNNING},
	{"this package's firmware waits, in copy 1 only",
	 [](FW_REC *, FW_REC *c1) { this_waiting(c1); }, true, 4, RUK_PLAN_CURRENT, RUNNING},
};

}  // namespace

/*
 * The update runs this same plan and applies just what it marks, so the
 * plan and the update cannot pick different images; what can still go
 * wrong is the plan's picture of the record along the way, which the card
 * after the update and the plan made then show.
 */
TEST_F(PackagePlan, ForetellsTheUpdateOnEveryRecordState)
{
	int n = 0;
	for (const record_case &c : RECORD_CASES) {
		SCOPED_TRACE(c.name);
		use_card(make_card("case" + std::to_string(n++)));
		FW_REC c0 = read_copy(FW_REC_COPY0_OFF), c1 = read_copy(FW_REC_COPY1_OFF);
		c.make(&c0, &c1);
		write_copy(FW_REC_COPY0_OFF, c0);
		write_copy(FW_REC_COPY1_OFF, c1);

		std::string before = flash();
		ruk_pkg_plan_t plan;
		ASSERT_EQ(ruk_plan_package(fd_, package_.c_str(), &plan), 0);
		EXPECT_EQ(flash(), before) << "the plan wrote to the flash";
		EXPECT_EQ(plan.record_repair != 0, c.repair);
		EXPECT_EQ(plan.changes, c.changes);
		EXPECT_TRUE(plan.compatible);

		int applied = ruk_update_package(fd_, const_cast<char *>(package_.c_str()), 0);
		EXPECT_EQ(applied, plan.changes);
		FW_REC after[2];
		EXPECT_EQ(get_fw_rec_state(fd_, after, 2), FW_REC_OK) << "the update left the copies unequal";
		EXPECT_STREQ(after[0].rec_fw_ent[0].fw_ver, "RUK-FW 2.5.0");
		EXPECT_STREQ(after[0].rec_fw_ent[1].fw_ver, c.fallback);

		/* The firmware waits for its reset; the rest shows after that reset. */
		ASSERT_EQ(ruk_plan_package(fd_, package_.c_str(), &plan), 0);
		EXPECT_FALSE(plan.record_repair);
		for (const ruk_plan_image_t &img : plan.image) {
			if (img.type == FTYPE_BOOTLOADER) {
				EXPECT_EQ(img.action, c.boot_after);
			} else if (img.type == FTYPE_FIRMWARE) {
				EXPECT_EQ(img.action, RUK_PLAN_RESET_PENDING);
			}
		}
	}
}

TEST_F(PackagePlan, PackageAloneAndOtherBoards)
{
	ruk_pkg_plan_t plan;
	ASSERT_EQ(ruk_plan_package(-1, package_.c_str(), &plan), 0);
	EXPECT_STREQ(plan.pkg_ver, "RUK-PKG 2.5.0");
	EXPECT_EQ(plan.pkg_boards[2], 1u << 2) << "board 3.2 only";
	EXPECT_EQ(plan.interruptible, 1);
	for (int i = 0; i < static_cast<int>(PKG_NR_IMAGES); i++)
		EXPECT_STREQ(plan.image[i].version, IMAGES[i].ver);

	sim_ok({"board", "v2", "board=3.1"});
	std::string before = flash();
	ASSERT_EQ(ruk_plan_package(fd_, package_.c_str(), &plan), 0);
	EXPECT_EQ(flash(), before);
	EXPECT_TRUE(plan.board_known);
	EXPECT_EQ(plan.board_major, 3);
	EXPECT_EQ(plan.board_minor, 1);
	EXPECT_FALSE(plan.compatible);
	EXPECT_EQ(ruk_update_package(fd_, const_cast<char *>(package_.c_str()), 0), -EINVAL);
	EXPECT_EQ(flash(), before);
}

/*
 * The flash images of one package take regions of their own: the plan and
 * the update refuse a package in which two would program the same flash
 * (whatever their types), before anything is written. A region is the
 * payload from the load address, in whole sectors.
 */
TEST_F(PackagePlan, FlashImagesOfOnePackageNeverOverlap)
{
	struct flash_image {
		const char *name, *type, *ld_addr;
		size_t size;
	};
	constexpr flash_image FLASH_IMAGES[] = {
		{"boot2s", "bootloader", "0", RUK_FLASH_SECTOR_SIZE + 1},  /* sectors 0 and 1 */
		{"ddr0", "ddr_config", "0", 11},
		{"ddr1s", "ddr_config", "0x10000", 11},
		{"ddr2s", "ddr_config", "0x20000", 11},
		{"ddrb", "ddr_config", "0x200000", 5},
	};
	for (const flash_image &f : FLASH_IMAGES) {
		std::string data = dir_ + "/" + f.name + ".bin";
		std::ofstream(data, std::ios::binary) << std::string(f.size, 'D');
		program_result r = run_program(RUKPKG_BIN, {"image", dir_ + "/" + f.name + ".img", "--type",
							     f.type, "--ver", "9", "--ld-addr", f.ld_addr, data});
		ASSERT_EQ(r.status, 0) << f.name << ": " << r.err;
	}
	struct package_case {
		const char *name;
		std::vector<std::string> images;
		bool refused;
	};
	const std::vector<package_case> cases = {
		{"boot loader at 0, DDR configuration at 0x200000", {"boot", "ddr", "ee", "fw", "ssd"}, false},
		{"DDR configuration over the boot loader", {"boot", "ddr0", "ee", "fw", "ssd"}, true},
		{"DDR configuration in the boot loader's second sector",
		 {"boot2s", "ddr", "ee", "fw", "ddr1s"}, true},
		{"DDR configuration in the sector after the boot loader", {"boot2s", "ddr2s", "ee", "fw", "ssd"},
		 false},
		{"two DDR configurations at one place", {"ee", "ddr", "fw", "ssd", "ddrb"}, true},
		{"one DDR configuration listed twice", {"ddr", "ee", "fw", "ssd", "ddr"}, true},
	};
	std::string before = flash();
	for (const package_case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string pkg = dir_ + "/map.pkg";
		std::vector<std::string> args{"package", pkg, "--ver", "RUK-PKG 9", "--support", "3.2"};
		for (const std::string &img : c.images)
			args.push_back(dir_ + "/" + img + ".img");
		ASSERT_EQ(run_program(RUKPKG_BIN, args).status, 0);
		ruk_pkg_plan_t plan;
		EXPECT_EQ(ruk_plan_package(-1, pkg.c_str(), &plan), c.refused ? -EINVAL : 0);
		if (!c.refused)
			continue;
		EXPECT_EQ(ruk_plan_package(fd_, pkg.c_str(), &plan), -EINVAL);
		EXPECT_EQ(ruk_update_package(fd_, const_cast<char *>(pkg.c_str()), 1), -EINVAL);
		EXPECT_EQ(flash(), before) << "a refused package wrote to the flash";
	}
}
