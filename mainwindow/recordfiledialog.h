#pragma once
// The question File → Record to File... asks: which file, in which format. A save dialog whose
// two file types are the formats (raw first, the one that replays); choosing an existing file
// asks nothing more, since a recording continues a file and never replaces it.

#include "recording/recordformat.h"

#include <QString>

#include <optional>

class QWidget;

struct RecordChoice {
    QString path;
    kx4::RecordFormat format = kx4::RecordFormat::Raw;
};

// The file types the dialog offers, in its order: one per format.
QString RecordFormatFilter(kx4::RecordFormat format);

// Modal over `parent`; nothing when the operator cancels.
std::optional<RecordChoice> AskForRecordFile(QWidget *parent);
