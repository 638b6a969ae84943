#pragma once
// The receive state: what the interpreter carries from one batch of received bytes to the next.
// The interpreter owns it, zeroed at start; only the UI thread touches it.

#include <cstddef>
#include <cstdint>

namespace kx4 {

inline constexpr std::size_t kLineBufferSize = 204;

struct ReceiveState {
    char lineBuffer[kLineBufferSize] = {};       // the current line, from index 0
    std::int32_t lineLength = 0;                 // bytes gathered; where the next one goes
    std::int32_t tildeCount = 0;                 // length of the current run of '~'
    std::int32_t starCount = 0;                  // length of the current run of '*'
    std::int32_t caretCount = 0;                 // length of the current run of '^'
    // Set when the current line's first bytes have left the buffer (sent on as a full line, or
    // dropped by a text save); a line command is then no longer at the start of its line.
    std::uint8_t lineStartLost = 0;

    // Drops any partial marker run.
    void ResetMarkers()
    {
        tildeCount = 0;
        starCount = 0;
        caretCount = 0;
    }

    // Drops the partial line and any partial marker run.
    void ResetLineAndMarkers()
    {
        ResetMarkers();
        lineLength = 0;
        lineStartLost = 0;
    }
};

} // namespace kx4
