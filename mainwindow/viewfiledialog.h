#pragma once
// The question File → Save View As... asks: a save dialog that starts in the report folder with
// the name a CSV report would get now. The dialog itself asks before an existing file is
// replaced (or, for a name that is not UTF-8, which it does not see, the same question after
// it); a file is replaced only when the operator said so there, and a "No" asks again.

#include <QString>

#include <optional>

class QWidget;

namespace kx4 {

// Modal over `parent`; the chosen path, or nothing when the operator cancels.
std::optional<QString> AskForViewFile(QWidget *parent, const QString &folder, const QString &name);

} // namespace kx4
