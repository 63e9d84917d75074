/*
 * ruksim_probe: issues single requests on a card node, for the transcripts
 * of the emulator itself (they must not depend on the tools).
 *   ruksim_probe NODE stat                 type and device numbers
 *   ruksim_probe NODE REQUEST [ARG]        request by name; ARG an integer
 *                                          for integer requests
 *   ruksim_probe NODE REG_RW ADDR [VALUE]  register read or write
 *   ruksim_probe NODE MMAP_REGS|MMAP_FLASH|MMAP_NVSRAM
 *   ruksim_probe NODE IOCTL CODE           a raw request code, argument 0
 * Each request prints a line in the request log's form: NAME ARGS = RESULT.
 * Record requests get a zeroed 8192-byte buffer, enough for every record.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "driver/request_log.h"
#include "firmware/firmware.h"

namespace {

int usage()
{
	std::fprintf(stderr, "usage: ruksim_probe NODE stat|REQUEST [ARG]|REG_RW ADDR [VALUE]|"
			     "MMAP_*|IOCTL CODE\n");
	return 2;
}

unsigned long number(const char *text)
{
	return std::strtoul(text, nullptr, 0);
}

int print(const std::string &name, const std::string &args, int rc)
{
	std::fputs(log_line(name, args, rc < 0 ? -errno : 0).c_str(), stdout);
	return rc < 0 ? 1 : 0;
}

int show_stat(const char *node)
{
	struct stat st;
	if (::stat(node, &st) != 0) {
		std::printf("stat: %s\n", std::strerror(errno));
		return 1;
	}
	std::printf("%s %u:%u %04o\n", S_ISCHR(st.st_mode) ? "char" : "other", major(st.st_rdev),
		    minor(st.st_rdev), st.st_mode & 07777);
	return 0;
}

}  // namespace

int main(int argc, char **argv)
{
	if (argc < 3)
		return usage();
	const char *node = argv[1];
	std::string what = argv[2];
	if (what == "stat")
		return show_stat(node);
	int fd = ::open(node, O_RDWR);
	if (fd < 0) {
		std::printf("open: %s\n", std::strerror(errno));
		return 1;
	}
	if (const window_row *w = find_window_name(what)) {
		void *p = ::mmap(nullptr, w->length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, w->offset);
		int rc = print(w->name, "", p == MAP_FAILED ? -1 : 0);
		if (p != MAP_FAILED)
			::munmap(p, w->length);
		return rc;
	}
	if (what == "IOCTL" && argc == 4) {
		unsigned long code = number(argv[3]);
		return print("IOCTL", argv[3], ::ioctl(fd, code, 0));
	}
	const request_row *row = find_request_name(what);
	if (!row)
		return usage();
	if (row->code == RUK_IOC_REG_RW && (argc == 4 || argc == 5)) {
		reg_io_t r{argc == 5 ? 1u : 0u, static_cast<u32_t>(number(argv[3])),
			   argc == 5 ? static_cast<u32_t>(number(argv[4])) : 0u};
		int rc = ::ioctl(fd, row->code, &r);
		return print(row->name, describe_arg(*row->arg, reinterpret_cast<unsigned long>(&r)), rc);
	}
	if (request_takes_integer(*row)) {
		unsigned long arg = argc > 3 ? number(argv[3]) : 0;
		return print(row->name, describe_arg(*row->arg, arg), ::ioctl(fd, row->code, arg));
	}
	std::vector<u8_t> buf(8192, 0);
	int rc = ::ioctl(fd, row->code, buf.data());
	return print(row->name, describe_arg(*row->arg, reinterpret_cast<unsigned long>(buf.data())),
		     rc);
}
