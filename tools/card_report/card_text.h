/*
 * Card texts as the exporter's outputs show them. The bytes are whatever
 * the firmware or the flash left; outputs need UTF-8, so a byte that does
 * not belong to a character becomes U+FFFD.
 */
#ifndef RUK_CARD_REPORT_CARD_TEXT_H
#define RUK_CARD_REPORT_CARD_TEXT_H

#include <string.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ruklib.h"

inline std::string valid_text(const char *bytes, size_t max_len)
{
	std::string s(bytes, strnlen(bytes, max_len));
	nlohmann::json j = s;
	auto replace = nlohmann::json::error_handler_t::replace;
	return nlohmann::json::parse(j.dump(-1, ' ', false, replace)).get<std::string>();
}

/* Messages of several lines as one line of UTF-8 ("A; B"), blank lines left out. */
inline std::string one_line(const std::string &lines)
{
	std::string line;
	size_t start = 0;
	while (start < lines.size()) {
		size_t end = lines.find('\n', start);
		if (end == std::string::npos)
			end = lines.size();
		if (end > start)
			line += (line.empty() ? "" : "; ") + lines.substr(start, end - start);
		start = end + 1;
	}
	return valid_text(line.c_str(), line.size());
}

/* A board revision, "3.2". */
inline std::string dotted(int major, int minor)
{
	return std::to_string(major) + "." + std::to_string(minor);
}

/* The serial number as the device report shows it. */
inline std::string card_serial(const ruk_info_t &info)
{
	char sn[sizeof(info.r_sn)];
	ruk_info_serial(&info, sn);
	return valid_text(sn, sizeof(sn));
}

#endif /* RUK_CARD_REPORT_CARD_TEXT_H */
