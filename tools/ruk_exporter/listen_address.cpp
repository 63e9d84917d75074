/*
 * The --listen argument, checked whole before anything listens. The HTTP
 * server reads its listening option as a list ("A:1,B:2" binds both) and
 * takes an address it cannot parse as something else (999.1.1.1 became
 * 231.1.1.1), so only one IPv4 address in dotted form and one port pass;
 * the server this is built with has no IPv6.
 */
#include <arpa/inet.h>

#include <string>

#include "exporter.h"

namespace {

constexpr const char *DEFAULT_ADDRESS = "127.0.0.1";

/* 0 to 65535 in decimal digits only: no sign, blank or suffix. */
bool whole_port(const std::string &port)
{
	if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
		return false;
	return std::stoul(port) <= 65535;
}

}  // namespace

std::string listen_address(const std::string &arg, std::string *bind)
{
	size_t colon = arg.rfind(':');
	std::string host = colon == std::string::npos ? "" : arg.substr(0, colon);
	std::string port = colon == std::string::npos ? arg : arg.substr(colon + 1);
	if (!whole_port(port))
		return "'" + arg + "' is not [ADDR:]PORT";
	if (host.empty())
		host = DEFAULT_ADDRESS;
	/* inet_pton takes four decimal parts of 0 to 255 and nothing else. */
	struct in_addr a;
	if (inet_pton(AF_INET, host.c_str(), &a) != 1)
		return "'" + host + "' is not an IPv4 address (ADDR is one, such as 127.0.0.1)";
	*bind = host + ":" + port;
	return "";
}
