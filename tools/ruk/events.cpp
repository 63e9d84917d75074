#include "ruk.h"

int run_events(const invocation &inv)
{
	return fail(inv, ST_FAILED, "ruk events is not built yet");
}
