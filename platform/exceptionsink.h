#pragma once
// Where a part of the program sends the failures it meets outside an operator's command (a
// refused line, a failed save, a refused purge, a lost device), and the notices of the same
// shape that are no failure (the port restored). In the program that is the window's exception
// log, which writes each as a three-line entry into the text view; every part that reports
// failures is handed it, so failures take one road.

#include <string_view>

namespace kx4 {

class Exception;

class ExceptionSink {
public:
    virtual ~ExceptionSink() = default;
    virtual void Log(const Exception &failure) = 0;
    // An entry that is no failure: `source` stands where a failure's class name would (UTF-8).
    virtual void Note(std::string_view source, std::string_view message) = 0;
};

} // namespace kx4
