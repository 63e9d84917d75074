/*
 * rukctl's report commands: info, events, list_errors and tlog. Each checks
 * its optional word, has the library write the report into a buffer of its
 * own and prints the buffer unchanged; a failed report prints nothing on
 * standard output. errno is cleared before the library runs, so a failure
 * that was not a driver request adds no stale system error text.
 *
 * events clear and tlog clear consume only what reached the reader: the
 * report is taken without consuming, printed and flushed, and only then
 * are as many entries cleared as it showed. The card stays held from the
 * read to the clear, so two programs clearing at once show each entry once.
 * A clear the card refuses is reported and fails the command.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <memory>
#include "common/card_hold.h"
#include "common/consume_error.h"
#include "common/stdout_check.h"
#include "rc_common.h"
#include "ruklib.h"
#include "rukctl.h"

/* Report buffer sizes, in bytes. */
static constexpr u32_t INFO_REPORT_LEN = 32768;
static constexpr u32_t LOG_REPORT_LEN = 131072;

using report_fn = int (*)(int fd, char *buffer, u32_t length, int flag);

static int run_report(u32_t length, report_fn report, int flag, void (*report_failure)())
{
	std::unique_ptr<char, decltype(&free)> buf(static_cast<char *>(malloc(length)), &free);
	if (!buf) {
		fprintf(stderr, "Failed to allocate memory for this command\n");
		return -1;
	}
	buf.get()[0] = '\0';
	errno = 0;
	if (report(g_devfd, buf.get(), length, flag) != 0) {
		report_failure();
		return -1;
	}
	printf("%s", buf.get());
	return 0;
}

static int unknown_option(const char *arg)
{
	fprintf(stderr, "Unknown option '%s'\n", arg);
	return -1;
}

/* The optional "clear" word of events and tlog, in any letter case. */
static int clear_flag(int argc, char **argv, int *clear)
{
	*clear = 0;
	if (argc == 0)
		return 0;
	if (strcasecmp(argv[0], "clear") != 0)
		return unknown_option(argv[0]);
	*clear = 1;
	return 0;
}

int rc_info(int argc, char **argv)
{
	int verbose = 0;
	if (argc > 0) {
		if (argv[0][0] != 'v')
			return unknown_option(argv[0]);
		verbose = 1;
	}
	return run_report(
		INFO_REPORT_LEN,
		[](int fd, char *buffer, u32_t length, int flag) {
			return ruk_print_info(fd, buffer, length, static_cast<u32_t>(flag));
		},
		verbose, [] { print_cmd_error("Failed to get the device info"); });
}

using consume_report_fn = int (*)(int fd, char *buffer, u32_t length, uint32_t *nr_shown);
using consume_fn = int (*)(int fd, uint32_t count);

/*
 * A report whose entries are consumed, by the count shown, once it was
 * written out. A consume the card refuses fails the command after the
 * report: the entries show again next time, and a script must know.
 */
static int run_consuming_report(consume_report_fn report, consume_fn consume, bool clear,
				void (*report_failure)(), void (*consume_failure)())
{
	card_hold hold(g_devfd, clear);
	if (!hold.held)
		return -1;
	std::unique_ptr<char, decltype(&free)> buf(static_cast<char *>(malloc(LOG_REPORT_LEN)),
						   &free);
	if (!buf) {
		fprintf(stderr, "Failed to allocate memory for this command\n");
		return -1;
	}
	buf.get()[0] = '\0';
	errno = 0;
	u32_t shown = 0;
	if (report(g_devfd, buf.get(), LOG_REPORT_LEN, &shown) != 0) {
		report_failure();
		return -1;
	}
	printf("%s", buf.get());
	if (!clear)
		return 0;
	if (!out_flush())
		return -1;  /* nothing consumed; the message comes at exit */
	errno = 0;
	if (shown > 0 && consume(g_devfd, shown) != 0) {
		consume_failure();
		return -1;
	}
	return 0;
}

int rc_events(int argc, char **argv)
{
	int clear = 0;
	if (clear_flag(argc, argv, &clear) != 0)
		return -1;
	return run_consuming_report(ruk_report_events, ruk_clear_events, clear != 0,
				    [] { print_cmd_error("Failed to get the event log"); },
				    [] { report_consume_failure("Failed to clear the event log"); });
}

int rc_list_errs(int, char **)
{
	return run_report(
		LOG_REPORT_LEN,
		[](int fd, char *buffer, u32_t length, int) {
			return ruk_print_bad_blks(fd, buffer, length);
		},
		0, [] { print_cmd_error("Failed to get the bad blocks"); });
}

int rc_thermal_log(int argc, char **argv)
{
	int clear = 0;
	if (clear_flag(argc, argv, &clear) != 0)
		return -1;
	/* The thermal log reports its failure in these words whatever errno says. */
	return run_consuming_report(ruk_report_thermal_log, ruk_clear_thermal_log, clear != 0,
				    [] { fprintf(stderr, "Failed to get the event log\n"); },
				    [] { report_consume_failure("Failed to clear the thermal log"); });
}
