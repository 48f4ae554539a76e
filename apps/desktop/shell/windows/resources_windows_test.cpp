/*
 * Checks the resources built into the running test program: the icon sizes, the manifest's
 * presence and the version block. Icons are read from the loaded module, while version data is
 * copied from the program's file into a buffer that the queried pointers point into.
 */
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarvex::shell {
namespace {

// The test program links the program's resources, so their content can be
// read back here as Windows reads it.
TEST(ProgramResources, CarryTheIconGroupTheVersionBlockAndTheManifest) {
  HMODULE self = GetModuleHandleW(nullptr);
  EXPECT_NE(FindResourceW(self, MAKEINTRESOURCEW(32512), RT_GROUP_ICON), nullptr);
  EXPECT_NE(FindResourceW(self, MAKEINTRESOURCEW(1), RT_MANIFEST), nullptr);
  HRSRC icons = FindResourceW(self, MAKEINTRESOURCEW(32512), RT_GROUP_ICON);
  ASSERT_NE(icons, nullptr);
  const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(self, icons)));
  ASSERT_NE(group, nullptr);
  // The group's directory: reserved, type, count, then 14-byte entries.
  const WORD count = *reinterpret_cast<const WORD*>(group + 4);
  ASSERT_EQ(count, 6);
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    // The header takes 6 bytes, so entry 0 starts at offset 6 and entry 1 at 20.
    const BYTE* entry = group + 6 + 14 * i;
    // Width is a single byte, which cannot hold 256; 0 stands for it.
    sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
    EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));

  wchar_t path[MAX_PATH * 4];
  ASSERT_NE(GetModuleFileNameW(nullptr, path, MAX_PATH * 4), 0u);
  const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first: (1, 0) is major 0, minor 1, and (0, 12) below is build 12,
  // revision 0, together 0.1.12.0.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 0));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 12));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(1, 0));
  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  EXPECT_EQ(translation->language, 0x0000);
  EXPECT_EQ(translation->code_page, 0x04b0);
  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"CompanyName", L"tarvex"},   {L"FileDescription", L"Tarvex"}, {L"FileVersion", L"0.1.12"},
      {L"ProductName", L"Tarvex"},   {L"ProductVersion", L"0.1.12"},
  };
  for (const auto& [name, expected] : strings) {
    wchar_t* value = nullptr;
    // The table's name joins the language and code page checked above as hex digits: 0000 and
    // 04b0.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\000004b0\\") + name;
    ASSERT_TRUE(VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
    EXPECT_EQ(std::wstring(value), expected);
  }
}

}  // namespace
}  // namespace tarvex::shell
