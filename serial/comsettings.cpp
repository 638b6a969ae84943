/*
 * Gives a rate's line speed from the rate table; brCustom or an unlisted rate yields the custom
 * value.
 */
#include "serial/comsettings.h"

#include "serial/settingentries.h"

namespace kx4 {

int BaudRateValue(TBaudRate rate, int customBaudRate)
{
    const int row = RowOf(kBaudRateEntries, rate);
    if (rate == TBaudRate::brCustom || row < 0)
        return customBaudRate;
    return kBaudRateEntries[static_cast<std::size_t>(row)].line;
}

} // namespace kx4
