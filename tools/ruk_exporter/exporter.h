/*
 * The exporter's outputs and modes, over one scrape_result each time.
 */
#ifndef RUK_EXPORTER_EXPORTER_H
#define RUK_EXPORTER_EXPORTER_H

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <prometheus/registry.h>

#include "card_sample.h"
#include "write_all.h"

/* metrics_prom.cpp: every series of the scrape into reg. */
void fill_registry(prometheus::Registry &reg, const scrape_result &scrape);
/* The scrape in the Prometheus text format. */
std::string prometheus_text(const scrape_result &scrape);

/* metrics_json.cpp: the scrape as one JSON document (see monitoring/). */
nlohmann::ordered_json json_document(const scrape_result &scrape);
/* Its text, ending in a newline. */
std::string json_text(const scrape_result &scrape);

/*
 * textfile.cpp: text as DIR/ruk.prom, replaced whole or not at all. 0, or
 * -1 after a message on standard error.
 */
int write_textfile(const std::string &dir, const std::string &text);

/*
 * listen_address.cpp: "PORT" or "ADDR:PORT" (ADDR an IPv4 address,
 * 127.0.0.1 when left out) into *bind as "ADDR:PORT"; "" then, else the
 * message saying what is wrong with arg.
 */
std::string listen_address(const std::string &arg, std::string *bind);

/*
 * serve.cpp: /metrics on bind ("ADDR:PORT"), reading the cards at each
 * scrape with the bound of scrape(), until SIGTERM or SIGINT. 0 then, or 1
 * after a message when the address cannot be had.
 */
int serve(const std::string &bind, const std::vector<std::string> &nodes,
	  std::chrono::milliseconds bound);

/*
 * library_messages.cpp: the library's messages (both of its streams) to
 * standard error, and no answer to its questions; set once before the
 * first card is read, and again after a capture of them.
 */
void route_library_messages();

/*
 * package_plan.cpp: what updating the nodes (every node present when none
 * are given) with the package in file would change, as JSON into text.
 * 0 when every card was planned; 1 when some could not be (the document
 * says why), or when the package itself is refused (text stays empty, the
 * library's messages are on standard error).
 */
int plan_package(const std::string &file, const std::vector<std::string> &nodes, std::string *text);

#endif /* RUK_EXPORTER_EXPORTER_H */
