/*
 * Test fixture: a fresh emulated card per test, visible to this process as
 * /dev/tvruk0 through the preloaded interposer, and a way to drive ruksim
 * (faults, fields, request log) from the test.
 */
#ifndef SIM_CARD_H
#define SIM_CARD_H

#include <gtest/gtest.h>
#include <string>
#include <vector>

/* Runs ruksim with args; returns its exit status and, if out, its stdout. */
int run_ruksim(const std::vector<std::string> &args, std::string *out = nullptr);
/* The same for the program at bin, run in the current folder. */
int run_program(const char *bin, const std::vector<std::string> &args, std::string *out = nullptr);

class SimCard : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	/* Creates another card folder; returns its path. */
	std::string make_card(const std::string &name, bool blank = false);
	/* Makes the nodes in the list visible: {node, folder} pairs. */
	void show_cards(const std::vector<std::pair<std::string, std::string>> &cards);
	void sim_ok(const std::vector<std::string> &args);
	std::string sim_show(const std::string &name);
	std::string request_log();

	std::string dir_;   /* temporary folder holding the cards */
	std::string card_;  /* the card behind /dev/tvruk0 */
	int fd_ = -1;
};

#endif /* SIM_CARD_H */
