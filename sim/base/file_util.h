/*
 * Small file helpers for the card folder: a descriptor guard, whole-file
 * read and atomic replace, and positioned reads and writes that finish the
 * whole transfer or fail. Functions set errno on failure and keep it intact
 * on success paths that close descriptors.
 */
#ifndef RUKSIM_FILE_UTIL_H
#define RUKSIM_FILE_UTIL_H

#include <cstddef>
#include <string>
#include <sys/types.h>

// Closes the descriptor when it goes out of scope.
struct unique_fd {
	int fd = -1;
	unique_fd() = default;
	explicit unique_fd(int f) : fd(f) {}
	~unique_fd();
	unique_fd(const unique_fd &) = delete;
	unique_fd &operator=(const unique_fd &) = delete;
	bool ok() const { return fd >= 0; }
};

bool read_whole_file(const std::string &path, std::string &out);
// Replaces PATH whole: writes a spare (.NAME.spare beside it) and swaps the
// two names, so PATH is always either the old or the new file, and the old
// file is kept as the next spare. A reader that keeps the old file open
// across two replacements can see it rewritten.
bool replace_file(const std::string &path, const std::string &data);
bool append_file(const std::string &path, const std::string &data);
// Writes all LEN bytes at the descriptor's position.
bool write_all(int fd, const void *buf, size_t len);

bool pread_all(int fd, void *buf, size_t len, off_t off);
bool pwrite_all(int fd, const void *buf, size_t len, off_t off);
// Reads LEN bytes at OFF of the file at PATH (or writes them).
bool read_file_at(const std::string &path, void *buf, size_t len, off_t off);
bool write_file_at(const std::string &path, const void *buf, size_t len, off_t off);

#endif
