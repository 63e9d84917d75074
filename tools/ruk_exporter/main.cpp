/*
 * ruk_exporter: the Ruk cards' state as metrics, for a monitoring system.
 * One mode a run: --once prints one reading, --textfile writes it into a
 * collector's folder, --listen serves it over HTTP; --plan tells, without
 * writing anything, what a package update would change on each card. The arguments are
 * checked whole before any card is touched.
 *
 * The library says some failures as standard output (a flash read that
 * came short); that must never end up inside the metrics, so all of its
 * messages are sent to standard error before the first card is read.
 */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/version.h"
#include "exporter.h"
#include "ruk_std_fds.h"

namespace {

/*
 * How long a pass waits for a busy card, by default: short holders (a
 * report, an event read) keep a card for milliseconds, and an update keeps
 * it for minutes, when waiting longer gains nothing. With the answer margin
 * a pass then lasts under a second, inside the shortest scrape timeouts in
 * use.
 */
constexpr std::chrono::milliseconds DEFAULT_CARD_TIMEOUT{500};
/* The longest --card-timeout: longer than any sensible scrape timeout. */
constexpr long MAX_CARD_TIMEOUT_MS = 60000;
constexpr const char *ONE_MODE = "give one of --once, --textfile and --listen";
constexpr const char *PLAN_ALONE = "--plan goes without --once, --textfile and --listen";

constexpr const char *USAGE =
	"Usage: ruk_exporter [--device NODE]... --once [--format prometheus|json]\n"
	"       ruk_exporter [--device NODE]... --textfile DIR\n"
	"       ruk_exporter [--device NODE]... --listen [ADDR:]PORT\n"
	"       ruk_exporter [--device NODE]... --plan PACKAGE\n"
	"       ruk_exporter --help | --version\n"
	"\n"
	"Exports the state of Ruk cards as metrics: every /dev/tvruk* node, or the\n"
	"nodes given with --device. Reading a card changes nothing on it and consumes\n"
	"no events.\n"
	"\n"
	"  --once             read the cards once and print the metrics on standard\n"
	"                     output\n"
	"  --format FORMAT    with --once: prometheus (the text format, the default) or\n"
	"                     json (one document)\n"
	"  --textfile DIR     read the cards once and replace DIR/ruk.prom whole, for a\n"
	"                     collector of metric files; run it from a timer\n"
	"  --listen [ADDR:]PORT\n"
	"                     serve /metrics over HTTP, reading the cards at each\n"
	"                     scrape, until SIGTERM or SIGINT; ADDR defaults to\n"
	"                     127.0.0.1; 9871 is the suggested port\n"
	"                     (ADDR is an IPv4 address)\n"
	"  --card-timeout SECONDS\n"
	"                     with --once, --textfile or --listen: how long a reading\n"
	"                     waits for a card another program holds or that does not\n"
	"                     answer (0 to 60, default 0.5), the other cards not\n"
	"                     waiting for it; a reading lasts at most this and a\n"
	"                     quarter of a second, so give a scraper a timeout of at\n"
	"                     least this and half a second (1 s with the default)\n"
	"  --plan PACKAGE     print, as JSON, what updating each card with the package\n"
	"                     would do: every image applied, current or waiting for a\n"
	"                     firmware reset; nothing is written to the cards\n"
	"  --device NODE      a card's node; repeatable\n"
	"  --help             this text\n"
	"  --version          the program's name and version\n"
	"\n"
	"Exit status: 0 when every card was read (and the file written); 1 when a card\n"
	"could not be read (the others are still exported, that one with ruk_card_up 0\n"
	"and its reason), the output could not be written or the address not bound;\n"
	"with --plan, 1 also when the package is refused (nothing printed) or a card\n"
	"could not be planned (the document says why); 2 for wrong usage.\n";

enum class mode { none, once, textfile, listen, plan };

struct options {
	mode run = mode::none;
	std::vector<std::string> nodes;
	std::optional<std::string> format;
	std::string textfile_dir;
	std::string bind;
	std::string package;
	std::optional<std::chrono::milliseconds> card_timeout;
	bool help = false;
	bool version = false;
};

int usage_error(const std::string &message)
{
	fprintf(stderr, "ruk_exporter: %s\nTry 'ruk_exporter --help'.\n", message.c_str());
	return 2;
}

/*
 * Seconds in decimal ("2", "0.5", at most milliseconds) from 0 to the
 * longest bound; false for anything else.
 */
bool card_timeout(const std::string &arg, std::chrono::milliseconds *bound)
{
	size_t dot = arg.find('.');
	std::string whole = arg.substr(0, dot);
	std::string part = dot == std::string::npos ? "" : arg.substr(dot + 1);
	auto digits = [](const std::string &t) {
		return t.find_first_not_of("0123456789") == std::string::npos;
	};
	if (whole.empty() || whole.size() > 2 || !digits(whole) || part.size() > 3 ||
	    !digits(part) || (dot != std::string::npos && part.empty()))
		return false;
	part.resize(3, '0');
	long ms = std::stol(whole) * 1000 + std::stol(part);
	if (ms > MAX_CARD_TIMEOUT_MS)
		return false;
	*bound = std::chrono::milliseconds(ms);
	return true;
}

/* 0, or the usage error's status after its message. */
int parse(int argc, char **argv, options *o)
{
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		std::optional<std::string> value;
		size_t eq = arg.find('=');
		if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
			value = arg.substr(eq + 1);
			arg = arg.substr(0, eq);
		}
		auto takes_value = [&](std::string *out) {
			if (!value) {
				if (i + 1 >= argc)
					return false;
				value = argv[++i];
			}
			*out = *value;
			return true;
		};
		auto set_mode = [&](mode m) {
			if (o->run != mode::none && o->run != m)
				return false;
			o->run = m;
			return true;
		};
		/* The message for two modes, one of them a plan. */
		auto conflict = [&]() {
			return usage_error(o->run == mode::plan ? PLAN_ALONE : ONE_MODE);
		};

