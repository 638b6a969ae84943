#pragma once
// Where a part of the program sends the failures it meets outside an operator's command (a
// refused line, a failed save, a refused purge, a lost device). In the program that is the
// window's exception log, which writes each as a three-line entry into the text view; every
// part that reports failures is handed it, so failures take one road.

class Exception;

class ExceptionSink {
public:
    virtual ~ExceptionSink() = default;
    virtual void Log(const Exception &failure) = 0;
};
