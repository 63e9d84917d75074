/*
 * flash_probe: the library's flash operations from the command line, for
 * the flash transcript, and a timing of the emulated chip.
 *   flash_probe NODE read OFFSET LENGTH FILE    ruk_pflash_read into FILE
 *   flash_probe NODE program OFFSET FILE        ruk_pflash_program_file
 *   flash_probe NODE erase OFFSET               ruk_pflash_erase_sector
 *   flash_probe NODE time                       cost of a trapped write cycle
 *                                               and of programming a sector
 * Each operation prints its result as the library returned it.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <time.h>
#include <unistd.h>

#include "ruklib.h"
#include "ruk_flash_chip.h"
#include "ruk_window.h"

using namespace ruk_internal;

namespace {

int usage()
{
	std::fprintf(stderr, "usage: flash_probe NODE read OFFSET LENGTH FILE | program OFFSET FILE"
			     " | erase OFFSET | time\n");
	return 2;
}

off_t number(const char *text)
{
	return static_cast<off_t>(std::strtoll(text, nullptr, 0));
}

double now()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int read_cmd(int fd, char **argv)
{
	size_t len = static_cast<size_t>(number(argv[1]));
	std::string buf(len, '\0');
	ssize_t got = ruk_pflash_read(fd, buf.data(), len, number(argv[0]));
	std::printf("read: %zd\n", got);
	if (got > 0) {
		size_t n = static_cast<size_t>(got);
		FILE *f = std::fopen(argv[2], "wb");
		if (!f || std::fwrite(buf.data(), 1, n, f) != n || std::fclose(f) != 0) {
			std::perror(argv[2]);
			return 1;
		}
	}
	return got == static_cast<ssize_t>(len) ? 0 : 1;
}

// A trapped cycle that changes nothing: 0xF0 in read mode. Then a whole
// sector programmed through the library (erase, byte programs, read-back).
int time_cmd(int fd)
{
	constexpr int cycles = 20000;
	char *win;
	if (ruk_map_flash(fd, &win, 0x400000) != 0)
		return 1;
	double t0 = now();
	for (int i = 0; i < cycles; i++)
		flash_wr(win, CMD_RESET);
	double per_cycle = (now() - t0) / cycles;
	ruk_unmap_flash(win);

	std::string data(RUK_FLASH_SECTOR_SIZE, '\0');
	for (size_t i = 0; i < data.size(); i++)
		data[i] = static_cast<char>(i * 13 + 7);
	t0 = now();
	size_t ret = ruk_pflash_program(fd, data.data(), data.size(), 0x400000);
	double sector = now() - t0;
	std::printf("trapped write cycle: %.1f us\n", per_cycle * 1e6);
	std::printf("64 KiB sector program: %.2f s (%.1f us a byte), result %zd\n", sector,
		    sector / RUK_FLASH_SECTOR_SIZE * 1e6, static_cast<ssize_t>(ret));
	return ret == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
	if (argc < 3)
		return usage();
	int fd = open(argv[1], O_RDWR);
	if (fd < 0) {
		std::perror(argv[1]);
		return 1;
	}
	std::string cmd = argv[2];
	int rc;
	if (cmd == "read" && argc == 6) {
		rc = read_cmd(fd, argv + 3);
	} else if (cmd == "program" && argc == 5) {
		rc = ruk_pflash_program_file(fd, argv[4], number(argv[3]));
		std::printf("program: %d\n", rc);
	} else if (cmd == "erase" && argc == 4) {
		rc = ruk_pflash_erase_sector(fd, number(argv[3]));
		std::printf("erase: %d\n", rc);
	} else if (cmd == "time" && argc == 3) {
		rc = time_cmd(fd);
	} else {
		rc = usage();
	}
	close(fd);
	return rc == 0 ? 0 : 1;
}
