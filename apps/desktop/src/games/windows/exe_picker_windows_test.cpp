#include <windows.h>

#include <dlgs.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/shell/runtime.hpp"
#include "apps/desktop/src/games/exe_picker.hpp"
#include "apps/desktop/src/games/game_command_texts.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::app::games {
namespace {

// The picker's dialog once it is on screen, or nothing after 30 seconds.
HWND wait_for_dialog() {
  const std::wstring title = to_wide(game_command_texts::picker_title);
  for (int i = 0; i < 600; ++i) {
    if (HWND dialog = FindWindowW(nullptr, title.c_str())) return dialog;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

std::vector<std::string> filter_labels(HWND dialog) {
  std::vector<std::string> labels;
  HWND types = GetDlgItem(dialog, cmb1);
  if (types == nullptr) return labels;
  const LRESULT count = SendMessageW(types, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring label(static_cast<std::size_t>(SendMessageW(types, CB_GETLBTEXTLEN, i, 0)), L'\0');
    SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(label.data()));
    labels.push_back(to_utf8(label));
  }
  return labels;
}

// The page's road: a runtime task whose thread is in the multithreaded
// apartment hands the pick to the pool for blocking work; cancelling the
// dialog answers nothing and leaves no thread behind, so the runtime stops.
TEST(WindowsExePicker, ShowsTheDialogFromABlockingJobAndCancellingItAnswersNothing) {
  shell::Runtime runtime(1, 1);
  std::promise<std::future<std::optional<std::string>>> handed;
  runtime.spawn([&] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    handed.set_value(runtime.spawn_blocking([] { return pick_game_exe(); }));
    if (SUCCEEDED(com)) CoUninitialize();
  });
  std::future<std::optional<std::string>> picked = handed.get_future().get();

  HWND dialog = wait_for_dialog();
  ASSERT_NE(dialog, nullptr) << "no dialog titled as the picker";
  EXPECT_NE(GetWindowThreadProcessId(dialog, nullptr), GetCurrentThreadId());
  EXPECT_EQ(filter_labels(dialog),
            (std::vector<std::string>{game_command_texts::picker_exe_label, game_command_texts::picker_all_label}));

  cancel_game_exe_picks();
  ASSERT_EQ(picked.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(picked.get(), std::nullopt);
  EXPECT_EQ(FindWindowW(nullptr, to_wide(game_command_texts::picker_title).c_str()), nullptr);

  // The worker and the blocking thread are free: new work runs on both.
  EXPECT_EQ(runtime.spawn_blocking([] { return 7; }).get(), 7);
  std::promise<int> on_worker;
  runtime.spawn([&] { on_worker.set_value(8); });
  EXPECT_EQ(on_worker.get_future().get(), 8);
  runtime.stop();
}

}  // namespace
}  // namespace tarvex::app::games
