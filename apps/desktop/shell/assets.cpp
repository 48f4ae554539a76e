/*
 * Reduces a request target to a bare path, then tries that path with three suffixes through an
 * exact, linear table search before falling back to the entry document.
 */
#include "apps/desktop/shell/assets.hpp"

#include <string>

namespace tarvex::shell {

const Asset* find_asset(AssetTable table, std::string_view path) {
  for (const Asset& asset : table) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

const Asset* resolve_asset(AssetTable table, std::string_view target) {
  std::string_view path = target.substr(0, target.find_first_of("?#"));
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) path = "index.html";
  std::string candidate;
  for (const std::string_view suffix : {std::string_view(), std::string_view(".html"), std::string_view("/index.html")}) {
    // Table paths are absolute, so the stripped slash returns: "/docs/" becomes "docs" and matches
    // as "/docs/index.html" on the third try.
    candidate.assign(1, '/');
    candidate.append(path).append(suffix);
    if (const Asset* asset = find_asset(table, candidate)) return asset;
  }
  return find_asset(table, "/index.html");
}

}  // namespace tarvex::shell
