/*
 * Card nodes and the descriptors opened on them (see node_session.h). A card
 * descriptor is a real descriptor on /dev/null, so everything the hooks do
 * not claim (fcntl, dup, poll, ...) still works on it. The session table
 * is guarded by a mutex that is never held while a request runs: requests
 * open and close files, and those calls come back through the hooks. The
 * table and its mutex are allocated once and never destroyed, because hooks
 * run during exit too.
 *
 * The flash window is mapped read-only onto the card's window bytes
 * (flash_bus.h), which every process shares: write cycles to the flash chip
 * are taken by the trap of flash_trap.h, which is told of every flash
 * window mapped here.
 *
 * flock() on a card descriptor locks the card, as it locks the inode of a
 * real node: each descriptor opened on the node locks a descriptor of its
 * own on the card's node.lock, so two opens exclude each other, two cards
 * never do, and the kernel drops the lock with a holder that dies.
 */
#include "interposer/node_session.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/sysmacros.h>
#include <vector>

#include "card/card_state.h"
#include "chip/flash_bus.h"
#include "driver/request.h"
#include "firmware/dma_engine.h"
#include "interposer/flash_trap.h"
#include "interposer/real_calls.h"

namespace {

// Character device numbers of the nodes: a major from the range Linux keeps
// for local use, the minor the node's place in RUKSIM_CARDS.
constexpr unsigned node_major = 240;

struct window_map {
	void *addr;
	size_t len;
	window_kind kind;
	int asked_prot;  // what the caller asked for; the flash window gets less
};

struct session {
	int fd;
	u32_t index;
	std::string dir;
	std::vector<window_map> maps;
	int lock_fd = -1;  // node.lock, opened at the first flock
};

struct session_table {
	std::mutex lock;
	std::vector<session> list;
};

session_table &table()
{
	static session_table *t = new session_table;
	return *t;
}

// Number of open card descriptors: lets hooks on every other descriptor
// skip the table and its lock.
std::atomic<int> live_sessions{0};

session *find_session(int fd)
{
	for (session &s : table().list)
		if (s.fd == fd)
			return &s;
	return nullptr;
}

// RUKSIM_CARDS = node=dir[:node=dir...]. Looks PATH up, or counts the nodes
// when PATH is null.
bool scan_nodes(const char *path, u32_t *index, std::string *dir, u32_t *count)
{
	const char *env = std::getenv("RUKSIM_CARDS");
	if (!env)
		return false;
	std::string_view rest(env);
	u32_t n = 0;
	bool found = false;
	while (!rest.empty()) {
		size_t end = rest.find(':');
		std::string_view entry = rest.substr(0, end);
		rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
		size_t eq = entry.find('=');
		if (eq == std::string_view::npos || eq == 0)
			continue;
		if (!found && path && entry.substr(0, eq) == path) {
			found = true;
			if (index)
				*index = n;
			if (dir)
				*dir = std::string(entry.substr(eq + 1));
		}
		n++;
	}
	if (count)
		*count = n;
	return found;
}

u32_t node_count()
{
	u32_t n = 0;
	scan_nodes(nullptr, nullptr, nullptr, &n);
	return n;
}

int fail(int err)
{
	errno = err;
	return -1;
}

}  // namespace

mode_t dev_mode()
{
	return S_IFCHR | 0660;
}

dev_t dev_rdev(u32_t index)
{
	return makedev(node_major, index);
}

ino_t dev_ino(u32_t index)
{
	return 0x52554B00u + index;  // any stable number, distinct per node
}

bool dev_is_node(const char *path, u32_t *index)
{
	return path && scan_nodes(path, index, nullptr, nullptr);
}

bool dev_is_uevent(const char *path, u32_t *index)
{
	static constexpr std::string_view prefix = "/sys/dev/char/";
	static constexpr std::string_view suffix = "/uevent";
	if (!path)
		return false;
	std::string_view p(path);
	if (p.size() <= prefix.size() + suffix.size() || !p.starts_with(prefix) || !p.ends_with(suffix))
		return false;
	p = p.substr(prefix.size(), p.size() - prefix.size() - suffix.size());
	std::string want_major = std::to_string(node_major) + ":";
	if (!p.starts_with(want_major))
		return false;
	p.remove_prefix(want_major.size());
	u32_t minor = 0;
	if (p.empty() || p.size() > 9 || p.find_first_not_of("0123456789") != std::string_view::npos ||
	    (p.size() > 1 && p[0] == '0'))
		return false;
	for (char c : p)
		minor = minor * 10 + static_cast<u32_t>(c - '0');
	if (minor >= node_count())
		return false;
	if (index)
		*index = minor;
	return true;
}

int dev_open_uevent(u32_t index, int flags)
{
	std::string text = "MAJOR=" + std::to_string(node_major) + "\nMINOR=" + std::to_string(index) +
			   "\nDEVNAME=tvruk" + std::to_string(index) + "\n";
	int fd = ::memfd_create("ruksim-uevent", (flags & O_CLOEXEC) ? MFD_CLOEXEC : 0u);
	if (fd < 0)
		return -1;
	if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
	    ::lseek(fd, 0, SEEK_SET) != 0) {
		int err = errno;
		real_close(fd);
		return fail(err);
	}
	return fd;
}

bool dev_is_card_fd(int fd, u32_t *index)
{
	if (fd < 0 || live_sessions.load(std::memory_order_acquire) == 0)
		return false;
	std::lock_guard<std::mutex> g(table().lock);
	session *s = find_session(fd);
	if (s && index)
		*index = s->index;
	return s != nullptr;
}