		std::string v;
		if (arg == "--help" || arg == "--version" || arg == "--once") {
			if (value)
				return usage_error("option '" + arg + "' takes no value");
			if (arg == "--help")
				o->help = true;
			else if (arg == "--version")
				o->version = true;
			else if (!set_mode(mode::once))
				return conflict();
		} else if (arg == "--device") {
			if (!takes_value(&v) || v.empty())
				return usage_error("option '--device' needs a node");
			o->nodes.push_back(v);
		} else if (arg == "--format") {
			if (!takes_value(&v))
				return usage_error("option '--format' needs prometheus or json");
			if (v != "prometheus" && v != "json")
				return usage_error("unknown format '" + v +
						   "' (prometheus or json)");
			o->format = v;
		} else if (arg == "--textfile") {
			if (!takes_value(&v) || v.empty())
				return usage_error("option '--textfile' needs a folder");
			if (!set_mode(mode::textfile))
				return conflict();
			o->textfile_dir = v;
		} else if (arg == "--plan") {
			if (!takes_value(&v) || v.empty())
				return usage_error("option '--plan' needs a package file");
			if (!set_mode(mode::plan))
				return usage_error(PLAN_ALONE);
			o->package = v;
		} else if (arg == "--listen") {
			if (!takes_value(&v))
				return usage_error("option '--listen' needs [ADDR:]PORT");
			std::string wrong = listen_address(v, &o->bind);
			if (!wrong.empty())
				return usage_error(wrong);
			if (!set_mode(mode::listen))
				return conflict();
		} else if (arg == "--card-timeout") {
			std::chrono::milliseconds bound;
			if (!takes_value(&v))
				return usage_error("option '--card-timeout' needs SECONDS");
			if (!card_timeout(v, &bound))
				return usage_error("'" + v + "' is not a time from 0 to 60 seconds");
			o->card_timeout = bound;
		} else {
			return usage_error("unknown argument '" + std::string(argv[i]) + "'");
		}
	}
	if (o->help || o->version)
		return 0;
	if (o->run == mode::none)
		return usage_error(ONE_MODE);
	if (o->format && o->run != mode::once)
		return usage_error("--format goes with --once");
	if (o->card_timeout && o->run == mode::plan)
		return usage_error("--card-timeout goes with --once, --textfile and --listen");
	return 0;
}

/* All of text to fd, which is closed: status, or 1 after a message. */
int print_output(int fd, const std::string &text, int status)
{
	if (!write_all(fd, text)) {
		fprintf(stderr, "ruk_exporter: write: %s\n", strerror(errno));
		return 1;
	}
	if (close(fd) != 0) {
		fprintf(stderr, "ruk_exporter: close: %s\n", strerror(errno));
		return 1;
	}
	return status;
}

}  // namespace

int main(int argc, char **argv)
{
	if (ruk_keep_std_fds() < 0)
		return 1;
	options o;
	int status = parse(argc, argv, &o);
	if (status != 0)
		return status;
	if (o.help)
		return fputs(USAGE, stdout) < 0 || fflush(stdout) != 0 ? 1 : 0;
	if (o.version)
		return print_version("ruk_exporter", true);

	/* A reader that went away fails the write, with a message, instead of killing us. */
	signal(SIGPIPE, SIG_IGN);
	route_library_messages();
	const int out = STDOUT_FILENO;

	std::chrono::milliseconds bound = o.card_timeout.value_or(DEFAULT_CARD_TIMEOUT);
	if (o.run == mode::listen)
		return serve(o.bind, o.nodes, bound);
	if (o.run == mode::plan) {
		std::string plan;
		int planned = plan_package(o.package, o.nodes, &plan);
		return plan.empty() ? 1 : print_output(out, plan, planned);
	}

	scrape_memory memory;
	scrape_result r = scrape(o.nodes, bound, &memory);
	int failed = r.failing() != 0 ? 1 : 0;
	if (o.run == mode::textfile)
		return write_textfile(o.textfile_dir, prometheus_text(r)) != 0 ? 1 : failed;
	std::string text = o.format == "json" ? json_text(r) : prometheus_text(r);
	return print_output(out, text, failed);
}
