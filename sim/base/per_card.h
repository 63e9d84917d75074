/*
 * What a process keeps of each card it uses between requests (its lock
 * page, parsed files, descriptors): one record of type T per card folder,
 * found by the folder's path and made on first use. Records are never
 * freed, as requests still run while the process exits. The list is
 * guarded here; a record itself is used under its card's lock.
 */
#ifndef RUKSIM_PER_CARD_H
#define RUKSIM_PER_CARD_H

#include <mutex>
#include <string>
#include <vector>

// T has a `std::string dir` member and a default constructor.
template <typename T>
T &per_card(const std::string &dir)
{
	static std::mutex *lock = new std::mutex;
	static auto *records = new std::vector<T *>;
	std::lock_guard<std::mutex> g(*lock);
	for (T *r : *records)
		if (r->dir == dir)
			return *r;
	T *r = new T;
	r->dir = dir;
	records->push_back(r);
	return *r;
}

#endif
