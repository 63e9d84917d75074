/*
 * File helpers for the card folder (see file_util.h). Everything loops over
 * short transfers and EINTR; a caller sees either the whole transfer or a
 * failure with errno set.
 */
#include "base/file_util.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

unique_fd::~unique_fd()
{
	if (fd >= 0) {
		int saved = errno;
		::close(fd);
		errno = saved;
	}
}

bool read_whole_file(const std::string &path, std::string &out)
{
	unique_fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
	if (!f.ok())
		return false;
	out.clear();
	char buf[65536];
	for (;;) {
		ssize_t n = ::read(f.fd, buf, sizeof buf);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return false;
		if (n == 0)
			return true;
		out.append(buf, static_cast<size_t>(n));
	}
}

bool write_all(int fd, const void *buf, size_t len)
{
	const char *p = static_cast<const char *>(buf);
	while (len > 0) {
		ssize_t n = ::write(fd, p, len);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return false;
		p += n;
		len -= static_cast<size_t>(n);
	}
	return true;
}

bool replace_file(const std::string &path, const std::string &data)
{
	// One spare per file is enough: writers hold the card lock. It is
	// written in place and then swapped with the file, so the old file
	// becomes the next spare and no blocks are freed: on a file system that
	// discards freed blocks, freeing them made every save wait for the disk.
	size_t slash = path.rfind('/');
	std::string spare = slash == std::string::npos
				    ? "." + path + ".spare"
				    : path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".spare";
	{
		unique_fd f(::open(spare.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
		if (!f.ok() || !pwrite_all(f.fd, data.data(), data.size(), 0) ||
		    ::ftruncate(f.fd, static_cast<off_t>(data.size())) != 0)
			return false;
	}
	if (::renameat2(AT_FDCWD, spare.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0)
		return true;
	// No file yet, or a file system that cannot swap: the spare takes its place.
	return ::rename(spare.c_str(), path.c_str()) == 0;
}

bool append_file(const std::string &path, const std::string &data)
{
	unique_fd f(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
	return f.ok() && write_all(f.fd, data.data(), data.size());
}

bool pread_all(int fd, void *buf, size_t len, off_t off)
{
	char *p = static_cast<char *>(buf);
	while (len > 0) {
		ssize_t n = ::pread(fd, p, len, off);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return false;
		if (n == 0) {
			errno = EIO;  // the card file is shorter than the card's memory
			return false;
		}
		p += n;
		off += n;
		len -= static_cast<size_t>(n);
	}
	return true;
}

bool pwrite_all(int fd, const void *buf, size_t len, off_t off)
{
	const char *p = static_cast<const char *>(buf);
	while (len > 0) {
		ssize_t n = ::pwrite(fd, p, len, off);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return false;
		p += n;
		off += n;
		len -= static_cast<size_t>(n);
	}
	return true;
}

bool read_file_at(const std::string &path, void *buf, size_t len, off_t off)
{
	unique_fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
	return f.ok() && pread_all(f.fd, buf, len, off);
}

bool write_file_at(const std::string &path, const void *buf, size_t len, off_t off)
{
	unique_fd f(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
	return f.ok() && pwrite_all(f.fd, buf, len, off);
}
