#include "mainwindow/viewfiledialog.h"

#include "platform/filenames.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace kx4 {

namespace {

// The dialog's own question, for a file it does not see: one whose name is not UTF-8, which it
// shows decoded into another name that does not exist.
bool replaceAllowed(QWidget *parent, const QString &path)
{
    const QString shown = QFile::decodeName(EncodeFileName(QFileInfo(path).fileName()));
    return QMessageBox::warning(parent, QStringLiteral("Save View As"),
                                QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(shown),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace

std::optional<QString> AskForViewFile(QWidget *parent, const QString &folder, const QString &name)
{
    QFileDialog dialog(parent, QStringLiteral("Save View As"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Comma-separated reports (*.csv)"), QStringLiteral("Text reports (*.txt)"),
                           QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(name); // in the dialog's folder; a relative name is put in the field at once
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = dialog.selectedFiles().constFirst();
        const QString path = NameOnDisk(chosen);
        if (path == chosen || !FileExists(path) || replaceAllowed(parent, path))
            return path;
    }
}

} // namespace kx4
