// Stands in for the browser in the window tests: one plain top-level window
// titled "Tarvex", shown as it was asked to be. Once the window is shown it
// writes its command line to the file named by TARVEX_STAND_IN_LOG, one
// argument a line, then the line "shown".
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void log_arguments() {
  wchar_t log[4096];
  if (GetEnvironmentVariableW(L"TARVEX_STAND_IN_LOG", log, 4096) == 0) return;
  FILE* file = _wfopen(log, L"w");
  if (file == nullptr) return;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; argv != nullptr && i < count; ++i) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text.data(), bytes, nullptr, nullptr);
    std::fprintf(file, "%s\n", text.c_str());
  }
  LocalFree(argv);
  std::fprintf(file, "shown\n");
  std::fclose(file);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = L"TarvexStandInBrowser";
  RegisterClassExW(&window_class);
  HWND window = CreateWindowExW(0, L"TarvexStandInBrowser", L"Tarvex", WS_OVERLAPPEDWINDOW, 100, 100, 480, 320, nullptr,
                                nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  log_arguments();
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
