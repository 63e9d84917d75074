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

// The emulator's own records are each declared once, as a list of
// X(type, name, role) entries. The list makes the record's members here,
// its rows in the field tables (state.json, `ruksim show`, `ruksim set`;
// fields.cpp) and, by role, what folding a process's counts back and
// clearing the faults do (flash_record.cpp). So a member cannot be added
// without its row. Roles:
//   value      a value, kept as stored
//   counter    counts events; each process adds what it counted
//   countdown  an armed fault, fires at the event that takes it from 1 to 0
//   fault      a fault setting, cleared with the faults
enum class field_role : u8_t { value, counter, countdown, fault };

#define SIM_RECORD_MEMBER(type, name, role) type name;
#define SIM_RECORD(record, LIST)                                   \
	struct record {                                            \
		LIST(SIM_RECORD_MEMBER)                            \
		bool operator==(const record &) const = default;   \
	}

// The validity word of DATA_VALIDITY, kept as its three fields:
// bits 32..63 data_valid, bits 16..31 backup_err, bits 0..15 restore_err.
#define SIM_VALIDITY_FIELDS(X)       \
	X(u32_t, data_valid, value)  \
	X(u16_t, backup_err, value)  \
	X(u16_t, restore_err, value)
SIM_RECORD(sim_validity, SIM_VALIDITY_FIELDS);

// Attribute values by identifier (RU_*).
#define SIM_ATTRS_FIELDS(X)                        \
	X(u32_t, offline_hchk_on_coldboot, value)  \
	X(u32_t, scap_healthcheck_schedule, value) \
	X(u32_t, thermal_alert_temp, value)
SIM_RECORD(sim_attrs, SIM_ATTRS_FIELDS);

using scap_adc_mv = u32_t[card_adc_channels];
#define SIM_SCAP_FIELDS(X)                                                                \
	X(scap_adc_mv, adc, value) /* mV per ADC channel */                               \
	X(u32_t, hchk_type, value) /* last health check asked for: 0 offline, 1 online */ \
	X(u32_t, hchk_secs, value) /* firmware seconds a health check takes */            \
	X(u32_t, hchk_start, value) /* info.r_uptime when the running check began */      \
	X(u32_t, hchk_cap, value)   /* capacitance in F the next check measures */
SIM_RECORD(sim_scap, SIM_SCAP_FIELDS);

// cause: alert cause bits; non-zero means this card has an alert.
#define SIM_ALERT_FIELDS(X) X(u32_t, cause, value)
SIM_RECORD(sim_alert, SIM_ALERT_FIELDS);

// Settings the host changes with control requests.
#define SIM_CONTROL_FIELDS(X)                                  \
	X(u32_t, forced_ecc, value) /* 1 while forced ECC is on */ \
	X(u32_t, forced_ecc_byte, value)                       \
	X(u32_t, ddr_vol, value)  /* DDR voltage selector 0..3 */  \
	X(u32_t, injected, value) /* bit n set once error n was injected */ \
	X(u32_t, last_injected, value)
SIM_RECORD(sim_control, SIM_CONTROL_FIELDS);

// The emulated firmware's clock and whether it answers at all.
// clock 0: info.r_uptime stands still; 1: it follows the host's clock.
// clock_base: host time (s) up to which r_uptime has followed; 0: not yet.
// last_uptime: r_uptime when the firmware last caught up with its work.
// silent 1: firmware requests time out (ETIME) until a hard reset.
#define SIM_FW_FIELDS(X)              \
	X(u32_t, clock, value)        \
	X(u64_t, clock_base, value)   \
	X(u32_t, last_uptime, value)  \
	X(u32_t, silent, value)
SIM_RECORD(sim_fw, SIM_FW_FIELDS);

// Completion state of asynchronous IO. All ones: nothing completed yet.
#define SIM_AIO_FIELDS(X)        \
	X(u64_t, next_id, value) \
	X(u64_t, completed_id, value)
SIM_RECORD(sim_aio, SIM_AIO_FIELDS);

// The DMA engine model (dma_engine.h): each request takes latency_us plus
// its size at bandwidth_mbs (MB = 1048576 bytes, as iospeed counts), one
// after another. busy_until_ns is the CLOCK_MONOTONIC time at which the
// last request handed to the engine completes, so a later process queues
// behind it. stall 1: nothing completes and engine 0 reports itself stuck.
#define SIM_DMA_FIELDS(X)                                                   \
	X(u32_t, bandwidth_mbs, value) /* 0 counts as the default, 3000 */ \
	X(u32_t, latency_us, value)                                         \
	X(u32_t, stall, value)                                              \
	X(u64_t, busy_until_ns, value)
