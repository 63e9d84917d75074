/*
 * `PROGRAM --version`, with nothing after it: the program's name and the
 * project's version on standard output, status 0. The word anywhere else
 * goes to the program's own grammar, as before.
 */
#ifndef RUK_TOOLS_VERSION_H
#define RUK_TOOLS_VERSION_H

#include <stdio.h>
#include <string.h>

inline bool version_asked(int argc, char **argv)
{
	return argc == 2 && strcmp(argv[1], "--version") == 0;
}

/*
 * 0, or 1 when standard output could not take the line: then "write: ..."
 * on standard error when REPORT (a program whose checked standard output
 * reports the failure itself passes false).
 */
inline int print_version(const char *name, bool report)
{
	if (printf("%s %s\n", name, RUK_VERSION) >= 0 && fflush(stdout) == 0)
		return 0;
	if (report)
		perror("write");
	return 1;
}

#endif /* RUK_TOOLS_VERSION_H */
