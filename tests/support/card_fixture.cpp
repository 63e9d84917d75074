/*
 * The card fixture (see card_fixture.h).
 */
#include "card_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Builds a card folder for each test by running ruksim and shows it at node0 through RUKSIM_CARDS
// in this process's environment. The helpers reach the card by its folder with further ruksim
// runs, while a test reaches it by opening the node. Setup goes folder, card, variable; teardown
// drops the variable before the folder it points into.
void CardTest::SetUp()
{
	TempDirTest::SetUp();
	card_ = make_card("card");
	show_cards({{node0, card_}});
}

void CardTest::TearDown()
{
	::unsetenv("RUKSIM_CARDS");
	TempDirTest::TearDown();
}

std::string CardTest::make_card(const std::string &name, bool blank)
{
	std::vector<std::string> args{"create", path(name)};
	if (blank)
		args.push_back("--blank");
	program_result r = run_ruksim(args);
	EXPECT_EQ(r.status, 0) << "ruksim create " << path(name) << ": " << r.err;
	return path(name);
}

void CardTest::show_cards(const std::vector<std::pair<std::string, std::string>> &cards)
{
	std::string cards_env;
	// Pairs {a, x} and {b, y} become "a=x:b=y".
	for (const auto &[node, dir] : cards)
		cards_env += (cards_env.empty() ? "" : ":") + node + "=" + dir;
	::setenv("RUKSIM_CARDS", cards_env.c_str(), 1);
}

void CardTest::sim_ok(const std::vector<std::string> &args)
{
	ASSERT_FALSE(args.empty());
	// The card's folder goes in after the command: {"fail", "--clear"} runs as fail, folder,
	// --clear.
	std::vector<std::string> full{args[0], card_};
	full.insert(full.end(), args.begin() + 1, args.end());
	program_result r = run_ruksim(full);
	ASSERT_EQ(r.status, 0) << "ruksim " << args[0] << ": " << r.err;
}

std::string CardTest::sim_show(const std::string &name, const std::string &card)
{
	program_result r = run_ruksim({"show", card.empty() ? card_ : card, name});
	EXPECT_EQ(r.status, 0) << r.err;
	size_t eq = r.out.find('=');
	if (eq == std::string::npos || r.out.back() != '\n')
		return "";
	// Drops the name, the '=' and the newline: "a=12\n" has size 5 and eq 1, leaving two
	// characters, "12".
	return r.out.substr(eq + 1, r.out.size() - eq - 2);
}

std::string CardTest::request_log(const std::string &card)
{
	program_result r = run_ruksim({"log", card.empty() ? card_ : card});
	EXPECT_EQ(r.status, 0) << r.err;
	return r.out;
}

int CardTest::open_card()
{
	int fd = ::open(node0, O_RDWR);
	EXPECT_GE(fd, 0) << "open " << node0 << ": " << std::strerror(errno)
			 << " (is the interposer loaded?)";
	return fd;
}

void OpenCardTest::SetUp()
{
	CardTest::SetUp();
	// A fatal assertion in the base only returns from that function, so it must be checked here.
	if (HasFatalFailure())
		return;
	fd_ = open_card();
	ASSERT_GE(fd_, 0);
}

void OpenCardTest::TearDown()
{
	if (fd_ >= 0)
		::close(fd_);
	CardTest::TearDown();
}
