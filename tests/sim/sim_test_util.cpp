/*
 * Test helpers (see sim_test_util.h). ruksim is started with LD_PRELOAD
 * removed, so it never runs under the interposer the test itself may have.
 */
#include "sim_test_util.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Reads until end of file and closes fd. The end comes only once every write end is closed, so the
// parent must close its own copies first.
std::string drain(int fd)
{
	std::string text;
	char buf[4096];
	ssize_t n;
	while ((n = ::read(fd, buf, sizeof buf)) > 0)
		text.append(buf, static_cast<size_t>(n));
	::close(fd);
	return text;
}

}  // namespace

ruksim_result run_ruksim_cli(const std::vector<std::string> &args)
{
	ruksim_result r;
	int out[2], err[2];
	if (::pipe(out) != 0 || ::pipe(err) != 0)
		return r;
	// The filtered environment is built before the fork; the child only collects pointers into it
	// for execve.
	std::vector<std::string> env;
	for (char **e = environ; *e; e++)
		if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
			env.emplace_back(*e);
	pid_t pid = ::fork();
	if (pid == 0) {
		::dup2(out[1], STDOUT_FILENO);
		::dup2(err[1], STDERR_FILENO);
		::close(out[0]);
		::close(err[0]);
		std::vector<char *> argv{const_cast<char *>(RUKSIM_BIN)};
		for (const std::string &a : args)
			argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(nullptr);
		std::vector<char *> envp;
		for (std::string &e : env)
			envp.push_back(e.data());
		envp.push_back(nullptr);
		::execve(RUKSIM_BIN, argv.data(), envp.data());
		::_exit(127);
	}
	::close(out[1]);
	::close(err[1]);
	// Outputs here are small; reading one pipe after the other cannot block.
	r.out = drain(out[0]);
	r.err = drain(err[0]);
	int status = 0;
	::waitpid(pid, &status, 0);
	// A status of 127 can mean that execve failed; -1 means that the process did not exit
	// normally.
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return r;
}

void TempDirTest::SetUp()
{
	char tmpl[] = "/tmp/ruksim-test-XXXXXX";
	// mkdtemp writes the final name over the X characters, so the template must be a writable
	// array.
	ASSERT_NE(::mkdtemp(tmpl), nullptr);
	dir_ = tmpl;
}

void TempDirTest::TearDown()
{
	// With an error code, a failed removal does not throw out of the teardown.
	std::error_code ec;
	std::filesystem::remove_all(dir_, ec);
}

std::string read_file(const std::string &path)
{
	// A file that cannot be opened gives an empty string, just like an empty file.
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}
