#include "engine/tweaks/groups/game_mode.hpp"

#include "engine/tweaks/groups/group_texts.hpp"

namespace tarvex::engine {
namespace {

namespace texts = group_texts::game_mode;

constexpr const char* k_game_bar = "Software\\Microsoft\\GameBar";
constexpr const char* k_game_config_store = "System\\GameConfigStore";
constexpr const char* k_game_dvr = "Software\\Microsoft\\Windows\\CurrentVersion\\GameDVR";
constexpr const char* k_push_notifications = "Software\\Microsoft\\Windows\\CurrentVersion\\PushNotifications";

RegTweak item(const char* title, const char* note, const char* section, const char* section_title, const char* path,
              const char* name, std::uint32_t value) {
  return RegTweak{NoRequirement{}, title,          note, section,        section_title,
                  Impact::Moderate, RegValue::dword(value), path, name, Hive::Hkcu, false};
}

}  // namespace

std::vector<RegTweak> game_mode_items() {
  return {
      item(texts::auto_game_mode_title, texts::auto_game_mode_note, "game_mode", texts::section_game_mode, k_game_bar,
           "AutoGameModeEnabled", 1),
      item(texts::allow_auto_title, texts::allow_auto_note, "game_mode", texts::section_game_mode, k_game_bar,
           "AllowAutoGameMode", 1),
      item(texts::game_dvr_title, texts::game_dvr_note, "capture", texts::section_capture, k_game_config_store,
           "GameDVR_Enabled", 0),
      item(texts::app_capture_title, texts::app_capture_note, "capture", texts::section_capture, k_game_dvr,
           "AppCaptureEnabled", 0),
      item(texts::historical_capture_title, texts::historical_capture_note, "capture", texts::section_capture,
           k_game_dvr, "HistoricalCaptureEnabled", 0),
      item(texts::startup_panel_title, texts::startup_panel_note, "game_mode", texts::section_game_mode, k_game_bar,
           "ShowStartupPanel", 0),
      item(texts::nexus_title, texts::nexus_note, "game_mode", texts::section_game_mode, k_game_bar,
           "UseNexusForGameBarEnabled", 0),
      item(texts::toasts_title, texts::toasts_note, "notifications", texts::section_notifications,
           k_push_notifications, "ToastEnabled", 0),
  };
}

bool game_mode_needs_admin() { return every_item_needs_admin(game_mode_items()); }

}  // namespace tarvex::engine
