#pragma once
// A symbolic link to the device, for a fixed path to give the receiver. It replaces a stale
// link (one whose target is gone, e.g. left by a killed run) and refuses anything else.

#include <string>

namespace gpssim {

class DeviceLink {
public:
    DeviceLink(std::string linkPath, std::string target); // throws SimError
    ~DeviceLink();
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

private:
    std::string m_path;
    std::string m_target;
};

} // namespace gpssim
