/*
 * Loading and saving the card state (DIR/state.json), and this process's
 * parsed copy of it.
 * The file is pretty-printed JSON with one object per record and fields by
 * name, written from the field tables, so it reads like `ruksim show`.
 * Saving goes through a temporary file and rename(): a process killed while
 * saving leaves the previous state whole. The caller holds the card lock.
 */
#include "card/card_state.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/file_util.h"
#include "base/per_card.h"
#include "base/str_cat.h"
#include "base/value_text.h"
#include "card/field_text.h"
#include "card/fields.h"

using json = nlohmann::ordered_json;

u64_t card_status_word(const card_state &card)
{
	u32_t low;
	std::memcpy(&low, &card.rec.status, sizeof low);
	return u64_t{card.rec.write_ready} << 32 | low;
}

u64_t card_validity_word(const card_state &card)
{
	const sim_validity &v = card.rec.validity;
	return u64_t{v.data_valid} << 32 | u64_t{v.backup_err} << 16 | v.restore_err;
}

u64_t card_dram_usable(const card_state &card)
{
	const ruk_info_t &info = card.rec.info;
	if (info.r_dram_rsvd_size >= info.r_dram_size)
		return 0;
	return u64_t{info.r_dram_size - info.r_dram_rsvd_size} * 1024;
}

namespace {

json field_json(const field_desc &f, const void *rec)
{
	if (f.kind == field_kind::text)
		return escape_text(static_cast<const u8_t *>(rec) + f.offset, f.size);
	auto one = [&](u32_t i) -> json {
		u64_t v = field_get(f, rec, i);
		if (f.kind == field_kind::snum)
			return static_cast<int64_t>(v);
		return v;
	};
	if (f.count == 1)
		return one(0);
	json arr = json::array();
	for (u32_t i = 0; i < f.count; i++)
		arr.push_back(one(i));
	return arr;
}

json fields_json(std::span<const field_desc> fields, const void *rec)
{
	json obj = json::object();
	for (const field_desc &f : fields)
		obj[f.name] = field_json(f, rec);
	return obj;
}

// Stores one JSON value into a field element through the same parser as
// `ruksim set`, so the file gets the same range checks.
bool store_value(const field_desc &f, void *rec, u32_t i, const json &v, std::string &err)
{
	std::string text;
	if (f.kind == field_kind::text && v.is_string())
		text = v.get<std::string>();
	else if (v.is_number_unsigned())
		text = std::to_string(v.get<u64_t>());
	else if (v.is_number_integer())
		text = std::to_string(v.get<int64_t>());
	else {
		err = "wrong type";
		return false;
	}
	return field_parse(f, rec, i, text, err);
}

bool fields_from_json(std::span<const field_desc> fields, void *rec, const json &obj,
		      const std::string &where, std::string &err)
{
	if (!obj.is_object()) {
		err = where + ": not an object";
		return false;
	}
	for (const field_desc &f : fields) {
		auto it = obj.find(f.name);
		if (it == obj.end())
			continue;  // absent fields stay zero
		bool ok = true;
		if (f.count > 1 && f.kind != field_kind::text) {
			if (!it->is_array() || it->size() != f.count) {
				err = cat("expected ", std::to_string(f.count), " values");
				ok = false;
			}
			for (u32_t i = 0; ok && i < f.count; i++)
				ok = store_value(f, rec, i, (*it)[i], err);
		} else {
			ok = store_value(f, rec, 0, *it, err);
		}
		if (!ok) {
			err = where + "." + f.name + ": " + err;
			return false;
		}
	}
	return true;
}

}  // namespace

std::string card_to_json(const card_state &card)
{
	json doc = json::object();
	for (const record_desc &r : card_record_table())
		doc[r.name] = fields_json(r.fields, reinterpret_cast<const u8_t *>(&card.rec) + r.base);
	for (const list_desc &l : card_list_table()) {
		json arr = json::array();
		for (size_t i = 0; i < l.count(card); i++)
			arr.push_back(fields_json(l.fields, l.celem(card, i)));
		doc[l.name] = arr;
	}
	return doc.dump(2) + "\n";
}

