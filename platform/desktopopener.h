#pragma once
// The desktop's opener: a document with its associated program, or a named program with a
// parameter. The Windows word processor "write.exe" that text reports were opened with exists
// only there; elsewhere the text report is opened with the desktop's default program.

#include "platform/shellopener.h"

class DesktopOpener final : public ShellOpener {
public:
    void Open(const QString &file, const QString &parameters) override;
};
