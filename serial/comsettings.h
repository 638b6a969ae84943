#pragma once
// The settings of a serial port, as the port component and its settings dialog know them.

#include <QString>

namespace kx4 {

enum class TBaudRate {
    brCustom, br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200,
    br38400, br56000, br57600, br115200, br128000, br256000
};
enum class TDataBits { dbFive, dbSix, dbSeven, dbEight };
enum class TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum class TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum class TDTRFlowControl { dtrDisable, dtrEnable, dtrHandshake };
enum class TRTSFlowControl { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };

struct TComFlowControl {
    bool OutCTSFlow = false;
    bool OutDSRFlow = false;
    TDTRFlowControl ControlDTR = TDTRFlowControl::dtrDisable;
    TRTSFlowControl ControlRTS = TRTSFlowControl::rtsDisable;
    bool XonXoffOut = false;
    bool XonXoffIn = false;
    bool operator==(const TComFlowControl &) const = default;
};

struct TParity {
    TParityBits Bits = TParityBits::prNone;
    bool operator==(const TParity &) const = default;
};

// The port the program starts with: the first serial port of the system.
#ifdef Q_OS_WIN
inline const QString kDefaultPortName = QStringLiteral("COM1");
#else
inline const QString kDefaultPortName = QStringLiteral("ttyS0");
#endif

struct TComPortSettings {
    QString Port = kDefaultPortName;   // a name the system lists ("ttyUSB0") or a device path
    TBaudRate BaudRate = TBaudRate::br9600;
    int CustomBaudRate = 9600;          // used when BaudRate is brCustom
    TDataBits DataBits = TDataBits::dbEight;
    TStopBits StopBits = TStopBits::sbOneStopBit;
    TParity Parity;
    TComFlowControl FlowControl;
    bool operator==(const TComPortSettings &) const = default;
};

// Line speed in bits per second of a rate; CustomBaudRate for brCustom.
int BaudRateValue(TBaudRate rate, int customBaudRate);

} // namespace kx4
