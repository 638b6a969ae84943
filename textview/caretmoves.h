#pragma once
// Where the operator's caret goes in a TextStore, without a window: a line end (CR LF or LF)
// is one step, a word is a run of letters, digits and '_' (Latin-1 letters included).
//
// Functions
//   NextPosition(store, p), PreviousPosition(store, p)   one character on, a line end whole.
//   WordAround(store, p)          the word (or run of other bytes) at p within its line.
//   NextWordStart, PreviousWordStart   Ctrl+Right / Ctrl+Left.
//   WithCrLf(bytes)               pasted text with every LF, CR and CR LF made CR LF.
//   IsWordByte(byte)

#include "textview/textstore.h"

#include <string>
#include <utility>

namespace kx4 {

bool IsWordByte(unsigned char byte);
qint64 NextPosition(const TextStore &store, qint64 position);
qint64 PreviousPosition(const TextStore &store, qint64 position);
std::pair<qint64, qint64> WordAround(const TextStore &store, qint64 position);
qint64 NextWordStart(const TextStore &store, qint64 position);
qint64 PreviousWordStart(const TextStore &store, qint64 position);
std::string WithCrLf(std::string_view bytes);

} // namespace kx4
