#pragma once
// The one encoding of the text view: the editor, in its 8-bit mode, draws each byte as the
// Latin-1 character of that value. Every text the program adds to the view (log stamps, class
// names, messages, confirmation lines) is written in it, so what the operator reads, and what a
// report holds, is one encoding throughout.

#include <QString>

#include <string>
#include <string_view>

namespace kx4 {

// `text` as the view's bytes; a character Latin-1 cannot hold becomes '?'.
std::string ViewBytes(const QString &text);
// The same for UTF-8 text, as the program's messages are.
std::string ViewBytesOfUtf8(std::string_view text);
// Whether the view can show every character of `text`.
bool ViewCanShow(QStringView text);
// The view's bytes as a copy gives them to other programs: each line end (CR LF, or a lone LF)
// as the platform writes one, LF on Linux and CR LF on Windows, so a paste shows no ^M; a bare
// CR is a byte of its line and stays.
QString CopyText(std::string_view bytes);

} // namespace kx4
