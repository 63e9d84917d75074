// A program outside the project's tree that links the installed ruklib:
// pings the card at the node it is given and prints its firmware version.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ruklib.h"

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: %s <device>\n", argv[0]);
		return 2;
	}
	int fd = ::open(argv[1], O_RDWR);
	if (fd < 0) {
		std::perror(argv[1]);
		return 1;
	}
	ruk_info_t info{};
	int rc = ruk_ping(fd) == 0 && ruk_get_info(fd, &info) == 0 ? 0 : 1;
	::close(fd);
	if (rc != 0) {
		std::fprintf(stderr, "%s: request failed: %s\n", argv[1], std::strerror(errno));
		return 1;
	}
	std::printf("card answers, firmware %.*s\n", int(sizeof info.r_fw_ver), info.r_fw_ver);
	return 0;
}
