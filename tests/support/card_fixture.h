/*
 * The card fixture of the library and emulator tests: a card folder per
 * test, shown as /dev/tvruk0 through RUKSIM_CARDS (which the interposer
 * reads at every open and stat), and ruksim at hand to change the card
 * behind the program's back. The test program must run with the
 * interposer loaded, preloaded or under `ruksim run`.
 */
#ifndef CARD_FIXTURE_H
#define CARD_FIXTURE_H

#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

inline constexpr const char *node0 = "/dev/tvruk0";
inline constexpr const char *node1 = "/dev/tvruk1";

class CardTest : public TempDirTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// Creates another card folder in the test's folder; returns its path.
	std::string make_card(const std::string &name, bool blank = false);
	// Shows exactly these {node, folder} pairs.
	void show_cards(const std::vector<std::pair<std::string, std::string>> &cards);
	// `ruksim COMMAND CARD ARGS...` on the test's card must succeed, for
	// args {COMMAND, ARGS...}.
	void sim_ok(const std::vector<std::string> &args);
	// Value of one field as `ruksim show` prints it.
	std::string sim_show(const std::string &name, const std::string &card = "");
	std::string request_log(const std::string &card = "");
	// Opens node0 read/write, failing the test when that does not work.
	int open_card();

	std::string card_;  // the card behind node0
};

// The same with node0 open at fd_ for the whole test.
class OpenCardTest : public CardTest {
protected:
	void SetUp() override;
	void TearDown() override;

	int fd_ = -1;
};

#endif
