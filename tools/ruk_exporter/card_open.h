/*
 * A card's node open for one reading or one plan, closed when it goes out
 * of scope. fd is -1, with errno set, when the node could not be opened.
 */
#ifndef RUK_EXPORTER_CARD_OPEN_H
#define RUK_EXPORTER_CARD_OPEN_H

#include <fcntl.h>
#include <unistd.h>

#include <string>

struct card_open {
	int fd;

	explicit card_open(const std::string &node) : fd(open(node.c_str(), O_RDWR | O_CLOEXEC)) {}
	card_open(const card_open &) = delete;
	card_open &operator=(const card_open &) = delete;
	~card_open()
	{
		if (fd >= 0)
			close(fd);
	}
};

#endif /* RUK_EXPORTER_CARD_OPEN_H */
