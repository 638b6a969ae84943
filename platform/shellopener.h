#pragma once
// Asks the desktop to open a file, in the manner of a shell's "open" verb: either a document
// with the program associated to it, or a named program with one parameter. The request is
// made and the caller goes on; an opener that learns the outcome tells it afterwards, perhaps
// from the event loop, through OnOpened and OnFailed.

#include <QString>

#include <functional>

namespace kx4 {

// Why a file was not opened.
enum class OpenFailure {
    NoOpener,  // the desktop's opener itself is missing (no xdg-open)
    NoProgram, // no program opens this kind of file
};

class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // `file` is a document, or a program when `parameters` is not empty.
    virtual void Open(const QString &file, const QString &parameters) = 0;

    std::function<void(const QString &file)> OnOpened;
    std::function<void(const QString &file, OpenFailure failure)> OnFailed;

protected:
    void TellOpened(const QString &file) const
    {
        if (OnOpened)
            OnOpened(file);
    }
    void TellFailed(const QString &file, OpenFailure failure) const
    {
        if (OnFailed)
            OnFailed(file, failure);
    }
};

} // namespace kx4
