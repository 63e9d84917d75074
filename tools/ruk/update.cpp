#include "ruk.h"

int run_update(const invocation &inv)
{
	return fail(inv, ST_FAILED, "ruk update is not built yet");
}
