/*
 * Fixture for the interposer tests, which run under `ruksim run` so that
 * the interposer is loaded: a card folder per test, shown as /dev/tvruk0
 * through RUKSIM_CARDS (which the interposer reads at every open and stat).
 */
#ifndef CARD_FIXTURE_H
#define CARD_FIXTURE_H

#include <string>
#include <utility>
#include <vector>

#include "sim_test_util.h"

inline constexpr const char *node0 = "/dev/tvruk0";
inline constexpr const char *node1 = "/dev/tvruk1";

class CardTest : public TempDirTest {
protected:
	void SetUp() override;
	void TearDown() override;

	std::string make_card(const std::string &name);
	void show_cards(const std::vector<std::pair<std::string, std::string>> &cards);
	void ruksim_ok(const std::vector<std::string> &args);
	// Value of one field as `ruksim show` prints it.
	std::string field(const std::string &name, const std::string &card = "");
	std::string log(const std::string &card = "");
	// Opens node0 read/write, failing the test when that does not work.
	int open_card();

	std::string card_;
};

#endif
