// Linux only: the system's Brotli decoder stands in for the browser's.
#include <brotli/decode.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "apps/desktop/shell/assets.hpp"
#include "engine/test_support/temp_dir.hpp"

namespace tarvex::shell {

// Sits outside the unnamed namespace so that it can link to a definition in another source file.
AssetTable test_site_assets();

namespace {

// The output buffer has exactly asset.size bytes: a stream that expands to more fails and yields
// the marker text, a shorter one is cut to its real length.
std::string decompress(const Asset& asset) {
  std::string out(asset.size, '\0');
  std::size_t size = out.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      asset.brotli.size(), asset.brotli.data(), &size, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return "<not a brotli stream>";
  out.resize(size);
  return out;
}

TEST(EmbeddedAssets, HoldEveryFileOfTheFolderWithItsBytesAndType) {
  // An extension absent here makes at() throw, which fails the test, so a new file type needs an
  // entry.
  const std::map<std::string, std::string> mime_by_extension = {
      {".html", "text/html"},       {".js", "text/javascript"},      {".css", "text/css"},
      {".woff2", "application/font-woff"}, {".woff", "application/font-woff"}, {".png", "image/png"},
  };
  const std::filesystem::path folder = TARVEX_SHELL_TEST_SITE;
  const AssetTable table = test_site_assets();
  std::set<std::string> on_disk;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    // Table paths are rooted at the folder: its file js/app.js is looked up as /js/app.js.
    const std::string path = "/" + entry.path().lexically_relative(folder).generic_string();
    on_disk.insert(path);
    const Asset* asset = find_asset(table, path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_EQ(decompress(*asset), tarvex::testing::read_file(entry.path())) << path;
    EXPECT_EQ(asset->size, entry.file_size()) << path;
    EXPECT_EQ(asset->mime, mime_by_extension.at(entry.path().extension().string())) << path;
  }
  std::set<std::string> in_table;
  for (const Asset& asset : table) in_table.insert(std::string(asset.path));
  // The loop above finds files missing from the table; this also finds table entries with no file.
  EXPECT_EQ(in_table, on_disk);
  // Keeps an empty folder with an empty table from passing.
  EXPECT_GE(on_disk.size(), 6u);
}

}  // namespace
}  // namespace tarvex::shell
