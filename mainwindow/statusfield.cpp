#include "mainwindow/statusfield.h"

#include <QFileInfo>
#include <QStringList>

namespace {

QString joined(const QStringList &pieces)
{
    QStringList said = pieces;
    said.removeAll(QString());
    return said.join(QStringLiteral(" \u00b7 "));
}

} // namespace

QString StatusField::Text() const
{
    return joined({recordingFile.isEmpty()
                       ? QString()
                       : QStringLiteral("\u25cf recording to ") + QFileInfo(recordingFile).fileName()});
}

QString StatusField::ToolTip() const
{
    return joined({recordingFile.isEmpty() ? QString() : QStringLiteral("Recording to ") + recordingFile});
}
