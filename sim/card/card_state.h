/*
 * The emulated card's state: what its firmware and driver keep between
 * requests. The records the driver hands out (info, status, backup
 * statistics, driver version, event ring descriptor) are the include/
 * records themselves; the rest are the emulator's own settings and counters.
 * A card lives in a folder: state.json holds these records by name, the
 * card's memories are plain files beside it (flash.bin, nvsram.bin, regs.bin,
 * eeprom.bin, memory.bin), and the lock file serializes every process that
 * touches the card.
 */
#ifndef RUKSIM_CARD_STATE_H
#define RUKSIM_CARD_STATE_H

#include <string>
#include <vector>

#include "card/card_files.h"
#include "card/card_lock.h"
#include "ruk_ioctl.h"

// Sizes of the card's memories, in bytes.
inline constexpr u32_t card_flash_size = 8u << 20;
inline constexpr u32_t card_flash_sector = RUK_FLASH_WIN_LEN;
inline constexpr u32_t card_nvsram_size = RUK_NVSRAM_WIN_LEN;
inline constexpr u32_t card_regs_size = RUK_REG_WIN_LEN;
inline constexpr u32_t card_eeprom_size = RUK_EEPROM_SIZE;

// Where a fresh card keeps its event ring in the NVSRAM. 0x400..0x7FF holds
// calibration values, so the ring starts well above them.
inline constexpr u32_t card_ring_offset = 0x1000;
inline constexpr u32_t card_ring_entries = 1024;

// Number of supercap ADC channels READ_SCAP_REG answers for.
inline constexpr u32_t card_adc_channels = 8;

// The validity word of DATA_VALIDITY, kept as its three fields:
// bits 32..63 data_valid, bits 16..31 backup_err, bits 0..15 restore_err.
struct sim_validity {
	u32_t data_valid;
	u16_t backup_err;
	u16_t restore_err;
};

// Attribute values by identifier (RU_*).
struct sim_attrs {
	u32_t offline_hchk_on_coldboot;
	u32_t scap_healthcheck_schedule;
	u32_t thermal_alert_temp;
};

struct sim_scap {
	u32_t adc[card_adc_channels];  // mV per ADC channel
	u32_t hchk_type;               // last health check asked for: 0 offline, 1 online
	u32_t hchk_secs;               // firmware seconds a health check takes
	u32_t hchk_start;              // info.r_uptime when the running check began
	u32_t hchk_cap;                // capacitance in F the next check measures
};

struct sim_alert {
	u32_t cause;  // alert cause bits; non-zero means this card has an alert
};

// Settings the host changes with control requests.
struct sim_control {
	u32_t forced_ecc;       // 1 while forced ECC is on
	u32_t forced_ecc_byte;
	u32_t ddr_vol;          // DDR voltage selector 0..3
	u32_t injected;         // bit n set once error n was injected
	u32_t last_injected;
};

// The emulated firmware's clock and whether it answers at all.
struct sim_fw {
	u32_t clock;       // 0: info.r_uptime stands still; 1: it follows the host's clock
	u64_t clock_base;  // host time (s) up to which r_uptime has followed; 0: not yet
	u32_t last_uptime; // r_uptime when the firmware last caught up with its work
	u32_t silent;      // 1: firmware requests time out (ETIME) until a hard reset
};

// Completion state of asynchronous IO. All ones: nothing completed yet.
struct sim_aio {
	u64_t next_id;
	u64_t completed_id;
};

// The DMA engine model (dma_engine.h): each request takes latency_us plus
// its size at bandwidth_mbs (MB = 1048576 bytes, as iospeed counts), one
// after another. busy_until_ns is the CLOCK_MONOTONIC time at which the
// last request handed to the engine completes, so a later process queues
// behind it. stall 1: nothing completes and engine 0 reports itself stuck.
struct sim_dma {
	u32_t bandwidth_mbs;  // 0 counts as the default, 3000
	u32_t latency_us;
	u32_t stall;
	u64_t busy_until_ns;
};

