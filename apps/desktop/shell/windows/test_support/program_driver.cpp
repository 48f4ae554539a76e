// Drives the program under Wine for the end-to-end test on the Linux side:
//   program_driver launch NAME=VALUE... -- PROGRAM ARGS...
//     starts PROGRAM with those environment variables set (Wine sets APPDATA,
//     TEMP and the like from its own registry for a process started from
//     Linux, so they can only be handed over by a Windows parent), with this
//     process's standard handles, waits for it and exits with its exit code;
//   program_driver tray-menu INDEX
//     chooses item INDEX (from 0) of the program's tray menu, as the menu
//     does: a WM_COMMAND to the program's loop window.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "apps/desktop/shell/windows/main_loop_windows.hpp"
#include "engine/tweaks/host/windows/system_program.hpp"

namespace {

// The loop window of the program's main loop (instance name "tarvex").
constexpr const wchar_t* k_program_window_class = L"TarvexShell.tarvex";
// The program makes one tray icon, the first of the process.
constexpr UINT k_program_tray_icon = 1;

int launch(int argc, wchar_t** argv) {
  int i = 2;
  for (; i < argc && std::wcscmp(argv[i], L"--") != 0; ++i) {
    const wchar_t* equals = std::wcschr(argv[i], L'=');
    if (equals == nullptr || equals == argv[i]) {
      std::fwprintf(stderr, L"not NAME=VALUE: %ls\n", argv[i]);
      return 2;
    }
    const std::wstring name(argv[i], static_cast<std::size_t>(equals - argv[i]));
    if (!SetEnvironmentVariableW(name.c_str(), equals + 1)) return 2;
  }
  if (i + 1 >= argc) {
    std::fwprintf(stderr, L"no program after --\n");
    return 2;
  }
  std::wstring command_line;
  for (int j = i + 1; j < argc; ++j) {
    if (!command_line.empty()) command_line += L' ';
    command_line += tarvex::engine::quote_argument(argv[j]);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[i + 1], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fwprintf(stderr, L"cannot start %ls: error %lu\n", argv[i + 1], GetLastError());
    return 2;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

int tray_menu(const wchar_t* index_text) {
  const int index = _wtoi(index_text);
  HWND window = FindWindowW(k_program_window_class, nullptr);
  if (window == nullptr) {
    std::fwprintf(stderr, L"the program's window was not found\n");
    return 1;
  }
  const UINT command = tarvex::shell::tray_menu_command(k_program_tray_icon, static_cast<std::size_t>(index));
  return PostMessageW(window, WM_COMMAND, MAKEWPARAM(command, 0), 0) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wcscmp(argv[1], L"launch") == 0) return launch(argc, argv);
  if (argc == 3 && std::wcscmp(argv[1], L"tray-menu") == 0) return tray_menu(argv[2]);
  std::fwprintf(stderr, L"usage: program_driver launch NAME=VALUE... -- PROGRAM ARGS... | tray-menu INDEX\n");
  return 2;
}
