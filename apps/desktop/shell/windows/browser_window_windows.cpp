/*
 * Runs the browser as a child process and drives its top-level window as the shell's own. A launch
 * starts a watcher thread that polls for the window, applies the remembered state to it and then
 * waits for the process to end. Callers' threads and the watcher share the window and process
 * handles under one lock. When the browser ends by itself the watcher clears both and reports the
 * close, after which showing the window launches a new process.
 */
#include <windows.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "apps/desktop/shell/platform.hpp"
#include "engine/common/environment.hpp"
#include "engine/common/windows/unique_handle.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::shell {
namespace {

// One argument quoted so CommandLineToArgvW gives it back unchanged.
std::wstring quote_argument(const std::wstring& arg) {
  // An empty argument has to become "" or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: there each is doubled and one more escapes the
    // quote, so one backslash and a quote become three backslashes and a quote. Elsewhere they are
    // copied as they are.
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes end up before the closing quote, so they are doubled to keep it from
  // being escaped.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

struct FindContext {
  DWORD process;
  HWND found;
};

// The browser's top-level window: shown, unowned, with a caption, of the
// process we started.
BOOL CALLBACK find_window_of_process(HWND window, LPARAM context_pointer) {
  auto* context = reinterpret_cast<FindContext*>(context_pointer);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // TRUE goes on to the next window, FALSE ends the enumeration with the match in the context.
  if (process != context->process || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) return TRUE;
  if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) == 0) return TRUE;
  context->found = window;
  return FALSE;
}

// Window "main" on Windows: the browser's top-level window, found by the
// process we started. Until it appears (and after the browser has ended),
// the wanted state is remembered and applied when the window is found.
class WindowsBrowserWindow final : public WindowBackend {
 public:
  WindowsBrowserWindow(BrowserLaunch launch, std::function<void()> on_closed)
      : launch_(std::move(launch)), on_closed_(std::move(on_closed)), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  ~WindowsBrowserWindow() override { destroy(); }

  Status load() override {
    std::lock_guard lock(window_lock_);
    // A failed start is not tried again, and it is reported through on_unavailable rather than by
    // this result.
    if (!process_ && !destroyed_ && !launch_failed_) launch_browser();
    return {};
  }

  Status show() override {
    std::lock_guard lock(window_lock_);
    (void)wanted_.show();
    // process_ is empty again once the browser has ended, so this also reopens it after a close.
    if (!process_ && !destroyed_ && !launch_failed_) launch_browser();
    return apply(SW_SHOW);
  }

  Status hide() override {
    std::lock_guard lock(window_lock_);
    (void)wanted_.hide();
    return apply(SW_HIDE);
  }

  Status minimize() override {
    std::lock_guard lock(window_lock_);
    (void)wanted_.minimize();
    return apply(SW_MINIMIZE);
  }

  Status unminimize() override {
    std::lock_guard lock(window_lock_);
    (void)wanted_.unminimize();
    // SW_RESTORE would also take a maximised window back to its normal size, so a window that is
    // not minimised is left alone.
    if (window_ != nullptr && !IsIconic(window_)) return {};
    return apply(SW_RESTORE);
  }

  Status set_focus() override {
    std::lock_guard lock(window_lock_);
    if (window_ == nullptr) return wanted_.set_focus();
    if (!SetForegroundWindow(window_)) return Error{"the window could not take the focus"};
    return {};
  }

  Status toggle_maximize() override {
    std::lock_guard lock(window_lock_);
    (void)wanted_.toggle_maximize();
    if (window_ == nullptr) return {};
    return apply(IsZoomed(window_) ? SW_RESTORE : SW_MAXIMIZE);
  }

  Result<bool> is_visible() override {
    std::lock_guard lock(window_lock_);
    if (window_ == nullptr) return wanted_.visible();
    // The real window is asked once it is known, because the user can change it without going
    // through this class.
    return IsWindowVisible(window_) != FALSE;
  }

  Result<bool> is_minimized() override {
    std::lock_guard lock(window_lock_);
    if (window_ == nullptr) return wanted_.minimized();
    return IsIconic(window_) != FALSE;
  }

  Result<bool> is_maximized() override {
    std::lock_guard lock(window_lock_);
    if (window_ == nullptr) return wanted_.maximized();
    return IsZoomed(window_) != FALSE;
  }

  void closed_by_user() override {
    std::lock_guard lock(window_lock_);
    (void)wanted_.hide();
  }

