/*
 * Asks the operator which file to record into, and in which format, through a Qt save dialog with
 * one name filter per format. The text of the chosen filter decides the format.
 */
#include "mainwindow/recordfiledialog.h"

#include "platform/filenames.h"

#include <QFileDialog>
#include <QStringList>

namespace kx4 {

QString RecordFormatFilter(RecordFormat format)
{
    // Both filters match any name, so the filter picks the format, never the file's extension.
    return format == RecordFormat::Stamped
               ? QStringLiteral("Stamped: each line behind its arrival time (*)")
               : QStringLiteral("Raw: the bytes as received, for gps-sim --play (*)");
}

std::optional<RecordChoice> AskForRecordFile(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Record to File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (RecordFormat format : kRecordFormats)
        filters << RecordFormatFilter(format);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Any filter text other than the stamped one yields Raw, including no selected filter.
    const RecordFormat format = dialog.selectedNameFilter() == RecordFormatFilter(RecordFormat::Stamped)
                                    ? RecordFormat::Stamped
                                    : RecordFormat::Raw;
    return RecordChoice{NameOnDisk(dialog.selectedFiles().constFirst()), format};
}

} // namespace kx4
