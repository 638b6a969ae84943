#pragma once
// What the window shows of the connection, told whole by ConnectionControl whenever any of it
// changes: the window draws its caption, status line and status field from this value alone.

#include "serial/comsettings.h"

#include <optional>

namespace kx4 {

enum class LinkStatus { Receiving, Connected, NotConnected };

struct ConnectionState {
    bool open = false;
    bool waiting = false;                  // for the device to reconnect, a second apart
    std::optional<int> waitFailure;        // while waiting: the error of an attempt that failed
                                           // otherwise than the one before it
    std::optional<TComPortSettings> port;  // the port open or waited for, as it is set up
    std::optional<LinkStatus> shownAtOnce; // the status line's text now, not at the next tick

    bool operator==(const ConnectionState &) const = default;
};

} // namespace kx4
