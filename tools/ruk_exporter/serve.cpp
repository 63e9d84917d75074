/*
 * /metrics over HTTP. The cards are read at each scrape, inside Collect(),
 * so a scrape shows the cards as they are then; scrapes arriving together
 * take turns, as the library's lock table is for one thread at a time.
 * SIGTERM and SIGINT are blocked before the server's threads start, so that
 * only the main thread, waiting for them, ever receives them.
 */
#include <signal.h>
#include <stdio.h>

#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <prometheus/collectable.h>
#include <prometheus/exposer.h>

#include "exporter.h"

namespace {

class card_collector : public prometheus::Collectable {
public:
	explicit card_collector(std::vector<std::string> nodes) : nodes_(std::move(nodes)) {}

	std::vector<prometheus::MetricFamily> Collect() const override
	{
		std::lock_guard<std::mutex> turn(mutex_);
		/*
		 * The server's threads have small stacks; the card requests (and
		 * an interposer under them) get a thread with the usual one.
		 */
		scrape_result r;
		std::thread reader([&] { r = scrape(nodes_); });
		reader.join();
		prometheus::Registry reg;
		fill_registry(reg, r);
		return reg.Collect();
	}

private:
	std::vector<std::string> nodes_;
	mutable std::mutex mutex_;
};

}  // namespace

int serve(const std::string &bind, const std::vector<std::string> &nodes)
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

	std::unique_ptr<prometheus::Exposer> exposer;
	try {
		exposer = std::make_unique<prometheus::Exposer>(bind);
	} catch (const std::exception &e) {
		fprintf(stderr, "ruk_exporter: cannot listen on %s: %s\n", bind.c_str(), e.what());
		return 1;
	}
	auto collector = std::make_shared<card_collector>(nodes);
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
