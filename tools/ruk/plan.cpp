#include "ruk.h"

int run_plan(const invocation &inv)
{
	return fail(inv, ST_FAILED, "ruk plan is not built yet");
}
