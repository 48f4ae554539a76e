#pragma once

// The apps group's process-wide selection, which the engine's apps module
// does not hold yet. It stands here with the signatures the back end calls,
// so that swapping in the engine's own is a change of this file only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace tarvex::app::interim
