#pragma once
// The receive interpreter: turns batches of received bytes into lines of the text view and into
// the three in-band commands. A line, or a run of marker bytes, may be split over any number of
// batches; the state that carries over (receiver/receivestate.h) is the interpreter's own.
//
// In the default mode (CommandMode::Runs):
//   LF with tilde count 3   clear the view
//   LF with star count 3    save a CSV report
//   third '^' in a row      save a text report, at once
//   any other LF            append the gathered line, its last byte (normally the CR) cut
// Marker bytes ('~' '*' '^') never reach the view. The other modes (receiver/commandmode.h)
// take the same commands only as lines of their own, or not at all, and store every other
// marker byte as an ordinary byte. In every mode line feeds never reach the view and zero
// bytes are dropped.

#include "receiver/batch.h"
#include "receiver/commandmode.h"
#include "receiver/receivestate.h"
#include "receiver/textlines.h"

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

namespace kx4 {

class ExceptionSink;
class ReportSave;
enum class ReportKind;
class TextLines;

class ReceiveInterpreter final {
public:
    // Every failure met while interpreting (a refused line, a failed save) goes to `failures`;
    // the interpreter then goes on with the next byte.
    ReceiveInterpreter(TextLines &lines, ReportSave &reports, ExceptionSink &failures);

    // Interprets every byte of the batch once, in order, where it lies, whatever its size.
    // Every line whose line feed it holds arrives at the batch's read time.
    void Interpret(const Batch &batch);
    // The same for bytes with no read time (replays, tests): their lines carry no arrival.
    void Interpret(const char *data, std::size_t count);

    // Empties the view as the clear command does, for the operator's clear: the line gathered
    // so far and any marker run stay, so a line under way arrives whole after it. A failure
    // goes to the failure sink.
    void ClearView();

    // Drops the line gathered so far and any partial marker run: the port was opened, closed
    // or reconfigured, so nothing received before completes after.
    void DropPartialInput() { m_state.ResetLineAndMarkers(); }

    // Told of every save the device's bytes command, before it runs, with the line that ended
    // the command as gathered (markers left out; for a text save the part before the third
    // '^'). For notices about where saves come from; it must not throw.
    using SaveObserver = std::function<void(ReportKind kind, std::string_view endingLine)>;
    void SetSaveObserver(SaveObserver observer) { m_saveObserver = std::move(observer); }

    // A new mode drops a partial marker run, so no run started under one mode completes under
    // another; the line gathered so far stays.
    void SetMode(CommandMode mode);
    CommandMode Mode() const { return m_mode; }

    // What is carried over to the next batch, for tests that compare two walks; nothing
    // outside the interpreter writes it.
    const ReceiveState &State() const { return m_state; }

    // Every byte through its mode's per-byte step, no run of ordinary bytes copied in one go:
    // the reference that the fast walk is tested against. Off by default.
    void SetBytewise(bool bytewise) { m_bytewise = bytewise; }

    // A save command: saves, opens and confirms a report (ReportSave::Save) and ends the
    // command however the save ends: the marker counts and the line length are 0 afterwards,
    // for a text report already before its confirmation lines. Throws what the save throws.
    QString SaveReport(ReportKind kind);

private:
    // Copies runs of ordinary bytes (those `special` does not mark) into the line buffer and
    // hands every other byte to the mode's per-byte step.
    template <void (ReceiveInterpreter::*ByteStep)(unsigned char)>
    void Walk(const unsigned char *bytes, std::size_t count,
                   const std::array<bool, 256> &special);
    void RunsByte(unsigned char byte);
    void LinesByte(unsigned char byte);
    void OffByte(unsigned char byte);
    void LinesCaret();
    void RunsLineFeed();
    void LinesLineFeed();
    // The device's lines lose their last byte, whatever it is; a standard receiver's lines
    // lose only a CR, so a line ended by a bare LF keeps its last character.
    enum class LineEnd { AnyByte, CrOnly };
    void NormalLine(LineEnd end);
    void ClearCommand();
    void StoreByte(char byte);
    void SaveCommand(ReportKind kind);
    // Runs one step that may fail; a failure of the program's family goes to the sink.
    template <typename Action>
    void Guarded(Action &&action);

    ReceiveState m_state;
    TextLines &m_lines;
    ReportSave &m_reports;
    ExceptionSink &m_failures;
    CommandMode m_mode = CommandMode::Runs;
    bool m_bytewise = false;
    SaveObserver m_saveObserver;
    qint64 m_arrivalMs = kNoArrival; // of the batch being interpreted
};

} // namespace kx4