  // Asks the browser to close, waits up to 5 seconds, ends it by force if needed, then stops the
  // watcher. A second call returns at once, so the destructor may follow an explicit call.
  void destroy() override {
    std::thread watcher;
    UniqueHandle process;
    {
      std::lock_guard lock(window_lock_);
      if (destroyed_) return;
      destroyed_ = true;
      if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
      // Our own handle: the watcher closes the shared one when the browser ends.
      HANDLE copy = nullptr;
      if (process_ && DuplicateHandle(GetCurrentProcess(), process_.get(), GetCurrentProcess(), &copy, 0, FALSE,
                                      DUPLICATE_SAME_ACCESS)) {
        process.reset(copy);
      }
      // The watcher is joined outside the lock, since it takes window_lock_ itself before it ends.
      watcher = std::move(watcher_);
    }
    // The browser gets a moment to save its profile before it is ended.
    if (process && WaitForSingleObject(process.get(), 5000) == WAIT_TIMEOUT) TerminateProcess(process.get(), 0);
    SetEvent(stop_.get());
    if (watcher.joinable()) watcher.join();
  }

 private:
  // Holds window_lock_.
  Status apply(int command) {
    // With no window yet there is nothing to do: the callers have already recorded the change in
    // wanted_, which adopt() reads.
    if (window_ == nullptr) return {};
    ShowWindow(window_, command);
    return {};
  }

  // Holds window_lock_. Applies the remembered state to a window just found.
  void adopt(HWND window) {
    window_ = window;
    // Hidden wins over minimised. A window that should be shown needs no call, as the search finds
    // only visible ones.
    if (!wanted_.visible()) {
      ShowWindow(window_, SW_HIDE);
    } else if (wanted_.minimized()) {
      ShowWindow(window_, SW_MINIMIZE);
    }
  }

  // Holds window_lock_.
  void launch_browser() {
    if (!launch_.program) return;
    // CreateProcessW may write into the command line, so it is passed as a mutable string. With no
    // separate program name, the first quoted argument names the program.
    std::wstring command = quote_argument(to_wide(*launch_.program));
    for (const std::string& arg : launch_.args) command += L" " + quote_argument(to_wide(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      launch_failed_ = true;
      if (launch_.on_unavailable) launch_.on_unavailable(*launch_.program + ": " + os_error_text(GetLastError()));
      return;
    }
    CloseHandle(info.hThread);
    // The previous watcher emptied process_ in its last locked section, so it no longer needs the
    // lock held here. The join can still wait for its on_closed_ call to return.
    if (watcher_.joinable()) watcher_.join();
    process_.reset(info.hProcess);
    process_id_ = info.dwProcessId;
    window_ = nullptr;
    // The thread borrows the raw handle. process_ owns it and is reset by the watcher only after
    // its wait is over.
    watcher_ = std::thread([this, process = info.hProcess, id = info.dwProcessId] { watch(process, id); });
  }

  // Looks for the window until it appears, then waits for the browser to end.
  void watch(HANDLE process, DWORD id) {
    const HANDLE handles[] = {process, stop_.get()};
    while (true) {
      // The 50 ms timeout sets the pace of the window search. If both handles are signalled, the
      // lower index wins and the browser's end is handled before the stop.
      const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, 50);
      if (woke == WAIT_OBJECT_0 + 1) return;
      if (woke == WAIT_OBJECT_0) break;
      std::lock_guard lock(window_lock_);
      if (window_ == nullptr) {
        FindContext context{id, nullptr};
        EnumWindows(find_window_of_process, reinterpret_cast<LPARAM>(&context));
        if (context.found != nullptr) adopt(context.found);
      }
    }
    bool by_user = false;
    {
      std::lock_guard lock(window_lock_);
      window_ = nullptr;
      process_.reset();
      // An end that destroy() did not begin counts as a close by the user.
      by_user = !destroyed_;
    }
    // Called on the watcher thread without the lock, after the old process is cleared.
    if (by_user && on_closed_) on_closed_();
  }

  BrowserLaunch launch_;
  std::function<void()> on_closed_;
  UniqueHandle stop_;
  std::mutex window_lock_;  // guards every field below
  TrackedWindowState wanted_;
  UniqueHandle process_;
  DWORD process_id_ = 0;
  HWND window_ = nullptr;
  bool destroyed_ = false;
  bool launch_failed_ = false;
  std::thread watcher_;
};

}  // namespace

std::unique_ptr<WindowBackend> make_window_backend(const WindowConfig&, BrowserLaunch launch,
                                                   std::function<void()> on_closed_by_user) {
  return std::make_unique<WindowsBrowserWindow>(std::move(launch), std::move(on_closed_by_user));
}

std::optional<std::string> default_browser_program() {
  // The first folder that holds the program wins; an unset variable is skipped.
  for (const char* variable : {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"}) {
    const std::optional<std::string> root = environment_variable(variable);
    if (!root) continue;
    const std::string candidate = *root + "\\Microsoft\\Edge\\Application\\msedge.exe";
    if (GetFileAttributesW(to_wide(candidate).c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> browser_display_problem() { return std::nullopt; }

}  // namespace tarvex::shell
