#pragma once
// How the program presents itself to the desktop. One reverse-DNS id names its desktop entry,
// its icon in the icon theme and its AppStream component; the desktop file name ties the
// running windows to that entry (Wayland's app id, and docks that group windows by it), and
// the application icon is the icon of every window, the error box included.

#include <QIcon>
#include <QString>

class QGuiApplication;

namespace kx4 {

// The id of the desktop entry, icon and AppStream component.
QString DesktopId();
// The installed theme's icon of that id; without one (a run from the build tree) the copy
// compiled into the program, or a null icon when the program holds none.
QIcon ApplicationIcon();
// Sets the desktop file name and the application icon; call before the first window is shown.
void ApplyDesktopIdentity(QGuiApplication &app);

} // namespace kx4
