/*
 * Card texts are whatever bytes the firmware or the flash left; outputs
 * need UTF-8, so a byte that does not belong to a character becomes U+FFFD.
 */
#ifndef RUK_EXPORTER_CARD_TEXT_H
#define RUK_EXPORTER_CARD_TEXT_H

#include <string.h>

#include <string>

#include <nlohmann/json.hpp>

inline std::string valid_text(const char *bytes, size_t max_len)
{
	std::string s(bytes, strnlen(bytes, max_len));
	nlohmann::json j = s;
	auto replace = nlohmann::json::error_handler_t::replace;
	return nlohmann::json::parse(j.dump(-1, ' ', false, replace)).get<std::string>();
}

#endif /* RUK_EXPORTER_CARD_TEXT_H */
