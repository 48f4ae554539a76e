#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/tweaks/host/host.hpp"
#include "engine/tweaks/store/snapshot_records.hpp"

namespace tarvex::engine {

// The kind of the last pause or restore, kept in cleaner-last.json.
enum class CleanState { Idle, Cleaned, Restored, Failed };

std::string_view clean_state_word(CleanState state);
std::optional<CleanState> parse_clean_state(std::string_view word);

struct ServicesOutcome {
  CleanState state = CleanState::Idle;
  std::vector<std::string> services;
  std::optional<std::string> reason;
  bool operator==(const ServicesOutcome&) const = default;
};

struct LastClean {
  CleanState state = CleanState::Idle;
  std::vector<std::string> services;
  std::optional<std::string> reason;
  std::uint64_t at = 0;
  bool operator==(const LastClean&) const = default;
};

// The services a game boost stops, in this order.
inline constexpr std::array<std::string_view, 3> k_pausable_services{"SysMain", "WSearch", "DiagTrack"};

// Services that are never paused, whatever a record names.
extern const std::array<std::string_view, 38> k_protected_services;

// The outcome messages (English, like every outcome text of the cleaner).
namespace pause_reasons {
inline constexpr const char* pause_needs_admin = "stopping a service needs administrator rights";
inline constexpr const char* still_down = "the services stopped by the last boost are still down";
inline constexpr const char* none_running = "no service on the list was running";
inline constexpr const char* could_not_stop = "could not stop {}";
inline constexpr const char* restore_needs_admin = "starting a service back needs administrator rights";
inline constexpr const char* could_not_restart = "could not restart {} — the record is kept for the next launch";
inline constexpr const char* quitting = "the program is quitting";
inline constexpr const char* record_not_saved =
    "could not save the record of the services to stop, so none was stopped";
inline constexpr const char* record_not_read =
    "could not read the record of the services stopped before, so none was stopped";
inline constexpr const char* record_not_read_kept =
    "could not read the record of the stopped services — it is kept for the next launch";
inline constexpr const char* record_not_removed_stopped =
    "the record of the stopped services could not be removed, so they were stopped again: {}";
inline constexpr const char* record_not_removed_kept =
    "the record of the stopped services could not be removed — it is kept for the next launch: {}";
inline constexpr const char* groups_not_read_kept =
    "no service was started, as the record of the groups that keep services stopped could not be read — the "
    "record is kept for the next launch: {}";
}  // namespace pause_reasons

// Serialises every read-modify-write of cleaner-snapshot.json with the service
// changes that go with it, and a services capture's state reads with its read
// of the record. Lock order: the snapshot store's lock (lock_snapshots) before
// this one, as a capture runs under the store's and a restore takes both;
// while it is held no other lock is taken (the host's own locks end inside
// each host call).
std::mutex& cleaner_lock();

// Stops the running services of the list and records them first, so an
// abrupt end cannot lose what is to be started again. Only the game boost
// calls it, once per boost start.
ServicesOutcome pause_services(Host& host);

// Starts again what the last pause recorded and removes the record. A
// service a tweak group that is on keeps stopped stays stopped. A record
// that cannot be removed is kept for the next launch, whose restore finds the
// services running and only removes it (the quit, the start-up).
ServicesOutcome restore_services(Host& host);

// A command's restore: when the record cannot be removed, the services it
// started are stopped again, so the record still says what the machine
// holds, and the removal's error (naming the file) is answered.
Result<ServicesOutcome> restore_services_as_recorded(Host& host);

// The start-up step: a restore when a pause is pending; otherwise nothing.
ServicesOutcome resume_paused_services(Host& host);

// The record's entries, read under the cleaner lock.
std::vector<ServiceSnapshot> pending_clean_record();
bool has_pending_clean_record();

std::optional<LastClean> load_last_clean();
std::vector<std::string> service_names(const std::vector<ServiceSnapshot>& services);

// Writes cleaner-last.json and answers the outcome. A failed write is logged;
// a cleaner-last.json that cannot be read is kept as it stands.
ServicesOutcome record_last_clean(CleanState state, std::vector<std::string> services,
                                  std::optional<std::string> reason);

// The record's entries; empty when the file is missing or invalid. No lock.
std::vector<ServiceSnapshot> load_clean_record();
Status save_clean_record(const std::vector<ServiceSnapshot>& services);
Status delete_clean_record();

std::filesystem::path clean_record_path();
std::filesystem::path last_clean_path();

// Only the three pausable services, in any ASCII case, and never a
// protected one.
bool may_pause_service(std::string_view name);

std::optional<std::vector<ServiceSnapshot>> parse_clean_record(std::string_view bytes);
std::optional<LastClean> parse_last_clean(std::string_view bytes);
json::Json last_clean_json(const LastClean& last);

}  // namespace tarvex::engine