bool card_from_json(const std::string &text, card_state &card, std::string &err)
{
	json doc = json::parse(text, nullptr, false);
	if (doc.is_discarded() || !doc.is_object()) {
		err = "not a JSON object";
		return false;
	}
	card = card_state{};
	for (const record_desc &r : card_record_table()) {
		auto it = doc.find(r.name);
		if (it != doc.end() &&
		    !fields_from_json(r.fields, reinterpret_cast<u8_t *>(&card.rec) + r.base, *it,
				      r.name, err))
			return false;
	}
	for (const list_desc &l : card_list_table()) {
		auto it = doc.find(l.name);
		if (it == doc.end())
			continue;
		if (!it->is_array()) {
			err = std::string(l.name) + ": not an array";
			return false;
		}
		l.resize(card, it->size());
		for (size_t i = 0; i < it->size(); i++)
			if (!fields_from_json(l.fields, l.elem(card, i), (*it)[i],
					      std::string(l.name) + "[" + std::to_string(i) + "]", err))
				return false;
	}
	return true;
}

namespace {

// What identifies the state file on disk: it is replaced by rename at every
// save, and a hand edit changes its size or times.
struct file_identity {
	dev_t dev = 0;
	ino_t ino = 0;
	off_t size = -1;
	timespec mtime{};
	timespec ctime{};
	bool operator==(const file_identity &o) const
	{
		return dev == o.dev && ino == o.ino && size == o.size &&
		       mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
		       ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
	}
};

bool identify(const std::string &path, file_identity &id)
{
	struct stat st;
	if (::stat(path.c_str(), &st) != 0)
		return false;
	id = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
	return true;
}

// This process's parsed copy of a card's state, valid for one link epoch
// and generation of the card's lock.
struct state_copy {
	std::string dir;
	u64_t epoch = 0;
	u64_t gen = 0;
	file_identity id;
	card_state card;
};

bool parse_file(const std::string &path, card_state &card, std::string &err)
{
	std::string text;
	if (!read_whole_file(path, text)) {
		err = path + ": " + std::strerror(errno);
		return false;
	}
	if (!card_from_json(text, card, err)) {
		err = path + ": " + err;
		return false;
	}
	return true;
}

}  // namespace

bool card_load(const std::string &dir, card_state &card, std::string &err)
{
	return parse_file(card_path(dir, card_state_file), card, err);
}

bool card_load_cached(const std::string &dir, card_state &card, std::string &err)
{
	const card_lock *lock = card_lock_held(dir);
	if (!lock)
		return card_load(dir, card, err);
	std::string path = card_path(dir, card_state_file);
	state_copy &c = per_card<state_copy>(dir);
	file_identity id;
	bool have_id = identify(path, id);
	if (have_id && c.epoch == lock->link_epoch() && c.gen == lock->shared()->state_gen &&
	    c.id == id) {
		card = c.card;
		return true;
	}
	c.epoch = 0;
	if (!parse_file(path, card, err))
		return false;
	if (have_id) {
		c.card = card;
		c.id = id;
		c.gen = lock->shared()->state_gen;
		c.epoch = lock->link_epoch();
	}
	return true;
}

bool card_save(const std::string &dir, const card_state &card, std::string &err)
{
	std::string path = card_path(dir, card_state_file);
	const card_lock *lock = card_lock_held(dir);
	state_copy *c = lock ? &per_card<state_copy>(dir) : nullptr;
	if (c)
		c->epoch = 0;  // whatever happens next, the copy is not the file
	if (!replace_file(path, card_to_json(card))) {
		err = path + ": " + std::strerror(errno);
		return false;
	}
	if (lock) {
		u64_t gen = ++lock->shared()->state_gen;
		if (identify(path, c->id)) {
			c->card = card;
			c->gen = gen;
			c->epoch = lock->link_epoch();
		}
	}
	return true;
}
