/*
 * One pass over the cards. Each card is read on a thread of its own, all
 * at once, and the pass waits for them until a common deadline: a card
 * another program holds (an update) or whose requests hang costs its own
 * values, never the other cards' nor the scrape's time. A read still out
 * at the deadline is left to finish on its thread, and its result is
 * dropped; until it has finished, later passes report that card without
 * starting another read of it, so a hanging card ties up one thread.
 *
 * The library's lock table is per thread and each descriptor is used by
 * the one thread that opened it, so the reads share nothing but the
 * process.
 */
#include <errno.h>
#include <stdio.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "card_sample.h"

/* A read on its thread; the thread and the pass share it. */
struct card_job {
	std::mutex mutex;
	std::condition_variable finished;
	bool done = false;
	card_sample sample;
};

namespace {

using clock_type = std::chrono::steady_clock;

/*
 * How long after the lock's deadline the pass still waits for the reads:
 * a card that gave up on its lock at the deadline still has to return, and
 * its requests take milliseconds. A read past this has not answered.
 */
constexpr std::chrono::milliseconds ANSWER_MARGIN{250};

std::shared_ptr<card_job> start_read(const std::string &node, clock_type::time_point lock_deadline)
{
	auto job = std::make_shared<card_job>();
	try {
		std::thread([job, node, lock_deadline] {
			card_sample s = read_card(node, lock_deadline);
			std::lock_guard<std::mutex> g(job->mutex);
			job->sample = std::move(s);
			job->done = true;
			job->finished.notify_all();
		}).detach();
	} catch (const std::system_error &e) {
		job->sample.node = node;
		job->sample.error = std::string("thread: ") + e.code().message();
		job->done = true;
	}
	return job;
}

/* "0.5 s": the bound as the reason of a card that did not answer gives it. */
std::string seconds_text(std::chrono::milliseconds bound)
{
	char text[32];
	snprintf(text, sizeof(text), "%g s", static_cast<double>(bound.count()) / 1000.0);
	return text;
}

}  // namespace

scrape_result scrape(const std::vector<std::string> &nodes, std::chrono::milliseconds bound,
		     scrape_memory *memory)
{
	auto start = clock_type::now();
	auto lock_deadline = start + bound;
	auto answer_deadline = lock_deadline + ANSWER_MARGIN;

	std::vector<std::string> cards = nodes.empty() ? find_card_nodes() : nodes;
	/* A node given twice is one card: two reads of it would wait for each other's lock. */
	std::vector<std::string> unique;
	for (const std::string &node : cards)
		if (std::find(unique.begin(), unique.end(), node) == unique.end())
			unique.push_back(node);

	std::vector<std::shared_ptr<card_job>> jobs;
	for (const std::string &node : unique) {
		auto out = memory->unanswered.find(node);
		if (out != memory->unanswered.end()) {
			std::lock_guard<std::mutex> g(out->second->mutex);
			if (!out->second->done) {
				jobs.push_back(out->second);
				continue;
			}
		}
		memory->unanswered.erase(node);
		jobs.push_back(start_read(node, lock_deadline));
	}

	scrape_result r;
	for (size_t i = 0; i < unique.size(); i++) {
		card_job &job = *jobs[i];
		std::unique_lock<std::mutex> g(job.mutex);
		bool new_read = memory->unanswered.count(unique[i]) == 0;
		if (new_read && job.finished.wait_until(g, answer_deadline, [&] { return job.done; })) {
			r.cards.push_back(job.sample);
			continue;
		}
		card_sample s;
		s.node = unique[i];
		s.error = "no answer within " + seconds_text(bound);
		r.cards.push_back(s);
		memory->unanswered[unique[i]] = jobs[i];
	}

	for (card_sample &s : r.cards) {
		if (!s.serial.empty())
			memory->serials[s.node] = s.serial;
		else if (auto known = memory->serials.find(s.node); known != memory->serials.end())
			s.serial = known->second;
	}
	r.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
	return r;
}
