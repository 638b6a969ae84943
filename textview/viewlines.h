#pragma once
// The text view as the line list the interpreter, the report save and the exception log use
// (receiver/textlines.h), with the capacity policy every view has (receiver/viewcapacity.h).
// A line goes into the view's store as it is added, so nothing is ever on its way to the view:
// an operator's edit always comes after every line received before it.
//
// - A device line carries the arrival it is added with (the time its line feed was read), or
//   the system's time as it is added when it has none; the program's own lines and log
//   entries none.
// - The capacity bounds the store's footprint: the bytes and each line's index entry, so a
//   view of short lines takes no more memory than one of long lines.
// - A last line the operator typed without an end gets CR LF before the next line.
// - A line the view has no memory for is refused as a full view refuses a line (reported
//   once, then silently until a clear); a log entry then goes into the memory the store keeps
//   aside, and is dropped only when that is used up too.
// - The operator's clear (ClearKeeping) keeps what it emptied for UndoClear. What is kept counts
//   against nothing: it is dropped as soon as a line needs the room (the view and what is kept
//   together would pass the capacity) or the memory, and by the next clear, the device's too.

#include "receiver/textlines.h"
#include "receiver/viewcapacity.h"

namespace kx4 {

class TextView;

class ViewLines final : public TextLines {
public:
    explicit ViewLines(TextView &view, qint64 capacity = kTextViewCapacity);

    void Add(std::string_view line, LineSource source = LineSource::Device,
             qint64 arrivalMs = kNoArrival) override;
    void AddEntry(std::string_view line) override;
    void Clear() override;
    void ClearKeeping();
    bool UndoClear();
    bool CanUndoClear() const;
    void SaveToStream(QIODevice &out) const override;
    qint64 ByteSize() const override;

private:
    qint64 cost(std::string_view line) const; // what `line` adds to the store's footprint
    void makeRoom(qint64 bytes);                // drops what is kept when `bytes` more need its room
    bool append(std::string_view line, qint64 stamp);

    TextView &m_view;
    ViewCapacity m_capacity;
};

} // namespace kx4