struct sim_ssd {
	char model[40];  // IDENTIFY model number, blank padded
	u32_t capacity_gb;
	u32_t fw_size;   // bytes of the last SSD firmware image received
};

// How often each action request was carried out.
struct sim_counters {
	u32_t fw_reset;
	u32_t hard_reset;
	u32_t clear_error;
	u32_t backup;
	u32_t restore;
	u32_t ssd_format;
	u32_t ssd_trim;
	u32_t ssd_fw_update;
	u32_t eeprom_update;
	u32_t hchk_start;
	u32_t inject_error;
	u32_t io_test;
	u32_t aio;
};

// The flash chip behind the flash window (flash_chip.h): what it counted and
// the faults armed on it. A count-down (*_in) fires its fault at the event
// that takes it from 1 to 0; 0 means not armed.
struct sim_flash {
	u32_t cycles;        // bus write cycles taken
	u32_t programs;      // byte programs started
	u32_t erases;        // sector erases started
	u32_t resets;        // reset (0xF0) cycles
	u32_t aborts;        // command sequences broken off by an unexpected cycle
	u32_t status_reads;  // reads answered with status while busy
	u32_t program_timeout_in;
	u32_t program_timeouts;
	u32_t erase_timeout_in;
	u32_t erase_timeouts;
	u32_t protect_start;  // flash offsets [start, end) ignore program and erase
	u32_t protect_end;
	u32_t protected_ops;
	u32_t busy_extra;     // extra busy status reads of every program and erase
	u32_t slowed_ops;
	u32_t power_cut_in;   // counted in bus write cycles
	u32_t power_cut_torn; // 1: the cut cycle takes partial effect first
	u32_t power_cuts;
	u32_t program_us;     // timing model: a byte program takes this long (0: no time)
	u32_t erase_ms;       // and a sector erase this long
	u64_t busy_us;        // modeled time of the operations started

	bool operator==(const sim_flash &) const = default;
};

// Fixed-size records of the state; every field is reachable by name through
// the tables of fields.h, which is why this stays a plain record.
struct card_records {
	ruk_info_t info;
	ruk_status_t status;
	u32_t write_ready;  // bits 32..63 of the status word
	backup_stats_t backup;
	ruk_drv_version_t drv;
	event_log_t events;
	sim_validity validity;
	sim_attrs attr;
	sim_scap scap;
	sim_alert alert;
	sim_control control;
	sim_fw fw;
	sim_aio aio;
	sim_dma dma;
	sim_ssd ssd;
	u16_t charger[256];  // PMBus register values by command code
	sim_counters counters;
	sim_flash flash;
};

struct card_state {
	card_records rec;
	std::vector<err_block_t> err_blocks;
	std::vector<ruk_temprec_t> thermal;
};

// 64-bit words the driver composes from the state.
u64_t card_status_word(const card_state &card);
u64_t card_validity_word(const card_state &card);
// Bytes of DRAM the host may address: r_dram_size minus r_dram_rsvd_size.
u64_t card_dram_usable(const card_state &card);

// Reads DIR/state.json. False with a message in err when it is missing or
// does not hold a valid state.
bool card_load(const std::string &dir, card_state &card, std::string &err);
// The same for a caller holding the card lock, from this process's parsed
// copy while that is still what the file holds: nobody saved since this
// process read or wrote it (the lock page's generation word), and the file
// is the same file (inode, size and times; an edit by hand shows there).
bool card_load_cached(const std::string &dir, card_state &card, std::string &err);
// Writes DIR/state.json through a temporary file and rename(), so a process
// killed half way leaves the previous state in place. Under the card lock it
// also bumps the state's generation word and keeps the saved state as this
// process's parsed copy.
bool card_save(const std::string &dir, const card_state &card, std::string &err);

// The state as JSON text and back (used by card_load/card_save).
std::string card_to_json(const card_state &card);
bool card_from_json(const std::string &text, card_state &card, std::string &err);

#endif
