#include <windows.h>

#include <atomic>
#include <string>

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

}  // namespace
}  // namespace tarvex::shell