int dev_open(const char *path, int flags)
{
	u32_t index = 0;
	std::string dir;
	if (!scan_nodes(path, &index, &dir, nullptr))
		return fail(ENODEV);
	// A card whose folder is gone answers like a node without a device.
	if (::access(card_path(dir, card_state_file).c_str(), R_OK | W_OK) != 0)
		return fail(ENXIO);
	int fd = real_open("/dev/null", O_RDWR | (flags & (O_CLOEXEC | O_NONBLOCK)), 0);
	if (fd < 0)
		return -1;
	{
		std::lock_guard<std::mutex> g(table().lock);
		if (session *old = find_session(fd)) {
			// The descriptor was closed behind our back (dup2, close_range).
			if (old->lock_fd >= 0)
				real_close(old->lock_fd);
			*old = session{fd, index, dir, {}};
		} else {
			table().list.push_back(session{fd, index, dir, {}});
			live_sessions.fetch_add(1, std::memory_order_release);
		}
	}
	// The driver sets up its queue at open, so a benchmark's first request
	// does not pay for reading the state; not while another program holds
	// the card (the first request then waits, and reports it).
	card_lock lock(dir, false, lock_wait::none);
	if (lock.held())
		dma_engine_for(dir);
	return fd;
}

void dev_forget(int fd)
{
	if (fd < 0 || live_sessions.load(std::memory_order_acquire) == 0)
		return;
	std::string dir;
	{
		std::lock_guard<std::mutex> g(table().lock);
		auto &list = table().list;
		auto it = std::find_if(list.begin(), list.end(),
				       [fd](const session &s) { return s.fd == fd; });
		if (it == list.end())
			return;
		dir = it->dir;
		if (it->lock_fd >= 0)
			real_close(it->lock_fd);  // closing the node drops its lock
		list.erase(it);
		live_sessions.fetch_sub(1, std::memory_order_release);
		if (std::any_of(list.begin(), list.end(), [&](const session &s) { return s.dir == dir; }))
			return;
	}
	// The last descriptor of the card in this process: the driver finishes
	// the queue and the engine goes back into the state.
	dma_release(dir);
}

int dev_ioctl(int fd, unsigned long code, unsigned long arg)
{
	request_call call;
	{
		std::lock_guard<std::mutex> g(table().lock);
		session *s = find_session(fd);
		if (!s)
			return fail(EBADF);
		call.dir = s->dir;
		call.dev_index = s->index;
	}
	call.code = code;
	call.arg = arg;
	call.dev_count = std::max(node_count(), call.dev_index + 1);
	int rc = card_request(call);
	return rc < 0 ? fail(-rc) : 0;
}

int dev_flock(int fd, int op)
{
	int lock_fd;
	{
		std::lock_guard<std::mutex> g(table().lock);
		session *s = find_session(fd);
		if (!s)
			return fail(EBADF);
		if (s->lock_fd < 0)
			s->lock_fd = real_open(card_path(s->dir, card_node_lock_file).c_str(),
					       O_RDWR | O_CREAT | O_CLOEXEC, 0644);
		if (s->lock_fd < 0)
			return fail(ENOLCK);
		lock_fd = s->lock_fd;
	}
	// Not under the table's mutex: a blocking lock may wait for long.
	return real_flock(lock_fd, op);
}

void *dev_mmap(void *addr, size_t len, int prot, int flags, int fd, off_t off)
{
	const window_row *w = off < 0 ? nullptr : find_window(static_cast<unsigned long long>(off), len);
	if (!w) {
		errno = EINVAL;
		return MAP_FAILED;
	}
	std::string dir;
	{
		std::lock_guard<std::mutex> g(table().lock);
		session *s = find_session(fd);
		if (!s) {
			errno = EBADF;
			return MAP_FAILED;
		}
		dir = s->dir;
	}
	bool flash = w->kind == window_kind::flash;
	void *mapped = MAP_FAILED;
	int rc = card_window_request(dir, *w, [&]() {
		// The window bytes are a copy of the flash: bring them up to date
		// with whatever wrote flash.bin since.
		if (flash) {
			if (int err = bus_refresh(dir))
				return err;
		}
		int ffd = real_open(card_path(dir, w->file).c_str(),
				    (flash ? O_RDONLY : O_RDWR) | O_CLOEXEC, 0);
		if (ffd < 0)
			return -EIO;
		mapped = real_mmap(addr, len, flash ? PROT_READ : prot, flags, ffd,
				   static_cast<off_t>(w->file_offset));
		int err = errno;
		real_close(ffd);
		return mapped == MAP_FAILED ? -err : 0;
	});
	if (rc != 0) {
		errno = -rc;
		return MAP_FAILED;
	}
	if (flash && !flash_window_mapped(dir, mapped, len)) {
		int err = errno;
		::munmap(mapped, len);
		errno = err;
		return MAP_FAILED;
	}
	std::lock_guard<std::mutex> g(table().lock);
	if (session *s = find_session(fd))
		s->maps.push_back(window_map{mapped, len, w->kind, prot});
	return mapped;
}

void dev_unmapped(void *addr)
{
	if (live_sessions.load(std::memory_order_acquire) == 0)
		return;
	std::lock_guard<std::mutex> g(table().lock);
	for (session &s : table().list)
		std::erase_if(s.maps, [addr](const window_map &m) { return m.addr == addr; });
}
