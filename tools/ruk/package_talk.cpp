#include <string.h>
#include <unistd.h>

#include "card_text.h"
#include "package_talk.h"
#include "ruk.h"
#include "ruklib.h"
#include "write_all.h"

namespace {

/* text with the snapshot's path (not a longer /proc/self/fd/NN) named as the file. */
std::string renamed(const package_talk &t, std::string text)
{
	if (t.snapshot == t.file || t.snapshot.empty())
		return text;
	for (size_t at = text.find(t.snapshot); at != std::string::npos;
	     at = text.find(t.snapshot, at)) {
		size_t end = at + t.snapshot.size();
		if (end < text.size() && text[end] >= '0' && text[end] <= '9') {
			at = end;
			continue;
		}
		text.replace(at, t.snapshot.size(), t.file);
		at += t.file.size();
	}
	return text;
}

void pass_on(void *ctx, int stream, const char *text)
{
	auto *t = static_cast<package_talk *>(ctx);
	if (stream == RUK_LOG_OUT || stream == RUK_LOG_ERR) {
		std::string said = renamed(*t, text);
		t->kept += said;
		write_all(STDERR_FILENO, said);
		return;
	}
	if (isatty(STDERR_FILENO))
		write_all(STDERR_FILENO, text);
}

/*
 * The package's "Continue? (y/n)" comes after the operator said yes to the
 * whole update (or gave --yes); no other question has an answer here.
 */
long answer(void *ctx, const char *question, char *reply, size_t size)
{
	auto *t = static_cast<package_talk *>(ctx);
	if (!t->confirmed || !strstr(question, "Continue?") || size < 2)
		return -1;
	/* Shown with its answer, as the library's words are. */
	write_all(STDERR_FILENO, std::string(question) + "y\n");
	strcpy(reply, "y");
	return 1;
}

}  // namespace

package_talk::package_talk(const std::string &snapshot_path, const std::string &file_name,
			   bool operator_confirmed)
	: snapshot(snapshot_path), file(file_name), confirmed(operator_confirmed)
{
	ruk_set_log_fn(pass_on, this);
	ruk_set_ask_fn(answer, this);
}

package_talk::~package_talk()
{
	route_library_messages();
}

std::string package_talk::line() const
{
	return one_line(kept);
}
