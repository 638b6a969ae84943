#include "bytewiseinterpreter.h"

#include "platform/guard.h"
#include "receiver/receivestate.h"
#include "receiver/reportsave.h"
#include "receiver/textlines.h"

#include <QScopeGuard>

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

bool isRunOf(const char *three, unsigned char marker)
{
    const char m = static_cast<char>(marker);
    return three[0] == m && three[1] == m && three[2] == m;
}

// A run is not capped at 3, only kept from overflowing: a count past 3 never fires again.
void countMarker(std::int32_t &count)
{
    if (count != std::numeric_limits<std::int32_t>::max())
        ++count;
}

// The line holds exactly one command's three markers, optionally followed by one CR.
bool isCommandLine(const ReceiveState &s, unsigned char marker)
{
    const bool length = s.lineLength == 3 || (s.lineLength == 4 && s.lineBuffer[3] == '\r');
    return length && !s.lineStartLost && isRunOf(s.lineBuffer, marker);
}

} // namespace

BytewiseInterpreter::BytewiseInterpreter(ReceiveState &state, TextLines &lines, ReportSave &reports,
                                        FailureHandler onFailure)
    : m_state(state), m_lines(lines), m_reports(reports), m_onFailure(std::move(onFailure))
{
}

template <typename Action>
void BytewiseInterpreter::Guarded(Action &&action)
{
    RunGuarded(std::forward<Action>(action), [this](const Exception &failure) {
        if (m_onFailure)
            m_onFailure(failure);
    });
}

void BytewiseInterpreter::SetMode(CommandMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_state.tildeCount = 0;
    m_state.starCount = 0;
    m_state.caretCount = 0;
}

void BytewiseInterpreter::Interpret(const char *data, std::size_t count)
{
    // The receive buffer holds one piece of the batch at a time, so a batch of any size is
    // walked without writing past it.
    while (count > 0) {
        const std::size_t piece = std::min(count, kReceiveBufferSize);
        std::memcpy(m_state.receiveBuffer, data, piece);
        InterpretPiece(reinterpret_cast<const unsigned char *>(m_state.receiveBuffer), piece);
        data += piece;
        count -= piece;
    }
}

// One loop per mode keeps the mode test out of the per-byte path.
void BytewiseInterpreter::InterpretPiece(const unsigned char *bytes, std::size_t count)
{
    switch (m_mode) {
    case CommandMode::Runs:
        for (std::size_t i = 0; i < count; ++i)
            RunsByte(bytes[i]);
        break;
    case CommandMode::Lines:
        for (std::size_t i = 0; i < count; ++i)
            LinesByte(bytes[i]);
        break;
    case CommandMode::Off:
        for (std::size_t i = 0; i < count; ++i)
            OffByte(bytes[i]);
        break;
    }
}

void BytewiseInterpreter::RunsByte(unsigned char byte)
{
    ReceiveState &s = m_state;
    switch (byte) {
    case kLineFeed:
        RunsLineFeed();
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
            SaveCommand(ReportKind::Text);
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

// Tail calls only: the per-byte path of the lines mode needs no stack frame of its own.
void BytewiseInterpreter::LinesByte(unsigned char byte)
{
    if (byte == kLineFeed)
        LinesLineFeed();
    else if (byte == kCaret)
        LinesCaret();
    else if (byte != 0)
        StoreByte(static_cast<char>(byte));
}

void BytewiseInterpreter::LinesCaret()
{
    ReceiveState &s = m_state;
    StoreByte('^');
    if (s.lineLength == 3 && !s.lineStartLost && isRunOf(s.lineBuffer, kCaret)) {
        SaveCommand(ReportKind::Text);
        s.lineStartLost = 1; // the rest of this line is no longer at its start
    }
}

void BytewiseInterpreter::OffByte(unsigned char byte)
{
    if (byte == kLineFeed)
        NormalLine(LineEnd::CrOnly);
    else if (byte != 0)
        StoreByte(static_cast<char>(byte));
}

void BytewiseInterpreter::RunsLineFeed()
{
    if (m_state.tildeCount == 3)
        ClearCommand();
    else if (m_state.starCount == 3)
        SaveCommand(ReportKind::Csv);
    else
        NormalLine(LineEnd::AnyByte);
}

void BytewiseInterpreter::LinesLineFeed()
{
    if (isCommandLine(m_state, kTilde))
        ClearCommand();
    else if (isCommandLine(m_state, kStar))
        SaveCommand(ReportKind::Csv);
    else
        NormalLine(LineEnd::CrOnly);
}

void BytewiseInterpreter::ClearCommand()
{
    // The command is over even if the view fails to clear.
    m_state.ResetLineAndMarkers();
    Guarded([this] { m_lines.Clear(); });
}

void BytewiseInterpreter::NormalLine(LineEnd end)
{
    // The last gathered byte (normally the CR) is cut; with nothing gathered the line is
    // empty. The length is 0 before the view is asked, so a refused line leaves a clean start
    // for the next one. The counts keep their values.
    ReceiveState &s = m_state;
    std::int32_t length = s.lineLength;
    s.lineLength = 0;
    s.lineStartLost = 0;
    if (length > 0 && (end == LineEnd::AnyByte || s.lineBuffer[length - 1] == '\r'))
        s.lineBuffer[--length] = '\0';
    const std::string_view line(s.lineBuffer, static_cast<std::size_t>(length));
    Guarded([this, line] { m_lines.Add(line); });
}

void BytewiseInterpreter::StoreByte(char byte)
{
    ReceiveState &s = m_state;
    if (s.lineLength >= static_cast<std::int32_t>(kLineBufferSize)) {
        // A full buffer goes to the view whole, as a line of its own; this byte starts the next.
        s.lineLength = 0;
        s.lineStartLost = 1;
        Guarded([this] { m_lines.Add(std::string_view(m_state.lineBuffer, kLineBufferSize)); });
    }
    s.lineBuffer[s.lineLength++] = byte;
}

void BytewiseInterpreter::SaveCommand(ReportKind kind)
{
    Guarded([this, kind] { SaveReport(kind); });
}

QString BytewiseInterpreter::SaveReport(ReportKind kind)
{
    // The command is over however the save ends: the next line starts clean instead of every
    // line feed retrying a save with a count stuck at 3.
    const auto over = qScopeGuard([this] { m_state.ResetLineAndMarkers(); });
    const QString name = m_reports.WriteAndOpen(kind);
    if (kind == ReportKind::Text)
        m_state.ResetLineAndMarkers();
    m_reports.Confirm(name);
    return name;
}
