/*
 * Picks the browser program to start and builds its command line. The environment variable decides
 * first, and the platform's default is looked up only when it is unset or empty. Each early return
 * leaves the launch without a program, and only a completed choice creates the profile folder and
 * gets arguments.
 */
#include "apps/desktop/shell/browser.hpp"

#include <system_error>

#include "engine/common/environment.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/tweaks/host/data_folder.hpp"

namespace tarvex::shell {

std::filesystem::path browser_profile_folder() { return engine::data_file("browser-profile"); }

std::vector<std::string> browser_arguments(const std::string& url, const std::filesystem::path& profile,
                                           const WindowConfig& window) {
  return {
      "--app=" + url,
      "--user-data-dir=" + path_to_utf8(profile),
      "--no-first-run",
      "--no-default-browser-check",
      "--window-size=" + std::to_string(window.width) + "," + std::to_string(window.height),
  };
}

BrowserChoice choose_browser(const std::string& url, const WindowConfig& window) {
  BrowserChoice choice;
  choice.launch.title = window.title;
  const std::optional<std::string> requested = environment_variable("TARVEX_BROWSER");
  if (requested && *requested == "none") return choice;
  if (requested && !requested->empty()) {
    choice.launch.program = *requested;
  } else {
    choice.launch.program = default_browser_program();
    if (!choice.launch.program) {
      choice.problem = "no Chromium-family browser was found";
      return choice;
    }
    if (std::optional<std::string> problem = browser_display_problem()) {
      // The program found above is withdrawn, so that a choice with a problem does not also carry
      // something to start.
      choice.launch.program.reset();
      choice.problem = *problem;
      return choice;
    }
  }
  const std::filesystem::path profile = browser_profile_folder();
  // With an error code, a folder that cannot be created does not throw, and the choice is still
  // returned with its arguments.
  std::error_code ignored;
  std::filesystem::create_directories(profile, ignored);
  choice.launch.args = browser_arguments(url, profile, window);
  return choice;
}

}  // namespace tarvex::shell
