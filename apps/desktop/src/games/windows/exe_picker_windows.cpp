/*
 * Shows the Windows open-file dialog and answers the chosen path as UTF-8, or nothing.
 * pick_game_exe runs each dialog on a thread of its own and waits for it; that thread is listed in
 * open_dialog_threads from before the dialog opens until after it closes. cancel_game_exe_picks
 * must run on another thread: it copies the list and posts Cancel to those threads' windows until
 * the list is empty or ten seconds have passed.
 */
#include <windows.h>

#include <commdlg.h>
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "apps/desktop/src/games/exe_picker.hpp"
#include "apps/desktop/src/games/game_command_texts.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::app::games {
namespace {

namespace texts = game_command_texts;

// Counted in wchar_t with the closing NUL included; a path that does not fit makes the call fail,
// which reads as no choice.
constexpr DWORD k_file_buffer_units = 1024;
constexpr DWORD k_picker_flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
// 0x80000 + 0x1000 + 0x800 + 0x8, in the order of the flags above.
static_assert(k_picker_flags == 0x81808);
#if defined(_WIN64)
static_assert(sizeof(OPENFILENAMEW) == 152);
#endif

// The threads that have a dialog open or about to open, for cancelling.
std::mutex open_dialogs_lock;  // guards open_dialog_threads
std::set<DWORD> open_dialog_threads;

class OpenDialogThread {
 public:
  OpenDialogThread() : id_(GetCurrentThreadId()) {
    std::lock_guard lock(open_dialogs_lock);
    open_dialog_threads.insert(id_);
  }
  ~OpenDialogThread() {
    std::lock_guard lock(open_dialogs_lock);
    open_dialog_threads.erase(id_);
  }
  OpenDialogThread(const OpenDialogThread&) = delete;
  OpenDialogThread& operator=(const OpenDialogThread&) = delete;

 private:
  DWORD id_;
};

class ApartmentScope {
 public:
  ApartmentScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ApartmentScope() {
    // Only a successful initialization is balanced, and S_FALSE, for a thread already initialized,
    // counts as one.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ApartmentScope(const ApartmentScope&) = delete;
  ApartmentScope& operator=(const ApartmentScope&) = delete;

 private:
  HRESULT result_;
};

// Label, pattern, label, pattern, each ending in NUL, and one more NUL.
std::wstring picker_filter() {
  std::wstring filter;
  for (const char* part : {texts::picker_exe_label, texts::picker_exe_pattern, texts::picker_all_label,
                           texts::picker_all_pattern}) {
    filter += to_wide(part);
    filter.push_back(L'\0');
  }
  filter.push_back(L'\0');
  return filter;
}

// The dialog itself, on the calling thread, which must be free for its
// message loop and its shell objects.
std::optional<std::string> run_open_dialog() {
  // Declared first and so destroyed last: the thread stays listed until its apartment is closed.
  const OpenDialogThread registered;
  const ApartmentScope apartment;
  // The record below stores bare pointers, so filter, title and file must live until the dialog
  // returns.
  const std::wstring filter = picker_filter();
  const std::wstring title = to_wide(texts::picker_title);
  std::vector<wchar_t> file(k_file_buffer_units, L'\0');

  OPENFILENAMEW record{};
  record.lStructSize = sizeof(OPENFILENAMEW);
  record.lpstrFilter = filter.c_str();
  record.lpstrFile = file.data();
  record.nMaxFile = k_file_buffer_units;
  record.lpstrTitle = title.c_str();
  record.Flags = k_picker_flags;
  // Cancel and failure both return zero here and give the same empty answer.
  if (!GetOpenFileNameW(&record)) return std::nullopt;

  const std::size_t length = wcsnlen(file.data(), file.size());
  std::string chosen = to_utf8(std::wstring_view(file.data(), length));
  if (chosen.empty()) return std::nullopt;
  return chosen;
}

BOOL CALLBACK cancel_window(HWND window, LPARAM) {
  // Posted rather than sent, so the cancelling thread does not wait for the dialog's thread to
  // handle it.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return TRUE;
}

}  // namespace

std::optional<std::string> pick_game_exe() {
  std::optional<std::string> chosen;
  try {
    // A fresh thread has no apartment yet, so the caller's COM mode does not matter. The join
    // keeps chosen alive while the thread writes to it.
    std::thread dialog([&chosen] { chosen = run_open_dialog(); });
    dialog.join();
  } catch (const std::system_error&) {
    // std::thread throws this when no thread can be started; the pick then answers nothing.
    return std::nullopt;
  }
  return chosen;
}

void cancel_game_exe_picks() {
  // A dialog may still be on its way up: keep asking until its thread is done.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::set<DWORD> threads;
    {
      std::lock_guard lock(open_dialogs_lock);
      // Copied so that the lock is free while posting and sleeping; a dialog's thread needs it to
      // take itself off the list.
      threads = open_dialog_threads;
    }
    if (threads.empty()) return;
    for (const DWORD thread : threads) EnumThreadWindows(thread, cancel_window, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace tarvex::app::games
