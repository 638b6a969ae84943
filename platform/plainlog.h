#pragma once

// How the program's log output reads on standard error. The operator reads the warnings and
// notices of the platform, the port and the window as their text alone ("Notice: ..."), as
// they were before they had categories; debug lines, the other rooms' and Qt's own keep their
// category in front ("kx4.serial: opening ..."). With QT_MESSAGE_PATTERN set, it decides for all.

namespace kx4 {

// Installs the message handler that does so, in front of the one installed before.
void WriteNoticesPlain();

} // namespace kx4
