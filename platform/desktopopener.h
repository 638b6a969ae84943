#pragma once
// The desktop's opener: a document with its associated program, or a named program with a
// parameter. The Windows word processor "write.exe" that text reports were opened with exists
// only there; elsewhere the text report is opened with the desktop's default program.
//
// On Linux and the other Unix desktops a document goes to xdg-open, run here rather than
// detached, so that its answer is heard: a missing xdg-open is OpenFailure::NoOpener, a
// non-zero exit (no program for the type, the desktop's tool failed) NoProgram. xdg-open may
// wait for the program it starts; it gets no pipes of ours, so ending it at the program's end
// leaves the opened document alone. On the offscreen platform nothing is opened or told.

#include "platform/shellopener.h"

#include <QObject>

namespace kx4 {

class DesktopOpener final : public ShellOpener {
public:
    ~DesktopOpener() override; // ends the xdg-open processes still under way, untold
    void Open(const QString &file, const QString &parameters) override;

private:
    void openDocument(const QString &file);

    QObject m_running; // parent of the xdg-open processes under way
};

} // namespace kx4
