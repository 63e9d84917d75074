/*
 * The request log's lines and appending them (see request_log.h); the
 * argument forms are those of the request table's rows (arg_log.h).
 */
#include "driver/request_log.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "base/file_util.h"
#include "base/per_card.h"
#include "base/str_cat.h"
#include "driver/errno_names.h"

std::string log_line(const std::string &name, const std::string &args, int rc)
{
	std::string line = name;
	if (!args.empty())
		line += " " + args;
	line += rc == 0 ? std::string(" = 0") : cat(" = -1 ", errno_name(-rc));
	return line + "\n";
}

namespace {

// This process's descriptor of a card's log (O_APPEND, so lines of every
// process land whole and in the order of the lock), for one link epoch.
struct log_link {
	std::string dir;
	u64_t epoch = 0;
	int fd = -1;
};

}  // namespace

void log_append(const std::string &dir, const std::string &line)
{
	std::string path = card_path(dir, card_log_file);
	const card_lock *lock = card_lock_held(dir);
	if (!lock) {
		append_file(path, line);
		return;
	}
	int saved = errno;
	log_link &l = per_card<log_link>(dir);
	if (l.epoch != lock->link_epoch()) {
		if (l.fd >= 0)
			::close(l.fd);
		l.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
		l.epoch = l.fd >= 0 ? lock->link_epoch() : 0;
	}
	if (l.fd >= 0)
		write_all(l.fd, line.data(), line.size());
	errno = saved;
}
