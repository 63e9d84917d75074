/*
 * The events come from two readings of the ring, both oldest first from
 * the read pointer: the entries themselves (time, number, severity) and
 * the library's report, whose lines give each event its name and data in
 * the words rukctl uses. Entry i is line i while nobody consumes between
 * the two; a line whose time stamp is not its entry's shows a clear by
 * another program in between, and the pair is read again.
 */
#include "card_events.h"

#include <errno.h>

#include <string_view>

namespace {

/* Room for every entry a ring can hold, and a line per entry. */
constexpr uint32_t MAX_EVENTS = 4096;
constexpr uint32_t LINE_ROOM = 256;
constexpr int ATTEMPTS = 5;

std::string trimmed(std::string_view s)
{
	while (!s.empty() && s.back() == ' ')
		s.remove_suffix(1);
	while (!s.empty() && s.front() == ' ')
		s.remove_prefix(1);
	return std::string(s);
}

/*
 * "[STAMP]: NAME (padded) - DATA" into "NAME: DATA"; an event the library
 * names with "" keeps its number. False when the line's stamp is not the
 * entry's.
 */
bool message_of(std::string_view line, const ruk_event_t &e, std::string *message)
{
	char stamp[64];
	ruk_uptime_to_str(e.e_time, stamp, sizeof(stamp));
	std::string head = std::string("[") + stamp + "]: ";
	if (!line.starts_with(head))
		return false;
	line.remove_prefix(head.size());
	size_t dash = line.find(" - ");
	std::string name = trimmed(line.substr(0, dash));
	std::string data = dash == std::string_view::npos ? "" : trimmed(line.substr(dash + 3));
	if (name.empty())
		name = "event " + std::to_string(e.e_num);
	*message = data.empty() ? name : name + ": " + data;
	return true;
}

/* One reading of both; -EAGAIN when they do not pair up. */
int read_once(int fd, uint32_t uptime, int64_t now, std::vector<card_event> *events)
{
	events->clear();
	std::vector<ruk_event_t> raw(MAX_EVENTS);
	uint32_t n = 0;
	if (int ret = ruk_get_events(fd, raw.data(), MAX_EVENTS, &n); ret != 0)
		return ret;
	std::vector<char> text(size_t{MAX_EVENTS} * LINE_ROOM);
	uint32_t shown = 0;
	if (int ret = ruk_report_events(fd, text.data(), static_cast<u32_t>(text.size()), &shown);
	    ret != 0)
		return ret;
	if (shown > n)
		shown = n;  /* events the firmware added after the first reading wait for the next call */
	std::string_view lines(text.data());
	for (uint32_t i = 0; i < shown; i++) {
		size_t end = lines.find('\n');
		std::string message;
		if (end == std::string_view::npos || !message_of(lines.substr(0, end), raw[i], &message))
			return -EAGAIN;
		lines.remove_prefix(end + 1);
		events->push_back({ruk_stamp_unix_time(raw[i].e_time, uptime, now), severity_of(raw[i]),
				   raw[i].e_num, message});
	}
	return 0;
}

}  // namespace

const char *severity_name(event_severity s)
{
	switch (s) {
	case event_severity::info:
		return "info";
	case event_severity::warning:
		return "warning";
	case event_severity::error:
		break;
	}
	return "error";
}

event_severity severity_of(const ruk_event_t &e)
{
	if (e.e_severity >= 2 || (e.e_num >= RUKEV_DRAM_ECC_ERR && e.e_num <= RUKEV_MAX_TEMP_ALERT))
		return event_severity::error;
	return e.e_severity == 1 ? event_severity::warning : event_severity::info;
}

int read_card_events(int fd, uint32_t uptime, int64_t now, std::vector<card_event> *events)
{
	int ret = -EAGAIN;
	for (int i = 0; i < ATTEMPTS && ret == -EAGAIN; i++)
		ret = read_once(fd, uptime, now, events);
	if (ret == -EAGAIN)
		events->clear();
	return ret;
}
