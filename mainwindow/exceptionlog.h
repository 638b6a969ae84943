#pragma once
// The exception log: every failure the program meets while it runs becomes an entry of three
// lines at the end of the text view, in this order: the local time stamped
// "dd mmm yy @ hh:nn:ss" with the regional month names and time separator, the failure's class
// name, and its message, each in the view's encoding (platform/viewtext.h). The lines go into
// the view's log reserve, so a full view still takes them. Every part that reports failures is
// handed this one log; notices of the same shape that are no failure (the port restored) take
// the same road. No widgets: tested on an in-memory view.
//
// Functions
//   Log(failure)                 the three-line entry of a failure.
//   Note(source, message)        an entry that is no failure: the stamp, `source` in place of
//                                the class name, `message` (both UTF-8).
//   UseRegionalSettings(locale)  month names and time separator from `locale`; the window calls
//                                it at start and whenever the system's regional settings change.

#include "platform/datetimeformat.h"
#include "platform/exceptionsink.h"

#include <QLocale>

#include <string_view>

namespace kx4 {

class Clock;
class TextLines;

class ExceptionLog final : public ExceptionSink {
public:
    ExceptionLog(TextLines &lines, const Clock &clock, const QLocale &locale = QLocale::system());

    void Log(const Exception &failure) override;
    void Note(std::string_view source, std::string_view message) override;
    void UseRegionalSettings(const QLocale &locale);

private:
    TextLines &m_lines;
    const Clock &m_clock;
    FormatSettings m_settings;
};

} // namespace kx4
