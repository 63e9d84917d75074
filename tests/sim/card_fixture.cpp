/*
 * The interposer test fixture (see card_fixture.h).
 */
#include "card_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Gives each test its own card, made and read through the ruksim command line. SetUp creates the
// card folder and publishes it as node0 in RUKSIM_CARDS; TearDown withdraws the variable before
// the base class cleans up. field and log use that card unless another is named.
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

std::string CardTest::make_card(const std::string &name)
{
	ruksim_ok({"create", path(name)});
	return path(name);
}

void CardTest::show_cards(const std::vector<std::pair<std::string, std::string>> &cards)
{
	// Entries have the form node=folder and are joined by ':'.
	std::string cards_env;
	for (const auto &[node, dir] : cards)
		cards_env += (cards_env.empty() ? "" : ":") + node + "=" + dir;
	::setenv("RUKSIM_CARDS", cards_env.c_str(), 1);
}

void CardTest::ruksim_ok(const std::vector<std::string> &args)
{
	ruksim_result r = run_ruksim_cli(args);
	ASSERT_EQ(r.status, 0) << "ruksim " << args[0] << ": " << r.err;
}

std::string CardTest::field(const std::string &name, const std::string &card)
{
	ruksim_result r = run_ruksim_cli({"show", card.empty() ? card_ : card, name});
	EXPECT_EQ(r.status, 0) << r.err;
	size_t eq = r.out.find('=');
	if (eq == std::string::npos || r.out.back() != '\n')
		return "";
	// Cuts off the name, the '=' and the final newline: "info.r_sn=ABC\n" has 14 characters with
	// '=' at 9, so 14 - 9 - 2 = 3 are kept.
	return r.out.substr(eq + 1, r.out.size() - eq - 2);
}

std::string CardTest::log(const std::string &card)
{
	ruksim_result r = run_ruksim_cli({"log", card.empty() ? card_ : card});
	EXPECT_EQ(r.status, 0) << r.err;
	return r.out;
}

int CardTest::open_card()
{
	int fd = ::open(node0, O_RDWR);
	EXPECT_GE(fd, 0) << "open " << node0 << ": " << std::strerror(errno)
			 << " (is the interposer preloaded?)";
	return fd;
}
