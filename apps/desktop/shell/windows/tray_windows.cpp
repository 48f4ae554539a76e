#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <cwchar>
#include <mutex>

#include "apps/desktop/shell/platform.hpp"
#include "apps/desktop/shell/retry.hpp"
#include "apps/desktop/shell/windows/main_loop_windows.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::shell {
namespace {

std::atomic<UINT> g_next_icon_id{1};

// At logon the notification area may not take icons yet: about ten seconds
// of attempts before the program gives up.
constexpr int k_add_attempts = 20;
constexpr std::chrono::milliseconds k_add_pause{500};

// The program's icon resource at the small-icon size, or the system's
// application icon when the program file has none. Shared icons are owned by
// the system and never destroyed.
HICON load_icon(const std::optional<Icon>& icon) {
  if (icon && icon->resource != 0) {
    HANDLE loaded = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon->resource), IMAGE_ICON,
                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    if (loaded != nullptr) return static_cast<HICON>(loaded);
  }
  return LoadIconW(nullptr, IDI_APPLICATION);
}

class WindowsTray final : public TrayBackend {
 public:
  WindowsTray(WindowsMainLoop& loop, const TrayIconSpec& definition, TrayCallbacks callbacks)
      : loop_(loop), menu_(definition.menu), menu_on_left_click_(definition.menu_on_left_click),
        callbacks_(std::move(callbacks)), id_(g_next_icon_id++), taskbar_created_(RegisterWindowMessageW(L"TaskbarCreated")) {
    data_.cbSize = sizeof(data_);
    data_.hWnd = loop_.window();
    data_.uID = id_;
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data_.uCallbackMessage = k_tray_message;
    data_.hIcon = load_icon(definition.icon);
    copy_tip(definition.tooltip);
  }

  ~WindowsTray() override {
    if (hook_ != 0) loop_.remove_hook(hook_);
    std::lock_guard lock(data_lock_);
    if (added_) Shell_NotifyIconW(NIM_DELETE, &data_);
  }

  Status add() {
    // Hooked first: a shell that comes up meanwhile announces itself.
    hook_ = loop_.add_hook([this](UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
      if (message == taskbar_created_) {
        // Explorer (re)started: the icon has to be added again.
        std::lock_guard lock(data_lock_);
        added_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE || added_;
        return false;
      }
      if (message == WM_COMMAND) return on_command(LOWORD(wparam));
      if (message != k_tray_message || static_cast<UINT>(wparam) != id_) return false;
      on_notification(static_cast<UINT>(lparam));
      result = 0;
      return true;
    });
    const bool added = retry(k_add_attempts, k_add_pause, [this] {
      std::lock_guard lock(data_lock_);
      // A busy shell may answer a timeout for an icon it did add: then the
      // icon is there to modify.
      added_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE || Shell_NotifyIconW(NIM_MODIFY, &data_) != FALSE;
      return added_;
    });
    if (!added) return Error{"the notification area refused the tray icon"};
    return {};
  }

  Status set_tooltip(const std::optional<std::string>& text) override {
    std::lock_guard lock(data_lock_);
    copy_tip(text);
    if (!Shell_NotifyIconW(NIM_MODIFY, &data_)) return Error{"the tray icon's tooltip could not be set"};
    return {};
  }

  Status set_icon(const std::optional<Icon>& icon) override {
    std::lock_guard lock(data_lock_);
    data_.hIcon = load_icon(icon);
    if (!Shell_NotifyIconW(NIM_MODIFY, &data_)) return Error{"the tray icon's image could not be set"};
    return {};
  }

 private:
  // Holds data_lock_ (or runs in the constructor).
  void copy_tip(const std::optional<std::string>& text) {
    const std::wstring wide = text ? to_wide(*text) : std::wstring();
    const std::size_t length = std::min(wide.size(), std::size(data_.szTip) - 1);
    std::wmemcpy(data_.szTip, wide.data(), length);
    data_.szTip[length] = L'\0';
  }

  void on_notification(UINT mouse_message) {
    auto report = [this](TrayEvent::Kind kind, MouseButton button, ButtonState state) {
      if (callbacks_.on_event) callbacks_.on_event(TrayEvent{kind, button, state});
    };
    switch (mouse_message) {
      case WM_LBUTTONDOWN:
        report(TrayEvent::Kind::click, MouseButton::left, ButtonState::down);
        break;
      case WM_LBUTTONUP:
        report(TrayEvent::Kind::click, MouseButton::left, ButtonState::up);
        if (menu_on_left_click_) show_menu();
        break;
      case WM_RBUTTONDOWN:
        report(TrayEvent::Kind::click, MouseButton::right, ButtonState::down);
        break;
      case WM_RBUTTONUP:
        report(TrayEvent::Kind::click, MouseButton::right, ButtonState::up);
        show_menu();
        break;
      case WM_MBUTTONUP:
        report(TrayEvent::Kind::click, MouseButton::middle, ButtonState::up);
        break;
      case WM_LBUTTONDBLCLK:
        report(TrayEvent::Kind::double_click, MouseButton::left, ButtonState::up);
        break;
      case WM_MOUSEMOVE:
        report(TrayEvent::Kind::move, MouseButton::left, ButtonState::up);
        break;
      default:
        break;
    }
  }

  // A chosen item arrives as WM_COMMAND, as any menu's does, so another
  // program (the end-to-end test) can choose one the same way.
  bool on_command(UINT command) {
    for (std::size_t i = 0; i < menu_.size(); ++i) {
      if (command != tray_menu_command(id_, i)) continue;
      if (callbacks_.on_menu_item) callbacks_.on_menu_item(menu_[i].id);
      return true;
    }
    return false;
  }

  void show_menu() {
    if (menu_.empty()) return;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    for (std::size_t i = 0; i < menu_.size(); ++i) {
      AppendMenuW(menu, MF_STRING, tray_menu_command(id_, i), to_wide(menu_[i].label).c_str());
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without this the menu does not close when the user clicks elsewhere.
    SetForegroundWindow(loop_.window());
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, loop_.window(), nullptr);
    PostMessageW(loop_.window(), WM_NULL, 0, 0);
    DestroyMenu(menu);
  }

  WindowsMainLoop& loop_;
  std::vector<MenuItem> menu_;
  bool menu_on_left_click_;
  TrayCallbacks callbacks_;
  UINT id_;
  UINT taskbar_created_;
  // The icon's record is written by the tooltip thread and read by the main
  // thread's re-add after an Explorer restart.
  std::mutex data_lock_;  // guards data_ and added_
  NOTIFYICONDATAW data_{};
  bool added_ = false;
  int hook_ = 0;
};

}  // namespace

Result<std::unique_ptr<TrayBackend>> make_tray_backend(MainLoop& loop, const TrayIconSpec& definition,
                                                       TrayCallbacks callbacks) {
  auto tray = std::make_unique<WindowsTray>(static_cast<WindowsMainLoop&>(loop), definition, std::move(callbacks));
  Status added = tray->add();
  if (!added) return Error{added.error()};
  return std::unique_ptr<TrayBackend>(std::move(tray));
}

}  // namespace tarvex::shell
