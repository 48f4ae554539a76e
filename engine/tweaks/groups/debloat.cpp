/*
 * Turns off a set of Windows telemetry, advertising and error-reporting features through registry
 * values, services and scheduled tasks, and puts the services and tasks back later. The registry
 * part is plain data from debloat_items; the hooks below handle the rest through the host. Capture
 * has to run before apply, because it records the states that apply then changes, and restore
 * works from that record alone. Both the task table and the service list act as allow-lists on the
 * way back, so a record naming something else is not acted on.
 */
#include "engine/tweaks/groups/debloat.hpp"

#include <algorithm>

#include "engine/tweaks/groups/group_texts.hpp"
#include "engine/tweaks/groups/services.hpp"

namespace tarvex::engine {
namespace {

namespace debloat_texts = group_texts::debloat;

// Builds one row with the settings shared by the whole group: no requirement and moderate impact.
// The admin flag is derived from the hive, Hklm giving true and Hkcu false, so a row's flag cannot
// disagree with where it is written.
RegTweak item(Hive hive, const char* path, const char* name, std::uint32_t value, const char* section,
              const char* section_title, const char* title, const char* note) {
  return RegTweak{NoRequirement{}, title,       note, section, section_title, Impact::Moderate,
                  RegValue::dword(value), path, name,    hive,    hive == Hive::Hklm};
}

// The comparison is exact, including case: a lower-case spelling of a path in the table does not
// match.
bool is_debloat_task(std::string_view path) {
  return std::ranges::any_of(DEBLOAT_TASKS, [&](const DebloatTask& task) { return task.path == path; });
}

}  // namespace

// clang-format off
const std::array<DebloatTask, 12> DEBLOAT_TASKS = {{
    {"\\Microsoft\\Windows\\Application Experience\\Microsoft Compatibility Appraiser", debloat_texts::appraiser_title, debloat_texts::appraiser_note},
    {"\\Microsoft\\Windows\\Application Experience\\ProgramDataUpdater", debloat_texts::program_data_title, debloat_texts::program_data_note},
    {"\\Microsoft\\Windows\\Application Experience\\MareBackup", debloat_texts::mare_title, debloat_texts::mare_note},
    {"\\Microsoft\\Windows\\Application Experience\\PcaPatchDbTask", debloat_texts::pca_title, debloat_texts::pca_note},
    {"\\Microsoft\\Windows\\Autochk\\Proxy", debloat_texts::autochk_title, debloat_texts::autochk_note},
    {"\\Microsoft\\Windows\\Customer Experience Improvement Program\\Consolidator", debloat_texts::consolidator_title, debloat_texts::consolidator_note},
    {"\\Microsoft\\Windows\\Customer Experience Improvement Program\\UsbCeip", debloat_texts::usb_ceip_title, debloat_texts::usb_ceip_note},
    {"\\Microsoft\\Windows\\Customer Experience Improvement Program\\KernelCeipTask", debloat_texts::kernel_ceip_title, debloat_texts::kernel_ceip_note},
    {"\\Microsoft\\Windows\\DiskDiagnostic\\Microsoft-Windows-DiskDiagnosticDataCollector", debloat_texts::disk_diagnostic_title, debloat_texts::disk_diagnostic_note},
    {"\\Microsoft\\Windows\\Feedback\\Siuf\\DmClient", debloat_texts::dm_client_title, debloat_texts::dm_client_note},
    {"\\Microsoft\\Windows\\Feedback\\Siuf\\DmClientOnScenarioDownload", debloat_texts::scenario_title, debloat_texts::scenario_note},
    {"\\Microsoft\\Windows\\Windows Error Reporting\\QueueReporting", debloat_texts::queue_reporting_title, debloat_texts::queue_reporting_note},
}};

// The order of the rows is checked by the tests. In the three service rows, Start 4 is the Windows
// start type "disabled". It governs later starts and does not end a service that is already
// running, which is why debloat_apply stops them as well. Those three key names have to stay in
// step with DEBLOAT_SERVICES.
std::vector<RegTweak> debloat_items() {
  constexpr Hive lm = Hive::Hklm;
  constexpr Hive cu = Hive::Hkcu;
  constexpr const char* data_collection = "SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection";
  constexpr const char* cloud_content = "SOFTWARE\\Policies\\Microsoft\\Windows\\CloudContent";
  constexpr const char* error_reporting = "SOFTWARE\\Policies\\Microsoft\\Windows\\Windows Error Reporting";
  constexpr const char* content_delivery = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager";
  return {
      item(lm, data_collection, "AllowTelemetry", 0, "telemetry", debloat_texts::section_telemetry, debloat_texts::telemetry_title, debloat_texts::telemetry_note),
      item(lm, data_collection, "DoNotShowFeedbackNotifications", 1, "telemetry", debloat_texts::section_telemetry, debloat_texts::feedback_title, debloat_texts::feedback_note),
      item(lm, cloud_content, "DisableWindowsConsumerFeatures", 1, "content", debloat_texts::section_content, debloat_texts::consumer_title, debloat_texts::consumer_note),
      item(lm, cloud_content, "DisableSoftLanding", 1, "content", debloat_texts::section_content, debloat_texts::soft_landing_title, debloat_texts::soft_landing_note),
      item(lm, error_reporting, "Disabled", 1, "error_reporting", debloat_texts::section_error_reporting, debloat_texts::wer_title, debloat_texts::wer_note),
      item(lm, error_reporting, "DontSendAdditionalData", 1, "error_reporting", debloat_texts::section_error_reporting, debloat_texts::wer_data_title, debloat_texts::wer_data_note),
      item(lm, "SYSTEM\\CurrentControlSet\\Services\\DiagTrack", "Start", 4, "services", debloat_texts::section_services, debloat_texts::diagtrack_title, debloat_texts::diagtrack_note),
      item(lm, "SYSTEM\\CurrentControlSet\\Services\\dmwappushservice", "Start", 4, "services", debloat_texts::section_services, debloat_texts::dmwappush_title, debloat_texts::dmwappush_note),
      item(lm, "SYSTEM\\CurrentControlSet\\Services\\WerSvc", "Start", 4, "services", debloat_texts::section_services, debloat_texts::wersvc_title, debloat_texts::wersvc_note),
      item(cu, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo", "Enabled", 0, "advertising", debloat_texts::section_advertising, debloat_texts::advertising_title, debloat_texts::advertising_note),
      item(cu, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Siuf\\Rules", "NumberOfSIUFInPeriod", 0, "privacy", debloat_texts::section_privacy, debloat_texts::siuf_title, debloat_texts::siuf_note),
      item(cu, content_delivery, "SilentInstalledAppsEnabled", 0, "advertising", debloat_texts::section_advertising, debloat_texts::silent_apps_title, debloat_texts::silent_apps_note),
      item(cu, content_delivery, "SubscribedContent-338388Enabled", 0, "advertising", debloat_texts::section_advertising, debloat_texts::start_suggestions_title, debloat_texts::start_suggestions_note),
      item(cu, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "ShowSyncProviderNotifications", 0, "advertising", debloat_texts::section_advertising, debloat_texts::explorer_title, debloat_texts::explorer_note),
      item(cu, "SOFTWARE\\Microsoft\\Input\\TIPC", "Enabled", 0, "privacy", debloat_texts::section_privacy, debloat_texts::typing_title, debloat_texts::typing_note),
  };
}
// clang-format on

std::optional<ItemView> debloat_task_view(std::string_view path) {
  // A linear search is enough for twelve entries. The view is put together on the spot from the
  // table's texts, and all tasks share one section and impact.
  for (const DebloatTask& task : DEBLOAT_TASKS) {
    if (task.path != path) continue;
    return ItemView{NoRequirement{}, task.title_fa, task.note_fa, "tasks", debloat_texts::section_tasks, Impact::Moderate};
  }
  return std::nullopt;
}

// Has to see the machine before debloat_apply does; run afterwards, it would record the tasks as
// disabled and a restore would leave them so.
void debloat_capture(Host& host, Snapshot& snapshot) {
  capture_services(host, DEBLOAT_SERVICES, snapshot);
  for (const DebloatTask& task : DEBLOAT_TASKS) {
    // A task whose state comes back empty is not recorded, so a restore does not try to enable it.
    // A task that is already disabled is recorded with false.
    if (const auto enabled = host.task_enabled(task.path)) snapshot.tasks.push_back(TaskSnapshot{std::string(task.path), *enabled});
  }
}

// Services are stopped on each apply, whatever the stored snapshot holds, while tasks are checked
// against it one by one.
void debloat_apply(Host& host, const Snapshot* stored, ApplyJournal&) {
  stop_running_services(host, DEBLOAT_SERVICES);
  // A re-apply leaves alone the tasks the kept snapshot describes; those it
  // lacks (it was made without rights) are disabled now.
  for (const DebloatTask& task : DEBLOAT_TASKS) {
    // The null test comes first because there may be no stored snapshot; then no task is skipped
    // here. The match is on the path alone, so a task recorded as disabled is skipped too.
    if (stored && std::ranges::any_of(stored->tasks, [&](const TaskSnapshot& kept) { return kept.path == task.path; })) {
      continue;
    }
    // Comparing with true filters out both an empty result and a task that is already off. The
    // result of the change is dropped, so one failure does not keep the remaining tasks from being
    // tried.
    if (host.task_enabled(task.path) == true) (void)host.set_task_enabled(task.path, false);
  }
}

// Whatever lands in not_restored is what a later restore can try again, so an entry is added only
// when that could still help.
void debloat_restore(Host& host, const Snapshot& stored, Snapshot& not_restored) {
  start_recorded_services(host, stored, not_restored);
  for (const TaskSnapshot& task : stored.tasks) {
    // A task that was off before the apply has to stay off, and a path outside the table is
    // dropped without being reported as not restored.
    if (!task.was_enabled || !is_debloat_task(task.path)) continue;
    // Enabling is tried without reading the state first; success ends the work for this task.
    // After a failure, the state decides: false keeps the entry, while true or an empty result
    // drops it, as there is nothing left to enable.
    if (host.set_task_enabled(task.path, true)) continue;
    // Kept while the task still exists disabled, as with the services.
    if (host.task_enabled(task.path) == false) not_restored.tasks.push_back(task);
  }
}

// Decides for a single entry by its kind. Service names and task paths are both compared exactly.
bool debloat_may_restore(const RestoreEntry& entry) {
  if (const auto* service = std::get_if<ServiceEntry>(&entry)) {
    return std::ranges::find(DEBLOAT_SERVICES, service->service.name) != DEBLOAT_SERVICES.end();
  }
  if (const auto* task = std::get_if<TaskEntry>(&entry)) return is_debloat_task(task->task.path);
  // Any other kind, such as a registry entry, is refused here.
  return false;
}

}  // namespace tarvex::engine
