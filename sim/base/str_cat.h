/*
 * cat(): joins texts by appending. Messages are built with it rather than
 * with "literal" + std::string temporaries, which GCC 12 flags with a false
 * -Wrestrict warning in optimized builds.
 */
#ifndef RUKSIM_STR_CAT_H
#define RUKSIM_STR_CAT_H

#include <string>
#include <string_view>

template <typename... Pieces>
std::string cat(const Pieces &...pieces)
{
	std::string s;
	(s.append(std::string_view(pieces)), ...);
	return s;
}

#endif
