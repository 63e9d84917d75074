/*
 * /metrics over HTTP. The cards are read at each scrape, inside Collect(),
 * so a scrape shows the cards as they are then; scrapes arriving while a
 * pass runs wait for it and share its result, so a client asking in a
 * loop cannot queue passes in front of the scraper. Read failures go to
 * standard error (the service's log) when a card's reason appears or
 * changes, and when the card is read again.
 *
 * The embedded server gives each connection a worker thread until the
 * request is in: it gets enough workers that clients connecting and
 * saying nothing do not take the last one, and a time limit for sending a
 * request and taking the answer. Only /metrics (GET and HEAD) and / (a
 * page linking to it) are answered; the server matches handlers by
 * prefix, so every other path is refused here first.
 *
 * SIGTERM and SIGINT are blocked before the server's threads start, so that
 * only the main thread, waiting for them, ever receives them.
 */
#include <signal.h>
#include <stdio.h>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include <CivetServer.h>
#include <civetweb.h>
#include <prometheus/collectable.h>
#include <prometheus/exposer.h>

#include "exporter.h"

namespace {

/*
 * Worker threads: a scrape needs one; each of the others can be held by a
 * client that connects and sends nothing, until REQUEST_TIMEOUT_MS.
 */
constexpr const char *WORKERS = "16";
/* A client's time to send its request and to take the answer, in ms. */
constexpr const char *REQUEST_TIMEOUT_MS = "5000";

constexpr std::string_view METRICS_TYPE = "text/plain; version=0.0.4; charset=utf-8";
constexpr std::string_view HOME_PAGE =
	"<!DOCTYPE html>\n"
	"<html><head><title>Ruk card exporter</title></head>\n"
	"<body><h1>Ruk card exporter</h1>\n"
	"<p><a href=\"/metrics\">Metrics</a></p></body></html>\n";

/* A whole answer with its body (left out for HEAD); the status for the access log. */
int reply(mg_connection *conn, int status, const char *reason, std::string_view type,
	  std::string_view body, bool head, const char *extra = "")
{
	mg_printf(conn,
		  "HTTP/1.1 %d %s\r\nContent-Type: %.*s\r\nContent-Length: %zu\r\n%s"
		  "Connection: close\r\n\r\n",
		  status, reason, static_cast<int>(type.size()), type.data(), body.size(), extra);
	if (!head)
		mg_write(conn, body.data(), body.size());
	return status;
}

/* Before the server's handlers: 0 lets GET /metrics through to them. */
int route(mg_connection *conn)
{
	const mg_request_info *ri = mg_get_request_info(conn);
	std::string_view path = ri->local_uri ? ri->local_uri : "";
	std::string_view method = ri->request_method ? ri->request_method : "";
	bool get = method == "GET", head = method == "HEAD";

	if (path != "/metrics" && path != "/")
		return reply(conn, 404, "Not Found", "text/plain; charset=utf-8", "Not Found\n", head);
	if (!get && !head)
		return reply(conn, 405, "Method Not Allowed", "text/plain; charset=utf-8",
			     "Method Not Allowed\n", false, "Allow: GET, HEAD\r\n");
	if (path == "/")
		return reply(conn, 200, "OK", "text/html; charset=utf-8", HOME_PAGE, head);
	if (get)
		return 0;
	/* HEAD /metrics: the headers a scrape has, without reading the cards for a length. */
	mg_printf(conn, "HTTP/1.1 200 OK\r\nContent-Type: %.*s\r\nConnection: close\r\n\r\n",
		  static_cast<int>(METRICS_TYPE.size()), METRICS_TYPE.data());
	return 200;
}

class card_collector : public prometheus::Collectable {
public:
	card_collector(std::vector<std::string> nodes, std::chrono::milliseconds bound)
		: nodes_(std::move(nodes)), bound_(bound)
	{
	}

