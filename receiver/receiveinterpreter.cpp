#include "receiver/receiveinterpreter.h"

#include "platform/exceptionsink.h"
#include "platform/guard.h"
#include "receiver/reportsave.h"
#include "receiver/textlines.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace kx4 {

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

// The bytes a mode does more with than store (line feed, zero byte, its command markers); every
// other byte only goes into the line buffer, so runs of them are copied in one go.
using SpecialBytes = std::array<bool, 256>;

constexpr SpecialBytes specialBytes(std::string_view bytes)
{
    SpecialBytes special{};
    for (char byte : bytes)
        special[static_cast<unsigned char>(byte)] = true;
    return special;
}

constexpr SpecialBytes kRunsSpecial = specialBytes(std::string_view("\n\0*^~", 5));
constexpr SpecialBytes kLinesSpecial = specialBytes(std::string_view("\n\0^", 3));
constexpr SpecialBytes kOffSpecial = specialBytes(std::string_view("\n\0", 2));
constexpr SpecialBytes kEverySpecial = [] {
    SpecialBytes special{};
    special.fill(true);
    return special;
}();

// The number of ordinary bytes at the start of `bytes`, at most `limit`.
std::size_t ordinaryRun(const unsigned char *bytes, std::size_t limit, const SpecialBytes &special)
{
    std::size_t n = 0;
    while (n < limit && !special[bytes[n]])
        ++n;
    return n;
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

ReceiveInterpreter::ReceiveInterpreter(TextLines &lines, ReportSave &reports, ExceptionSink &failures)
    : m_lines(lines), m_reports(reports), m_failures(failures)
{
}

template <typename Action>
void ReceiveInterpreter::Guarded(Action &&action)
{
    RunGuarded(std::forward<Action>(action), [this](const Exception &failure) { m_failures.Log(failure); });
}

void ReceiveInterpreter::SetMode(CommandMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_state.ResetMarkers();
}

void ReceiveInterpreter::Interpret(const Batch &batch)
{
    m_arrivalMs = batch.readAtMs;
    const auto noArrival = qScopeGuard([this] { m_arrivalMs = kNoArrival; });
    Interpret(batch.bytes.data(), batch.bytes.size());
}

// One walk per mode keeps the mode test out of the per-byte path.
void ReceiveInterpreter::Interpret(const char *data, std::size_t count)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    const auto special = [this](const SpecialBytes &ofMode) -> const SpecialBytes & {
        return m_bytewise ? kEverySpecial : ofMode;
    };
    switch (m_mode) {
    case CommandMode::Runs:
        Walk<&ReceiveInterpreter::RunsByte>(bytes, count, special(kRunsSpecial));
        break;
    case CommandMode::Lines:
        Walk<&ReceiveInterpreter::LinesByte>(bytes, count, special(kLinesSpecial));
        break;
    case CommandMode::Off:
        Walk<&ReceiveInterpreter::OffByte>(bytes, count, special(kOffSpecial));
        break;
    }
}

// Ordinary bytes are copied into the line buffer a run at a time, a run never longer than the
// room left in it; a special byte, or an ordinary one that finds the buffer full (and sends it
// on), takes the per-byte path. So every step the per-byte path would take is taken in the same
// order, and a failure handler run by a step sees the state it would see byte by byte.
template <void (ReceiveInterpreter::*ByteStep)(unsigned char)>
void ReceiveInterpreter::Walk(const unsigned char *bytes, std::size_t count,
                                   const std::array<bool, 256> &special)
{
    ReceiveState &s = m_state;
    std::size_t i = 0;
    while (i < count) {
        const std::size_t room = kLineBufferSize - static_cast<std::size_t>(s.lineLength);
        const std::size_t run = ordinaryRun(bytes + i, std::min(count - i, room), special);
        if (run == 0) {
            (this->*ByteStep)(bytes[i++]);
            continue;
        }
        std::memcpy(s.lineBuffer + s.lineLength, bytes + i, run);
        s.lineLength += static_cast<std::int32_t>(run);
        i += run;
    }
}

void ReceiveInterpreter::RunsByte(unsigned char byte)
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
void ReceiveInterpreter::LinesByte(unsigned char byte)
{
    if (byte == kLineFeed)
        LinesLineFeed();
    else if (byte == kCaret)
        LinesCaret();
    else if (byte != 0)
        StoreByte(static_cast<char>(byte));
}

void ReceiveInterpreter::LinesCaret()
{
    ReceiveState &s = m_state;
    StoreByte('^');
    if (s.lineLength == 3 && !s.lineStartLost && isRunOf(s.lineBuffer, kCaret)) {
        SaveCommand(ReportKind::Text);
        s.lineStartLost = 1; // the rest of this line is no longer at its start
    }
}

void ReceiveInterpreter::OffByte(unsigned char byte)
{
    if (byte == kLineFeed)
        NormalLine(LineEnd::CrOnly);
    else if (byte != 0)
        StoreByte(static_cast<char>(byte));
}

void ReceiveInterpreter::RunsLineFeed()
{
    if (m_state.tildeCount == 3)
        ClearCommand();
    else if (m_state.starCount == 3)
        SaveCommand(ReportKind::Csv);
    else
        NormalLine(LineEnd::AnyByte);
}

void ReceiveInterpreter::LinesLineFeed()
{
    if (isCommandLine(m_state, kTilde))
        ClearCommand();
    else if (isCommandLine(m_state, kStar))
        SaveCommand(ReportKind::Csv);
    else
        NormalLine(LineEnd::CrOnly);
}

void ReceiveInterpreter::ClearCommand()
{
    // The command is over even if the view fails to clear.
    m_state.ResetLineAndMarkers();
    ClearView();
}

void ReceiveInterpreter::ClearView()
{
    Guarded([this] { m_lines.Clear(); });
}

void ReceiveInterpreter::NormalLine(LineEnd end)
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
    Guarded([this, line] { m_lines.Add(line, LineSource::Device, m_arrivalMs); });
}

void ReceiveInterpreter::StoreByte(char byte)
{
    ReceiveState &s = m_state;
    if (s.lineLength >= static_cast<std::int32_t>(kLineBufferSize)) {
        // A full buffer goes to the view whole, as a line of its own; this byte starts the next.
        s.lineLength = 0;
        s.lineStartLost = 1;
        Guarded([this] {
            m_lines.Add(std::string_view(m_state.lineBuffer, kLineBufferSize), LineSource::Device, m_arrivalMs);
        });
    }
    s.lineBuffer[s.lineLength++] = byte;
}

void ReceiveInterpreter::SaveCommand(ReportKind kind)
{
    if (m_saveObserver)
        m_saveObserver(kind, std::string_view(m_state.lineBuffer, std::size_t(m_state.lineLength)));
    Guarded([this, kind] { SaveReport(kind); });
}

QString ReceiveInterpreter::SaveReport(ReportKind kind)
{
    // The command is over however the save ends: the next line starts clean instead of every
    // line feed retrying a save with a count stuck at 3.
    const auto endCommand = [this] { m_state.ResetLineAndMarkers(); };
    const auto over = qScopeGuard(endCommand);
    // A text report's command ends before its confirmation lines, a CSV report's after them.
    if (kind == ReportKind::Text)
        return m_reports.Save(kind, endCommand);
    return m_reports.Save(kind);
}

} // namespace kx4
