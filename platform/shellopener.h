#pragma once
// Asks the desktop to open a file, in the manner of a shell's "open" verb: either a document
// with the program associated to it, or a named program with one parameter. The outcome is
// not reported: the request is made and the caller goes on.

#include <QString>

class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // `file` is a document, or a program when `parameters` is not empty.
    virtual void Open(const QString &file, const QString &parameters) = 0;
};
