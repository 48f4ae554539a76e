#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>

namespace tarvex::testing {

// What a read costs, counted by the global allocator of the read-cost
// executable (counting_allocator.cpp), which no other test runs under: the
// bytes `read` allocates, whatever it releases. A read that allocates past
// `limit`, or that has used more than `processor_seconds` of processor time
// when it next allocates, ends the process at once, naming `what`, rather
// than running on for minutes.
std::size_t bytes_allocated_by(const std::function<void()>& read, std::size_t limit, const std::string& what,
                               double processor_seconds = std::numeric_limits<double>::infinity());

}  // namespace tarvex::testing
