#pragma once
// A reader on the device gps-sim offers, as the receiver or `cat` opens it.

#include <chrono>
#include <functional>
#include <string>

namespace kx4::test {

// The device's reader: opens the slave side and puts it in raw mode, as the receiver does,
// or leaves its settings as it finds them, as `cat` would.
class DeviceReader final {
public:
    enum class Mode { SetRaw, KeepSettings };
    explicit DeviceReader(const std::string &path, Mode mode = Mode::SetRaw);
    ~DeviceReader();
    DeviceReader(const DeviceReader &) = delete;
    DeviceReader &operator=(const DeviceReader &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Bytes queued for this reader that it has not read yet.
    int unread() const;
    // Reads until the device hangs up (the simulator closed it) or the timeout passes.
    std::string readToEnd(std::chrono::milliseconds timeout);
    // Reads until `done` holds for what was read, the device hangs up or the timeout passes.
    std::string readUntil(const std::function<bool(const std::string &)> &done, std::chrono::milliseconds timeout);
    void close();

private:
    int m_fd = -1;
};

} // namespace kx4::test
