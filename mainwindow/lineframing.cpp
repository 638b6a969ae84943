/*
 * Converts a port's settings into link health's line framing: the baud, the bits each byte takes
 * on the line, and whether the device resolves to a pseudo-terminal.
 */
#include "mainwindow/lineframing.h"

#include "serial/devicelock.h"

namespace kx4 {

namespace {

double dataBits(TDataBits bits)
{
    switch (bits) {
    case TDataBits::dbFive: return 5;
    case TDataBits::dbSix: return 6;
    case TDataBits::dbSeven: return 7;
    case TDataBits::dbEight: break;
    }
    return 8;
}

double stopBits(TStopBits bits)
{
    switch (bits) {
    case TStopBits::sbOne5StopBits: return 1.5;
    case TStopBits::sbTwoStopBits: return 2;
    case TStopBits::sbOneStopBit: break;
    }
    return 1;
}

} // namespace

glance::LineFraming LineFramingOf(const TComPortSettings &settings)
{
    glance::LineFraming framing;
    framing.baud = BaudRateValue(settings.BaudRate, settings.CustomBaudRate);
    // A start bit, the data bits, a parity bit unless parity is none, then the stop bits: 8 data,
    // no parity and 1 stop give 10; 7 data, parity and 1.5 stop give 10.5.
    framing.bitsPerByte = 1 + dataBits(settings.DataBits) + (settings.Parity.Bits == TParityBits::prNone ? 0 : 1)
                          + stopBits(settings.StopBits);
    framing.pseudoTerminal = CanonicalDevicePath(settings.Port).startsWith(QStringLiteral("/dev/pts/"));
    return framing;
}

} // namespace kx4
