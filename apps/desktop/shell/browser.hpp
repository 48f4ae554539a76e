#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "apps/desktop/shell/app_config.hpp"
#include "apps/desktop/shell/platform.hpp"

namespace tarvex::shell {

// Which browser shows window "main": TARVEX_BROWSER names a program, "none"
// means no browser, unset means the platform's usual one. `problem` says
// why no browser can be started (empty when one can, or when "none" asked
// for none).
struct BrowserChoice {
  BrowserLaunch launch;
  std::string problem;
};

// The app-mode arguments: the page in an app window, its own persistent
// profile folder, no first-run pages, the configured size.
std::vector<std::string> browser_arguments(const std::string& url, const std::filesystem::path& profile,
                                           const WindowConfig& window);

BrowserChoice choose_browser(const std::string& url, const WindowConfig& window);

// The profile folder: "browser-profile" in the data folder.
std::filesystem::path browser_profile_folder();

}  // namespace tarvex::shell
