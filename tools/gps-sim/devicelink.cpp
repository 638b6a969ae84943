#include "devicelink.h"

#include "simerror.h"

#include <filesystem>
#include <system_error>

namespace gpssim {

namespace fs = std::filesystem;

DeviceLink::DeviceLink(std::string linkPath, std::string target)
    : m_path(std::move(linkPath)), m_target(std::move(target))
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(m_path, ec);
    if (fs::exists(status)) {
        if (!fs::is_symlink(status) || fs::exists(fs::status(m_path, ec)))
            throw SimError("cannot make the link " + m_path + ": the path is taken");
        fs::remove(m_path, ec);
    }
    fs::create_symlink(m_target, m_path, ec);
    if (ec)
        throw SimError("cannot make the link " + m_path + ": " + ec.message());
}

// Only a link that still leads to this run's device is removed: another run may own it now.
DeviceLink::~DeviceLink()
{
    std::error_code ec;
    if (fs::read_symlink(m_path, ec) == fs::path(m_target) && !ec)
        fs::remove(m_path, ec);
}

} // namespace gpssim