	std::vector<prometheus::MetricFamily> Collect() const override
	{
		std::unique_lock<std::mutex> g(mutex_);
		if (running_) {
			uint64_t pass = passes_;
			passed_.wait(g, [&] { return passes_ != pass; });
			return families(last_);
		}
		running_ = true;
		g.unlock();
		/* Only one pass at a time touches memory_ and errors_. */
		scrape_result r;
		try {
			r = scrape(nodes_, bound_, &memory_);
			log_failures(r);
		} catch (...) {
			/* Out of memory: the waiting scrapes fail with this one, not forever. */
			finish(g, r);
			throw;
		}
		finish(g, r);
		return families(r);
	}

private:
	static std::vector<prometheus::MetricFamily> families(const scrape_result &r)
	{
		prometheus::Registry reg;
		fill_registry(reg, r);
		return reg.Collect();
	}

	/* The pass is over: its result for the scrapes that waited for it. */
	void finish(std::unique_lock<std::mutex> &g, const scrape_result &r) const
	{
		g.lock();
		last_ = r;
		running_ = false;
		passes_++;
		passed_.notify_all();
		g.unlock();
	}

	void log_failures(const scrape_result &r) const
	{
		for (const card_sample &s : r.cards) {
			std::string &was = errors_[s.node];
			if (!s.up && s.error != was)
				fprintf(stderr, "ruk_exporter: %s (serial %s): cannot read: %s\n",
					s.node.c_str(), s.serial.c_str(), s.error.c_str());
			else if (s.up && !was.empty())
				fprintf(stderr, "ruk_exporter: %s (serial %s): read again\n",
					s.node.c_str(), s.serial.c_str());
			was = s.up ? "" : s.error;
		}
	}

	std::vector<std::string> nodes_;
	std::chrono::milliseconds bound_;
	mutable std::mutex mutex_;
	mutable std::condition_variable passed_;
	mutable bool running_ = false;
	mutable uint64_t passes_ = 0;
	mutable scrape_result last_;
	mutable scrape_memory memory_;
	mutable std::map<std::string, std::string> errors_;  /* the last reason logged per node */
};

}  // namespace

int serve(const std::string &bind, const std::vector<std::string> &nodes,
	  std::chrono::milliseconds bound)
{
	/*
	 * An ignored signal is never pending, so sigwait would not see it; a
	 * shell starts background programs with SIGINT ignored.
	 */
	signal(SIGTERM, SIG_DFL);
	signal(SIGINT, SIG_DFL);
	sigset_t stop;
	sigemptyset(&stop);
	sigaddset(&stop, SIGTERM);
	sigaddset(&stop, SIGINT);
	pthread_sigmask(SIG_BLOCK, &stop, nullptr);

	CivetCallbacks callbacks;
	callbacks.begin_request = route;
	std::vector<std::string> options = {
		"listening_ports", bind,
		"num_threads", WORKERS,
		"request_timeout_ms", REQUEST_TIMEOUT_MS,
		"enable_keep_alive", "no",
	};
	std::unique_ptr<prometheus::Exposer> exposer;
	try {
		exposer = std::make_unique<prometheus::Exposer>(options, &callbacks);
	} catch (const std::exception &e) {
		fprintf(stderr, "ruk_exporter: cannot listen on %s: %s\n", bind.c_str(), e.what());
		return 1;
	}
	auto collector = std::make_shared<card_collector>(nodes, bound);
	exposer->RegisterCollectable(collector);

	/* The port actually bound, which differs from the one asked for when that was 0. */
	std::vector<int> ports = exposer->GetListeningPorts();
	std::string host = bind.substr(0, bind.rfind(':'));
	fprintf(stderr, "ruk_exporter: serving http://%s:%d/metrics\n", host.c_str(),
		ports.empty() ? 0 : ports.front());

	int sig = 0;
	while (sigwait(&stop, &sig) != 0) {
	}
	return 0;
}
