#pragma once
// Gives every menu caption that has no access key ("&") one at run time: the first letter of
// the caption not already taken by a sibling. Captions that carry a "&" keep theirs.

#include <QStringList>

class QMenuBar;

namespace kx4 {

void AssignAccessKeys(QMenuBar &menuBar);

// The siblings' captions with access keys added where they have none.
QStringList WithAccessKeys(const QStringList &captions);

} // namespace kx4
