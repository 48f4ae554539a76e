/*
 * Supplies the registry values that switch Windows Game Mode on and turn capture, the Game Bar
 * extras and toast notifications off. The rows are plain data, built anew on each call, and the
 * admin question is answered from those same rows. Nothing here touches the registry.
 */
#include "engine/tweaks/groups/game_mode.hpp"

#include "engine/tweaks/groups/capture_keys.hpp"
#include "engine/tweaks/groups/group_texts.hpp"

namespace tarvex::engine {
namespace {

namespace game_mode_texts = group_texts::game_mode;

constexpr const char* k_game_bar = "Software\\Microsoft\\GameBar";
constexpr const char* k_push_notifications = "Software\\Microsoft\\Windows\\CurrentVersion\\PushNotifications";

// Fixes what all rows share: the current user's hive, no admin flag, no requirement and moderate
// impact. A row for another hive cannot be built with this helper.
RegTweak item(const char* title, const char* note, const char* section, const char* section_title, const char* path,
              const char* name, std::uint32_t value) {
  return RegTweak{NoRequirement{}, title,          note, section,        section_title,
                  Impact::Moderate, RegValue::dword(value), path, name, Hive::Hkcu, false};
}

}  // namespace

// GameDVR_Enabled and AppCaptureEnabled are also written by gpu_items, under the same keys and
// with the same value 0. A change to either has to be made in both groups, or the result would
// depend on which was applied last.
std::vector<RegTweak> game_mode_items() {
  return {
      item(game_mode_texts::auto_game_mode_title, game_mode_texts::auto_game_mode_note, "game_mode", game_mode_texts::section_game_mode, k_game_bar,
           "AutoGameModeEnabled", 1),
      item(game_mode_texts::allow_auto_title, game_mode_texts::allow_auto_note, "game_mode", game_mode_texts::section_game_mode, k_game_bar,
           "AllowAutoGameMode", 1),
      item(game_mode_texts::game_dvr_title, game_mode_texts::game_dvr_note, "capture", game_mode_texts::section_capture, k_game_config_store,
           "GameDVR_Enabled", 0),
      item(game_mode_texts::app_capture_title, game_mode_texts::app_capture_note, "capture", game_mode_texts::section_capture, k_game_dvr,
           "AppCaptureEnabled", 0),
      item(game_mode_texts::historical_capture_title, game_mode_texts::historical_capture_note, "capture", game_mode_texts::section_capture,
           k_game_dvr, "HistoricalCaptureEnabled", 0),
      item(game_mode_texts::startup_panel_title, game_mode_texts::startup_panel_note, "game_mode", game_mode_texts::section_game_mode, k_game_bar,
           "ShowStartupPanel", 0),
      item(game_mode_texts::nexus_title, game_mode_texts::nexus_note, "game_mode", game_mode_texts::section_game_mode, k_game_bar,
           "UseNexusForGameBarEnabled", 0),
      item(game_mode_texts::toasts_title, game_mode_texts::toasts_note, "notifications", game_mode_texts::section_notifications,
           k_push_notifications, "ToastEnabled", 0),
  };
}

// Asks the rows themselves, and item sets the admin flag to false in each of them.
bool game_mode_needs_admin() { return every_item_needs_admin(game_mode_items()); }

}  // namespace tarvex::engine
