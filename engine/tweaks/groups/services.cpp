#include "engine/tweaks/groups/services.hpp"

#include <algorithm>
#include <mutex>

#include "engine/cleaner/service_pause.hpp"
#include "engine/common/utf8.hpp"

namespace tarvex::engine {

namespace {

bool paused_as_running(const std::vector<ServiceSnapshot>& paused, std::string_view name) {
  return std::ranges::any_of(paused,
                             [&](const ServiceSnapshot& entry) { return entry.was_running && iequals_ascii(entry.name, name); });
}

}  // namespace

void capture_services(Host& host, std::span<const std::string_view> names, Snapshot& snapshot) {
  // A service a game boost has paused ran for the user: that is the state to
  // put back. The states and the pause record are read under the cleaner's
  // lock, so a pause or restore lies wholly before or wholly after both; a
  // restore between the two would leave its services stopped for good.
  const std::lock_guard<std::mutex> guard(cleaner_lock());
  const std::size_t first = snapshot.services.size();
  for (const std::string_view name : names) {
    snapshot.services.push_back(ServiceSnapshot{std::string(name), host.service_running(name) == true});
  }
  const std::vector<ServiceSnapshot> paused = load_clean_record();
  for (std::size_t i = first; i < snapshot.services.size(); ++i) {
    ServiceSnapshot& service = snapshot.services[i];
    if (paused_as_running(paused, service.name)) service.was_running = true;
  }
}

void stop_running_services(Host& host, std::span<const std::string_view> names) {
  for (const std::string_view name : names) {
    if (host.service_running(name) == true) (void)host.stop_service(name);
  }
}

void start_recorded_services(Host& host, const Snapshot& stored, Snapshot& not_restored) {
  // A service a game boost's pause keeps stopped stays so until the pause
  // ends, which starts it (its record says it ran, as this group's does).
  // Read with the starts under the cleaner's lock, so the pause's end lies
  // wholly before or after them.
  const std::lock_guard<std::mutex> guard(cleaner_lock());
  const std::vector<ServiceSnapshot> paused = load_clean_record();
  for (const ServiceSnapshot& service : stored.services) {
    if (!service.was_running || paused_as_running(paused, service.name)) continue;
    if (host.start_service(service.name)) continue;
    // Kept only while there is still a stopped service to start (typically a
    // revert without rights); one that is gone or runs anyway is done with.
    if (host.service_running(service.name) == false) not_restored.services.push_back(service);
  }
}

void services_capture(Host& host, Snapshot& snapshot) { capture_services(host, SERVICES_GROUP_SERVICES, snapshot); }

void services_apply(Host& host, const Snapshot*, ApplyJournal&) { stop_running_services(host, SERVICES_GROUP_SERVICES); }

void services_restore(Host& host, const Snapshot& stored, Snapshot& not_restored) {
  start_recorded_services(host, stored, not_restored);
}

bool services_may_restore(const RestoreEntry& entry) {
  const auto* service = std::get_if<ServiceEntry>(&entry);
  return service != nullptr && std::ranges::find(SERVICES_GROUP_SERVICES, service->service.name) !=
                                   SERVICES_GROUP_SERVICES.end();
}

}  // namespace tarvex::engine
