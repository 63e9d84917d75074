#include "ruk.h"

int run_health(const invocation &inv)
{
	return fail(inv, ST_FAILED, "ruk health is not built yet");
}
