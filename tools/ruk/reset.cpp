#include "ruk.h"

int run_reset(const invocation &inv)
{
	return fail(inv, ST_FAILED, "ruk reset is not built yet");
}
