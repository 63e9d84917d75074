/*
 * `ruksim run`: starts a program with the interposer preloaded and the
 * cards configured. The interposer is the libruksim.so of the same tree,
 * found from this executable's folder: in an installed tree at the place
 * the build gave it (RUKSIM_PRELOAD_REL, relative, so the tree may be
 * installed or unpacked anywhere), in a build tree at ../lib/. It goes
 * first in LD_PRELOAD, ahead of anything already there.
 */
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/str_cat.h"
#include "cli/cli.h"

namespace {

constexpr const char *default_node = "/dev/tvruk0";

std::string parent(const std::string &path)
{
	size_t slash = path.find_last_of('/');
	return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The interposer beside this executable, or false with OUT naming where it
// was looked for.
bool interposer_path(std::string &out)
{
	char exe[PATH_MAX];
	ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
	if (n <= 0) {
		out = "(this program's path is unknown)";
		return false;
	}
	exe[n] = '\0';
	std::string bin = parent(exe);
	for (const char *rel : {RUKSIM_PRELOAD_REL, "../lib"}) {
		out = cat(bin, "/", rel, "/libruksim.so");
		if (::access(out.c_str(), R_OK) == 0)
			return true;
	}
	out = cat(bin, "/", RUKSIM_PRELOAD_REL, "/libruksim.so");
	return false;
}

std::string absolute(const std::string &dir)
{
	if (!dir.empty() && dir[0] == '/')
		return dir;
	char cwd[PATH_MAX];
	if (!::getcwd(cwd, sizeof cwd))
		return dir;
	return std::string(cwd) + "/" + dir;
}

// "NODE=DIR" or "DIR" (the first node) as an entry of RUKSIM_CARDS.
bool card_entry(const std::string &arg, std::string &entry, std::string &err)
{
	size_t eq = arg.find('=');
	std::string node = eq == std::string::npos ? default_node : arg.substr(0, eq);
	std::string dir = eq == std::string::npos ? arg : arg.substr(eq + 1);
	if (node.empty() || dir.empty()) {
		err = "run: --card needs NODE=DIR or DIR, not '" + arg + "'";
		return false;
	}
	if (node.find(':') != std::string::npos || dir.find(':') != std::string::npos) {
		err = "run: a node or folder name cannot hold ':' ('" + arg + "')";
		return false;
	}
	entry = node + "=" + absolute(dir);
	return true;
}

}  // namespace

int cmd_run(cli_args args)
{
	std::string cards, err;
	size_t i = 0;
	for (; i < args.size() && std::strcmp(args[i], "--") != 0; i++) {
		if (std::strcmp(args[i], "--card") != 0)
			return cli_fail(std::string("run: unknown option '") + args[i] +
					"' (the program goes after --)");
		if (i + 1 >= args.size())
			return cli_fail("run: --card needs NODE=DIR or DIR");
		std::string entry;
		if (!card_entry(args[++i], entry, err))
			return cli_fail(err);
		cards += (cards.empty() ? "" : ":") + entry;
	}
	if (i + 1 >= args.size())
		return cli_fail("run: no program (ruksim run --card NODE=DIR -- PROGRAM [ARGS...])");
	std::string lib;
	if (!interposer_path(lib))
		return cli_fail("run: cannot find the interposer " + lib);
	// LD_PRELOAD splits its list at both.
	if (lib.find_first_of(": ") != std::string::npos)
		return cli_fail("run: the interposer's path cannot hold ':' or a space: " + lib);
	const char *old = std::getenv("LD_PRELOAD");
	std::string preload = old && *old ? cat(lib, ":", old) : lib;
	::setenv("LD_PRELOAD", preload.c_str(), 1);
	::setenv("RUKSIM_CARDS", cards.c_str(), 1);
	std::vector<char *> argv(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
	argv.push_back(nullptr);
	for (int fd = 0; fd <= 2; fd++)
		if (cli_std_placeholders & (1 << fd))
			::close(fd);
	::execvp(argv[0], argv.data());
	std::fprintf(stderr, "ruksim: cannot run %s: %s\n", argv[0], std::strerror(errno));
	return cli_no_program;
}
