#pragma once
// Captured device output played back byte for byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace gpssim {

// Where the device output of a capture starts: after the leading block of lines that begin
// with '#' (the collector's header). Later '#' lines and every other byte belong to the
// output; a file of nothing but '#' lines has none.
std::size_t deviceOutputStart(std::string_view capture);

// The whole file; throws SimError naming the file when it cannot be read.
std::string readCapture(const std::string &path);

// The next line of `data` from `pos`: up to and including its line feed, or to the end.
std::string_view lineAt(std::string_view data, std::size_t pos);

} // namespace gpssim
