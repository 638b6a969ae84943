#pragma once
// The receive interpreter: turns batches of received bytes into lines of the text view and into
// the three in-band commands. A line, or a run of marker bytes, may be split over any number of
// batches; the state that carries over lives in ReceiveState.
//
//   LF with tilde count 3   clear the view
//   LF with star count 3    save a CSV report
//   third '^' in a row      save a text report, at once
//   any other LF            append the gathered line, its last byte (normally the CR) cut
//
// Marker bytes ('~' '*' '^') and line feeds never reach the view; zero bytes are dropped.

#include <cstddef>
#include <functional>

class Exception;
class ReportSave;
enum class ReportKind;
class TextLines;
struct ReceiveState;

class ReceiveInterpreter {
public:
    // Receives every failure met while interpreting (a refused line, a failed save); the
    // interpreter then goes on with the next byte.
    using FailureHandler = std::function<void(const Exception &)>;

    ReceiveInterpreter(ReceiveState &state, TextLines &lines, ReportSave &reports,
                       FailureHandler onFailure);

    // Interprets every byte of the batch once, in order, whatever its size.
    void Interpret(const char *data, std::size_t count);

private:
    void InterpretByte(unsigned char byte);
    void LineFeed();
    void StoreByte(char byte);
    void SaveReport(ReportKind kind);
    // Runs one step that may fail; a failure of the program's family goes to the handler.
    template <typename Action>
    void Guarded(Action &&action);

    ReceiveState &m_state;
    TextLines &m_lines;
    ReportSave &m_reports;
    FailureHandler m_onFailure;
};
