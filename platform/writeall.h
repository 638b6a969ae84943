#pragma once
// Writing a whole block to a device, or failing: a device may take a block in pieces, and a
// report or a saved view that stops part way is a failure the operator is told of.

#include <QtGlobal>

#include <string_view>

class QIODevice;

namespace kx4 {

// Writes `bytes` to `out`, again after each piece the device takes; throws EWriteError
// ("Failed to Save Stream") when it fails or takes nothing. Nothing is written for no bytes.
void WriteAll(QIODevice &out, std::string_view bytes);

} // namespace kx4
