#include "nmea/summarytext.h"

namespace kx4::nmea {

std::string SummaryText(const Summary &summary)
{
    return "File        " + summary.file + "\n";
}

} // namespace kx4::nmea
