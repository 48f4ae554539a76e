#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tarvex::shell {

// One file of the page, stored as one Brotli stream and served as it is
// with "Content-Encoding: br"; the browser decompresses it.
struct Asset {
  std::string_view path;  // absolute, e.g. "/index.html"
  std::string_view mime;  // e.g. "text/html"
  std::span<const unsigned char> brotli;
  std::size_t size;  // bytes after decompression
};

// The table a build step generates from a page folder; fixed for the life
// of the program.
using AssetTable = std::span<const Asset>;

// The asset stored under exactly this path, or null.
const Asset* find_asset(AssetTable table, std::string_view path);

// The asset that answers a request path: a trailing "/" is removed, an empty
// path means "index.html", then the path itself, the path with ".html", the
// path with "/index.html", and last the entry document. Null only when the
// table has no "/index.html" either. The query and fragment are ignored.
const Asset* resolve_asset(AssetTable table, std::string_view target);

}  // namespace tarvex::shell