SIM_RECORD(sim_dma, SIM_DMA_FIELDS);

using ssd_model_text = char[40];
#define SIM_SSD_FIELDS(X)                                                          \
	X(ssd_model_text, model, value) /* IDENTIFY model number, blank padded */ \
	X(u32_t, capacity_gb, value)                                               \
	X(u32_t, fw_size, value) /* bytes of the last SSD firmware image received */
SIM_RECORD(sim_ssd, SIM_SSD_FIELDS);

// How often each action request was carried out.
#define SIM_COUNTERS_FIELDS(X)            \
	X(u32_t, fw_reset, counter)       \
	X(u32_t, hard_reset, counter)     \
	X(u32_t, clear_error, counter)    \
	X(u32_t, backup, counter)         \
	X(u32_t, restore, counter)        \
	X(u32_t, ssd_format, counter)     \
	X(u32_t, ssd_trim, counter)       \
	X(u32_t, ssd_fw_update, counter)  \
	X(u32_t, eeprom_update, counter)  \
	X(u32_t, hchk_start, counter)     \
	X(u32_t, inject_error, counter)   \
	X(u32_t, io_test, counter)        \
	X(u32_t, aio, counter)
SIM_RECORD(sim_counters, SIM_COUNTERS_FIELDS);

// The flash chip behind the flash window (flash_chip.h): what it counted and
// the faults armed on it. A count-down fires its fault at the event that
// takes it from 1 to 0; 0 means not armed.
#define SIM_FLASH_FIELDS(X)                                                                  \
	X(u32_t, cycles, counter)       /* bus write cycles taken */                         \
	X(u32_t, programs, counter)     /* byte programs started */                          \
	X(u32_t, erases, counter)       /* sector erases started */                          \
	X(u32_t, resets, counter)       /* reset (0xF0) cycles */                            \
	X(u32_t, aborts, counter)       /* command sequences broken off by an unexpected cycle */ \
	X(u32_t, status_reads, counter) /* reads answered with status while busy */          \
	X(u32_t, program_timeout_in, countdown)                                              \
	X(u32_t, program_timeouts, counter)                                                  \
	X(u32_t, erase_timeout_in, countdown)                                                \
	X(u32_t, erase_timeouts, counter)                                                    \
	X(u32_t, protect_start, fault) /* flash offsets [start, end) ignore program and erase */ \
	X(u32_t, protect_end, fault)                                                         \
	X(u32_t, protected_ops, counter)                                                     \
	X(u32_t, busy_extra, fault)      /* extra busy status reads of every program and erase */ \
	X(u32_t, slowed_ops, counter)                                                        \
	X(u32_t, power_cut_in, countdown) /* counted in bus write cycles */                  \
	X(u32_t, power_cut_torn, fault)   /* 1: the cut cycle takes partial effect first */  \
	X(u32_t, power_cuts, counter)                                                        \
	X(u32_t, program_us, value) /* timing: a byte program takes this long (0: none) */    \
	X(u32_t, erase_ms, value)   /* and a sector erase this long */                       \
	X(u64_t, busy_us, counter)  /* modeled time of the operations started */
SIM_RECORD(sim_flash, SIM_FLASH_FIELDS);

using charger_regs = u16_t[256];

// Fixed-size records of the state, as X(type, name, shown) entries: the
// struct below and the record table of fields.cpp both come from this list.
// shown is `own` for a record with its own rows, named as the member, or
// `beside` for a member shown among the rows of the record before it.
// Every field is reachable by name through the tables of fields.h, which is
// why this stays a plain record.
#define CARD_RECORD_LIST(X)                                                      \
	X(ruk_info_t, info, own)                                                 \
	X(ruk_status_t, status, own)                                             \
	X(u32_t, write_ready, beside) /* bits 32..63 of the status word */      \
	X(backup_stats_t, backup, own)                                           \
	X(ruk_drv_version_t, drv, own)                                           \
	X(event_log_t, events, own)                                              \
	X(sim_validity, validity, own)                                           \
	X(sim_attrs, attr, own)                                                  \
	X(sim_scap, scap, own)                                                   \
	X(sim_alert, alert, own)                                                 \
	X(sim_control, control, own)                                             \
	X(sim_fw, fw, own)                                                       \
	X(sim_aio, aio, own)                                                     \
	X(sim_dma, dma, own)                                                     \
	X(sim_ssd, ssd, own)                                                     \
	X(charger_regs, charger, own) /* PMBus register values by command code */ \
	X(sim_counters, counters, own)                                           \
	X(sim_flash, flash, own)

#define CARD_RECORD_MEMBER(type, name, shown) type name;
struct card_records {
	CARD_RECORD_LIST(CARD_RECORD_MEMBER)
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
