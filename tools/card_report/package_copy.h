/*
 * The package's bytes, read once: a plan and the update after it (or the
 * plan of every card) read this copy, so a file replaced or rewritten
 * meanwhile cannot give results that describe two packages. The copy is a
 * sealed memory file, named through /proc (path). A file that cannot be
 * copied (missing, not a regular file, empty) keeps its own path, left to
 * the library, whose messages name it.
 */
#ifndef RUK_CARD_REPORT_PACKAGE_COPY_H
#define RUK_CARD_REPORT_PACKAGE_COPY_H

#include <string>

struct package_snapshot {
	int fd = -1;
	std::string path;

	explicit package_snapshot(const std::string &file);
	package_snapshot(const package_snapshot &) = delete;
	package_snapshot &operator=(const package_snapshot &) = delete;
	~package_snapshot();

private:
	void copy(int in);
};

#endif /* RUK_CARD_REPORT_PACKAGE_COPY_H */
