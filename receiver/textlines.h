#pragma once
// The text view seen as a list of lines: what the interpreter and the report save need of it.
// Its content as bytes is every line followed by CR LF.

#include <string_view>

class QIODevice;

class TextLines {
public:
    virtual ~TextLines() = default;
    // Appends one line at the end. Throws EOutOfResources ("RichEdit line insertion error")
    // when the view cannot take the whole line; the view is then unchanged.
    virtual void Add(std::string_view line) = 0;
    virtual void Clear() = 0;
    // Writes every line, each followed by CR LF, to `out`. Throws EWriteError
    // ("Failed to Save Stream") when `out` does not take every byte.
    virtual void SaveToStream(QIODevice &out) const = 0;
};
