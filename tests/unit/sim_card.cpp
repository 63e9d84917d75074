/*
 * The card fixture. ruksim (and any program a test runs) is started
 * without the interposer in its environment, so a sanitized test binary
 * never hands it to plain programs.
 */
#include "sim_card.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

// The C library declares no header name for this without a feature macro, and run_program reads it
// to copy the environment.
extern char **environ;

int run_ruksim(const std::vector<std::string> &args, std::string *out)
{
	return run_program(RUKSIM_BIN, args, out);
}

// Gives 127 when execve fails, and -1 when the pipe cannot be made or a signal ended the program.
// Only stdout is captured; stderr stays the test's own.
int run_program(const char *bin, const std::vector<std::string> &args, std::string *out)
{
	int pipefd[2];
	if (pipe(pipefd) != 0)
		return -1;
	// Built before the fork, so the child only takes pointers into it. The 11 characters compared
	// include the '=', so a longer name that starts with LD_PRELOAD is kept.
	std::vector<std::string> env;
	for (char **e = environ; *e; e++)
		if (strncmp(*e, "LD_PRELOAD=", 11) != 0)
			env.emplace_back(*e);

	pid_t pid = fork();
	if (pid == 0) {
		dup2(pipefd[1], STDOUT_FILENO);
		close(pipefd[0]);
		close(pipefd[1]);
		std::vector<char *> argv{const_cast<char *>(bin)};
		for (const auto &a : args)
			argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(nullptr);
		std::vector<char *> envp;
		for (auto &e : env)
			envp.push_back(e.data());
		envp.push_back(nullptr);
		execve(bin, argv.data(), envp.data());
		_exit(127);
	}
	// While the parent holds a write end, read never reports end of file and the loop below would
	// hang. The output is drained before waitpid, since a child blocked on a full pipe would never
	// exit.
	close(pipefd[1]);
	std::string text;
	char buf[4096];
	ssize_t n;
	while ((n = read(pipefd[0], buf, sizeof(buf))) > 0)
		text.append(buf, static_cast<size_t>(n));
	close(pipefd[0]);
	int status = 0;
	waitpid(pid, &status, 0);
	if (out)
		*out = text;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void SimCard::SetUp()
{
	char tmpl[] = "/tmp/ruklib-test-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	dir_ = tmpl;
	card_ = make_card("card");
	// Must come before the open, which finds the card through this list.
	show_cards({{"/dev/tvruk0", card_}});
	fd_ = open("/dev/tvruk0", O_RDWR);
	ASSERT_GE(fd_, 0) << "is the interposer preloaded?";
}

// GoogleTest calls this even after a fatal failure in SetUp, so fd_ may still be -1.
void SimCard::TearDown()
{
	if (fd_ >= 0)
		close(fd_);
	std::error_code ec;
	std::filesystem::remove_all(dir_, ec);
}

std::string SimCard::make_card(const std::string &name, bool blank)
{
	std::string path = dir_ + "/" + name;
	std::vector<std::string> args{"create", path};
	if (blank)
		args.push_back("--blank");
	EXPECT_EQ(run_ruksim(args), 0) << "ruksim create " << path;
	return path;
}

// Replaces the whole list; two cards give "/dev/tvruk0=folder0:/dev/tvruk1=folder1".
void SimCard::show_cards(const std::vector<std::pair<std::string, std::string>> &cards)
{
	std::string list;
	for (const auto &[node, folder] : cards)
		list += (list.empty() ? "" : ":") + node + "=" + folder;
	setenv("RUKSIM_CARDS", list.c_str(), 1);
}

// The card's folder goes in after the subcommand, so args must not be empty.
void SimCard::sim_ok(const std::vector<std::string> &args)
{
	std::vector<std::string> full{args[0], card_};
	full.insert(full.end(), args.begin() + 1, args.end());
	ASSERT_EQ(run_ruksim(full), 0) << "ruksim " << args[0];
}

// The text after the first '=' without its trailing newlines; "" when there is no '='.
std::string SimCard::sim_show(const std::string &name)
{
	std::string out;
	EXPECT_EQ(run_ruksim({"show", card_, name}, &out), 0);
	auto eq = out.find('=');
	if (eq == std::string::npos)
		return "";
	std::string value = out.substr(eq + 1);
	while (!value.empty() && value.back() == '\n')
		value.pop_back();
	return value;
}

std::string SimCard::request_log()
{
	std::string out;
	EXPECT_EQ(run_ruksim({"log", card_}, &out), 0);
	return out;
}
