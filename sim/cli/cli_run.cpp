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
#include <sys/stat.h>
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

// One --card: a node and its card folder (absolute).
struct card_arg {
	std::string node;
	std::string dir;
};

// "NODE=DIR" or "DIR" (the first node), cut at the first '='. A node is an
// absolute path, so "a=b" is not taken for a node a, and an argument that
// is a folder as a whole is not cut either: a folder whose name holds '='
// goes with its node. Neither may hold ':', which separates the entries of
// RUKSIM_CARDS.
bool card_entry(const std::string &arg, card_arg &out, std::string &err)
{
	size_t eq = arg.find('=');
	struct stat st;
	if (eq != std::string::npos && ::stat(arg.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
		err = cat("run: '", arg, "' is a folder but reads as NODE=DIR; give its node: --card ",
			  default_node, "=", arg);
		return false;
	}
	out.node = eq == std::string::npos ? default_node : arg.substr(0, eq);
	std::string dir = eq == std::string::npos ? arg : arg.substr(eq + 1);
	if (out.node.empty() || dir.empty()) {
		err = "run: --card needs NODE=DIR or DIR, not '" + arg + "'";
		return false;
	}
	if (out.node[0] != '/') {
		err = cat("run: '", out.node, "' in '", arg, "' is not a node (an absolute path); a folder ",
			  "whose name holds '=' goes with its node: --card ", default_node, "=", arg);
		return false;
	}
	out.dir = absolute(dir);
	if (out.node.find(':') != std::string::npos || out.dir.find(':') != std::string::npos) {
		err = cat("run: a node or folder name cannot hold ':' ('", out.node, "=", out.dir, "')");
		return false;
	}
	return true;
}

}  // namespace

int cmd_run(cli_args args)
{
	std::string cards, err;
	std::vector<card_arg> given;
	size_t i = 0;
	for (; i < args.size() && std::strcmp(args[i], "--") != 0; i++) {
		if (std::strcmp(args[i], "--card") != 0)
			return cli_fail(std::string("run: unknown option '") + args[i] +
					"' (the program goes after --)");
		if (i + 1 >= args.size())
			return cli_fail("run: --card needs NODE=DIR or DIR");
		card_arg c;
		if (!card_entry(args[++i], c, err))
			return cli_fail(err);
		// The interposer would take the first folder and never the other.
		for (const card_arg &g : given)
			if (g.node == c.node)
				return cli_fail(cat("run: node ", c.node, " is given twice (", g.dir, " and ",
						    c.dir, ")"));
		cards += cat(cards.empty() ? "" : ":", c.node, "=", c.dir);
		given.push_back(c);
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
