#pragma once

// Engine calls the back end needs whose modules are still being written:
// the apps selection and the dashboard item views. Each stands here with the signature the back end
// calls, so that swapping in the engine's own is a change of this file only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/requirement.hpp"
#include "engine/tweaks/groups/tweak_item.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::app::interim {

// Applications whose hardware acceleration the apps group turns off.
enum class AppKind { discord, chrome, edge, brave, firefox, steam };
inline constexpr AppKind k_all_app_kinds[] = {AppKind::discord, AppKind::chrome, AppKind::edge,
                                              AppKind::brave,   AppKind::firefox, AppKind::steam};

std::string_view app_kind_text(AppKind kind);
// The kind whose id equals the text exactly.
std::optional<AppKind> parse_app_kind(std::string_view text);

// The process-wide selection; all six kinds while none is stored.
void set_app_selection(const std::vector<AppKind>& kinds);
std::vector<AppKind> app_selection();
void reset_app_selection();
// The kinds found installed on this machine, in kind order.
std::vector<AppKind> installed_apps();

// One dashboard row of a group as the engine delivers it.
struct TweakView {
  engine::ItemView view;
  std::optional<std::string> key;
  std::optional<std::string> reason;  // why the requirement is not met
  bool available = true;
};
// The group's rows; empty for a text that names no group.
std::vector<TweakView> group_tweaks(engine::Host& host, std::string_view group_id);

}  // namespace tarvex::app::interim
