#include "receiver/receiveinterpreter.h"

#include "platform/guard.h"
#include "receiver/receivestate.h"
#include "receiver/reportsave.h"
#include "receiver/textlines.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace {

constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kStar = '*';
constexpr unsigned char kCaret = '^';
constexpr unsigned char kTilde = '~';

// A run is not capped at 3, only kept from overflowing: a count past 3 never fires again.
void countMarker(std::int32_t &count)
{
    if (count != std::numeric_limits<std::int32_t>::max())
        ++count;
}

} // namespace

ReceiveInterpreter::ReceiveInterpreter(ReceiveState &state, TextLines &lines, ReportSave &reports,
                                       FailureHandler onFailure)
    : m_state(state), m_lines(lines), m_reports(reports), m_onFailure(std::move(onFailure))
{
}

template <typename Action>
void ReceiveInterpreter::Guarded(Action &&action)
{
    RunGuarded(std::forward<Action>(action), [this](const Exception &failure) {
        if (m_onFailure)
            m_onFailure(failure);
    });
}

void ReceiveInterpreter::Interpret(const char *data, std::size_t count)
{
    // The receive buffer holds one piece of the batch at a time, so a batch of any size is
    // walked without writing past it.
    while (count > 0) {
        const std::size_t piece = std::min(count, kReceiveBufferSize);
        std::memcpy(m_state.receiveBuffer, data, piece);
        for (std::size_t i = 0; i < piece; ++i)
            InterpretByte(static_cast<unsigned char>(m_state.receiveBuffer[i]));
        data += piece;
        count -= piece;
    }
}

void ReceiveInterpreter::InterpretByte(unsigned char byte)
{
    ReceiveState &s = m_state;
    switch (byte) {
    case kLineFeed:
        LineFeed();
        break;
    case kStar:
        countMarker(s.starCount);
        s.tildeCount = 0;
        s.caretCount = 0;
        break;
    case kCaret:
        countMarker(s.caretCount);
        s.starCount = 0;
        s.tildeCount = 0;
        if (s.caretCount == 3)
            SaveReport(ReportKind::Text);
        break;
    case kTilde:
        countMarker(s.tildeCount);
        s.starCount = 0;
        s.caretCount = 0;
        break;
    case 0: // dropped: neither stored nor a marker
        break;
    default:
        StoreByte(static_cast<char>(byte));
        break;
    }
}

void ReceiveInterpreter::LineFeed()
{
    ReceiveState &s = m_state;
    if (s.tildeCount == 3) {
        // The command is over even if the view fails to clear.
        s.ResetLineAndMarkers();
        Guarded([this] { m_lines.Clear(); });
    } else if (s.starCount == 3) {
        SaveReport(ReportKind::Csv); // resets the counts and the line length, failed or not
    } else {
        // The last gathered byte (normally the CR) is cut; with nothing gathered the line is
        // empty. The length is 0 before the view is asked, so a refused line leaves a clean
        // start for the next one.
        const std::int32_t length = s.lineLength;
        s.lineLength = 0;
        std::string_view line;
        if (length > 0) {
            s.lineBuffer[length - 1] = '\0';
            line = std::string_view(s.lineBuffer, static_cast<std::size_t>(length - 1));
        }
        Guarded([this, line] { m_lines.Add(line); });
    }
}

void ReceiveInterpreter::StoreByte(char byte)
{
    ReceiveState &s = m_state;
    if (s.lineLength >= static_cast<std::int32_t>(kLineBufferSize)) {
        // A full buffer goes to the view whole, as a line of its own; this byte starts the next.
        s.lineLength = 0;
        Guarded([this] { m_lines.Add(std::string_view(m_state.lineBuffer, kLineBufferSize)); });
    }
    s.lineBuffer[s.lineLength++] = byte;
}

void ReceiveInterpreter::SaveReport(ReportKind kind)
{
    Guarded([this, kind] { m_reports.Save(kind); });
}
