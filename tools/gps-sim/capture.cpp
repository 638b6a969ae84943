#include "capture.h"

#include "simerror.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gpssim {

std::size_t deviceOutputStart(std::string_view capture)
{
    std::size_t pos = 0;
    while (pos < capture.size() && capture[pos] == '#') {
        const std::size_t lf = capture.find('\n', pos);
        if (lf == std::string_view::npos)
            return capture.size();
        pos = lf + 1;
    }
    return pos;
}

std::string readCapture(const std::string &path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw SimError("cannot read " + path + ": Is a directory");
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw systemError("cannot open " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        throw systemError("cannot read " + path);
    return std::move(bytes).str();
}

std::string_view lineAt(std::string_view data, std::size_t pos)
{
    const std::size_t lf = data.find('\n', pos);
    return data.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos + 1);
}

} // namespace gpssim
