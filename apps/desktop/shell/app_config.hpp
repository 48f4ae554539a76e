#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tarvex::shell {

struct SemanticVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
};

// The one window of the program. The browser window honours what a browser
// lets another program set (title from the page, size, position); the rest
// is kept for the window back ends that can apply it.
struct WindowConfig {
  std::string label = "main";
  std::string page = "index.html";
  std::string title = "Tarvex";
  unsigned width = 1180;
  unsigned height = 760;
  unsigned min_width = 980;
  unsigned min_height = 660;
  bool centered = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = false;
  bool decorations = false;
  bool shadow = true;
  bool transparent = false;
  bool fullscreen = false;
  bool maximized = false;
  bool focus = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool zoom_hotkeys = false;
  bool drag_drop_by_shell = true;
  bool incognito = false;
};

// Identity, window, security and page sources, compiled in.
struct AppConfig {
  std::string product_name = "Tarvex";
  std::string version = "0.1.12";
  std::string identifier = "ir.tarvex.desktop";
  WindowConfig window;
  // The page declares no content security policy and the shell adds none.
  bool content_security_policy = false;
  // Release builds serve the asset table (the page build's output, "../dist"
  // beside the configuration); a development build would load the page
  // from the development server instead.
  std::string frontend_dist = "../dist";
  std::string dev_url = "http://127.0.0.1:5173/";
  std::array<std::string_view, 5> bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                  "icons/icon.icns", "icons/icon.ico"};
  // The program file's icon group, which is also the default window icon.
  int icon_resource = 32512;
};

}  // namespace tarvex::shell
