/*
 * window_hopper: what a program that ignores the card lock does to a card.
 *   window_hopper NODE OFFSET READY
 * Selects the flash window at OFFSET again and again, without taking the
 * lock, until it is sent SIGTERM (or after two minutes, so a forgotten one
 * ends). READY is created after the first selection, so a test knows the
 * hopping runs before it starts the program it hops beside.
 */
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "ruk_ioctl.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void on_term(int)
{
	g_stop = 1;
}

double now()
{
	timespec ts{};
	::clock_gettime(CLOCK_MONOTONIC, &ts);
	return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char **argv)
{
	if (argc != 4) {
		std::fprintf(stderr, "usage: window_hopper NODE OFFSET READY\n");
		return 2;
	}
	int fd = ::open(argv[1], O_RDWR);
	if (fd < 0) {
		std::perror("open");
		return 1;
	}
	unsigned long offset = std::strtoul(argv[2], nullptr, 0);
	std::signal(SIGTERM, on_term);
	if (::ioctl(fd, RUK_IOC_SET_FLASH_WINDOW, offset) != 0) {
		std::perror("ioctl");
		return 1;
	}
	int ready = ::open(argv[3], O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
	if (ready < 0) {
		std::perror("open");
		return 1;
	}
	::close(ready);
	double end = now() + 120;
	while (!g_stop && now() < end)
		::ioctl(fd, RUK_IOC_SET_FLASH_WINDOW, offset);
	::close(fd);
	return 0;
}
