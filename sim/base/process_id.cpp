/*
 * The cached process id (see process_id.h), forgotten in a forked child.
 */
#include "base/process_id.h"

#include <pthread.h>
#include <unistd.h>

namespace {

pid_t cached = 0;

void forget()
{
	cached = 0;
}

}  // namespace

pid_t process_id()
{
	static const bool registered = [] {
		::pthread_atfork(nullptr, nullptr, forget);
		return true;
	}();
	(void)registered;
	if (cached == 0)
		cached = ::getpid();
	return cached;
}
