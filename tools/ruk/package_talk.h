/*
 * What the library says while it plans or applies a package. The words go
 * to standard error as they come (they are the texts support knows, and an
 * update's lines tell the operator how far it got), the progress line only
 * to a terminal; the snapshot's /proc path in them is shown as the file the
 * operator named. They are kept too, so that a JSON failure carries them.
 * Set for one call; the command's own sinks come back at the end.
 */
#ifndef RUK_RUK_PACKAGE_TALK_H
#define RUK_RUK_PACKAGE_TALK_H

#include <string>

struct package_talk {
	std::string snapshot;  /* the path the library is given */
	std::string file;      /* the operator's name for it */
	bool confirmed;        /* the library's continue question gets "y" */
	std::string kept;

	package_talk(const std::string &snapshot_path, const std::string &file_name,
		     bool operator_confirmed);
	package_talk(const package_talk &) = delete;
	package_talk &operator=(const package_talk &) = delete;
	~package_talk();

	/* The words kept, as one line ("A; B"). */
	std::string line() const;
};

#endif /* RUK_RUK_PACKAGE_TALK_H */
