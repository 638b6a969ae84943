#include "serial/comsettings.h"

#include <array>

int BaudRateValue(TBaudRate rate, int customBaudRate)
{
    // Indexed by TBaudRate; brCustom's slot is never read.
    static constexpr std::array<int, 16> kRates = {
        0, 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200,
        38400, 56000, 57600, 115200, 128000, 256000};
    if (rate == TBaudRate::brCustom)
        return customBaudRate;
    return kRates.at(static_cast<std::size_t>(rate));
}
