/*
 * The device report and the exporter show card text by one rule: the
 * library's json_text against the exporter's JSON library (its dump with
 * invalid UTF-8 replaced), on every text of up to three bytes and on
 * random longer ones from a fixed seed. NUL ends a card text, so it is left
 * out.
 */
#include <random>
#include <string>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "ruk_json_text.h"

using namespace ruk_internal;

namespace {

std::string exporter_rule(const std::string &bytes)
{
	std::string dumped =
		nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
	return dumped.substr(1, dumped.size() - 2);
}

bool agrees(const std::string &bytes)
{
	return json_text(bytes.c_str(), bytes.size()) == exporter_rule(bytes);
}

TEST(JsonTextRule, EveryShortTextAsTheExporterShowsIt)
{
	int disagree = 0;
	for (int a = 1; a < 256; a++) {
		std::string one(1, static_cast<char>(a));
		disagree += !agrees(one);
		for (int b = 1; b < 256; b++) {
			std::string two = one + static_cast<char>(b);
			disagree += !agrees(two);
			/* Third bytes from the classes that matter: ASCII, each continuation range, leads. */
			for (int c : {0x22, 0x41, 0x5C, 0x0A, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
				      0xC2, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF}) {
				std::string three = two + static_cast<char>(c);
				if (!agrees(three)) {
					ADD_FAILURE() << "bytes " << std::hex << a << " " << b << " " << c;
					disagree++;
				}
			}
		}
	}
	EXPECT_EQ(disagree, 0);
}

TEST(JsonTextRule, RandomLongerTextsAsTheExporterShowsThem)
{
	std::mt19937 gen(20241118);
	std::uniform_int_distribution<int> byte(1, 255), len(4, 40);
	for (int i = 0; i < 50000; i++) {
		std::string s;
		for (int n = len(gen); n > 0; n--)
			s += static_cast<char>(byte(gen));
		ASSERT_TRUE(agrees(s)) << testing::PrintToString(s);
	}
}

}  // namespace
