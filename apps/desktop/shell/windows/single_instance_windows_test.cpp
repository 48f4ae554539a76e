#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/shell/single_instance.hpp"
#include "apps/desktop/shell/windows/main_loop_windows.hpp"
#include "apps/desktop/shell/windows/single_instance_message.hpp"

namespace tarvex::shell {
namespace {

// The guard's own hook answers a later start's message, sent as a second
// start sends it, to the loop window of this process.
TEST(SingleInstanceWindows, TakesAStartMessageAtItsCapDropsALargerOneAndTakesNoneOnceEnding) {
  const std::unique_ptr<MainLoop> loop = make_main_loop("TarvexSingleInstanceTest");
  auto& windows_loop = static_cast<WindowsMainLoop&>(*loop);
  std::atomic<int> forwarded{0};
  const std::unique_ptr<SingleInstanceGuard> guard = acquire_single_instance(
      "single-instance-test", *loop, [&](std::vector<std::string>, std::string) { ++forwarded; });
  const auto send = [&](DWORD size) {
    // A document followed by white space up to the size.
    std::string text = R"({"args":["tarvex.exe"],"cwd":"C:\\"})";
    text.resize(size, ' ');
    COPYDATASTRUCT data{k_start_message_tag, size, text.data()};
    return SendMessageW(windows_loop.window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  };
  const struct {
    DWORD size;
    bool ending;
    LRESULT answer;
  } cases[] = {
      {k_start_message_limit, false, k_start_taken},
      {k_start_message_limit + 1, false, FALSE},
      {64, true, k_start_ending},
  };
  for (const auto& c : cases) {
    if (c.ending) guard->begin_quit();
    EXPECT_EQ(send(c.size), c.answer) << c.size;
  }
  // A taken start runs on the main loop, which this test never runs.
  EXPECT_EQ(forwarded.load(), 0);
}

// A taken start gets the holder's reply (its page's address when it has no
// window to show) at its own loop window, named in the message's wParam,
// before the answer; a holder without a reply sends none.
TEST(SingleInstanceWindows, ATakenStartGetsTheHoldersReplyAtItsLoopWindow) {
  const std::unique_ptr<MainLoop> holder_loop = make_main_loop("TarvexSingleInstanceReplyTest");
  const std::unique_ptr<MainLoop> later_loop = make_main_loop("TarvexSingleInstanceLaterTest");
  auto& holder = static_cast<WindowsMainLoop&>(*holder_loop);
  auto& later = static_cast<WindowsMainLoop&>(*later_loop);
  std::string reply;
  const std::unique_ptr<SingleInstanceGuard> guard = acquire_single_instance(
      "single-instance-reply-test", *holder_loop, [](std::vector<std::string>, std::string) {}, [&] { return reply; });
  std::vector<std::string> received;
  const int hook = later.add_hook([&](UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (message != WM_COPYDATA || data == nullptr || data->dwData != k_start_reply_tag) return false;
    EXPECT_EQ(reinterpret_cast<HWND>(wparam), holder.window());
    received.push_back(start_message_text(*data).value_or("<unreadable>"));
    result = TRUE;
    return true;
  });
  std::string text = R"({"args":["tarvex.exe"],"cwd":"C:\\"})";
  COPYDATASTRUCT data{k_start_message_tag, static_cast<DWORD>(text.size()), text.data()};
  for (const std::string address : {"http://127.0.0.1:9/#token=ab", ""}) {
    reply = address;
    EXPECT_EQ(SendMessageW(holder.window(), WM_COPYDATA, reinterpret_cast<WPARAM>(later.window()),
                           reinterpret_cast<LPARAM>(&data)),
              k_start_taken);
  }
  later.remove_hook(hook);
  EXPECT_EQ(received, std::vector<std::string>{"http://127.0.0.1:9/#token=ab"});
}

}  // namespace
}  // namespace tarvex::shell
