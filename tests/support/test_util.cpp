/*
 * Test helpers (see test_util.h). Programs are started with LD_PRELOAD
 * removed, so a test binary that has the interposer (sanitized or not)
 * never hands it to them.
 */
#include "test_util.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program as a child with its standard output and error on two pipes, and gives each test
// its temporary folder. run_program forks, drain collects both streams until they end, and only
// then is the child waited for. The environment is copied from this process at each call, so
// variables a test has set reach the child.
extern char **environ;

namespace {

// Reads both pipes to their ends, whichever fills first.
void drain(int out_fd, int err_fd, std::string &out, std::string &err)
{
	pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
	std::string *texts[2] = {&out, &err};
	int open_fds = 2;
	while (open_fds > 0) {
		if (::poll(fds, 2, -1) < 0) {
			if (errno == EINTR)
				continue;
			break;
		}
		for (int i = 0; i < 2; i++) {
			// A hangup without data also sets revents, so the read below sees the end of the pipe.
			if (fds[i].fd < 0 || fds[i].revents == 0)
				continue;
			char buf[4096];
			ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
			if (n > 0) {
				texts[i]->append(buf, static_cast<size_t>(n));
			} else if (n == 0 || errno != EINTR) {
				::close(fds[i].fd);
				// poll skips negative descriptors, so -1 retires this entry while the other pipe
				// is still read.
				fds[i].fd = -1;
				open_fds--;
			}
		}
	}
	for (const pollfd &p : fds)
		if (p.fd >= 0)
			::close(p.fd);
}

}  // namespace

program_result run_program(const char *bin, const std::vector<std::string> &args)
{
	program_result r;
	int out[2], err[2];
	if (::pipe(out) != 0)
		return r;
	if (::pipe(err) != 0) {
		::close(out[0]);
		::close(out[1]);
		return r;
	}
	// Owns the strings that envp points into, so it must last until execve.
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
		::close(out[1]);
		::close(err[1]);
		std::vector<char *> argv{const_cast<char *>(bin)};
		for (const std::string &a : args)
			argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(nullptr);
		std::vector<char *> envp;
		for (std::string &e : env)
			envp.push_back(e.data());
		envp.push_back(nullptr);
		::execve(bin, argv.data(), envp.data());
		::_exit(127);
	}
	::close(out[1]);
	::close(err[1]);
	if (pid < 0) {
		::close(out[0]);
		::close(err[0]);
		return r;
	}
	// Must come before waitpid: a child blocked on a full pipe would never exit. The pipes can end
	// only because the parent closed its own write ends.
	drain(out[0], err[0], r.out, r.err);
	int status = 0;
	::waitpid(pid, &status, 0);
	// A failed execve shows as 127, a child ended by a signal as -1.
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return r;
}

program_result run_ruksim(const std::vector<std::string> &args)
{
	return run_program(RUKSIM_BIN, args);
}

void TempDirTest::SetUp()
{
	// mkdtemp replaces the X's in place, so this must be a writable array.
	char tmpl[] = "/tmp/ruk-test-XXXXXX";
	ASSERT_NE(::mkdtemp(tmpl), nullptr);
	dir_ = tmpl;
}

void TempDirTest::TearDown()
{
	// With an error code passed, a failed removal is ignored instead of thrown.
	std::error_code ec;
	std::filesystem::remove_all(dir_, ec);
}

std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}
