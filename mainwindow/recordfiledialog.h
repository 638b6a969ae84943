#pragma once
// The question File → Record to File... asks: which file, in which format. A save dialog whose
// two file types are the formats (raw first, the one that replays); choosing an existing file
// asks nothing more, since a recording continues a file and never replaces it.

#include "recording/recordformat.h"

#include <QString>

#include <optional>

class QWidget;

namespace kx4 {

struct RecordChoice {
    QString path;
    RecordFormat format = RecordFormat::Raw;
};

// The file types the dialog offers, in its order: one per format.
QString RecordFormatFilter(RecordFormat format);

// Modal over `parent`; nothing when the operator cancels.
std::optional<RecordChoice> AskForRecordFile(QWidget *parent);

} // namespace kx4
