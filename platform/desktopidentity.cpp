#include "desktopidentity.h"

#include <QDirIterator>
#include <QGuiApplication>

namespace kx4 {

namespace {

// Where the program's compiled-in renderings of the icon are, laid out as the icon theme's
// hicolor folders (<N>x<N>/apps/<id>.png).
const QString kCompiledIcons = QStringLiteral(":/icons/hicolor");

QIcon compiledIcon()
{
    QIcon icon;
    QDirIterator it(kCompiledIcons, {QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        icon.addFile(it.next());
    return icon;
}

} // namespace

QString DesktopId()
{
    return QStringLiteral(KX4_APP_ID);
}

QIcon ApplicationIcon()
{
    return QIcon::fromTheme(DesktopId(), compiledIcon());
}

void ApplyDesktopIdentity(QGuiApplication &app)
{
    QGuiApplication::setDesktopFileName(DesktopId());
    app.setWindowIcon(ApplicationIcon());
}

} // namespace kx4
