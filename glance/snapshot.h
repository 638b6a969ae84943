#pragma once
// What the panel shows at one moment, as a plain value: the shown epoch, the sentence counts,
// the type rates and the link's health. The observer fills it from its room; tests build one
// by hand.

#include "glance/linkhealth.h"
#include "glance/typerates.h"
#include "nmea/epochview.h"
#include "nmea/summary.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace kx4::glance {

struct GlanceSnapshot {
    bool counting = false; // since a Connect; nothing else holds before one
    qint64 nowMs = 0;      // host monotonic time the snapshot was taken at
    nmea::EpochView epoch;
    nmea::SentenceCounts sentences;
    qint64 notNmea = 0;
    std::vector<TypeRate> rates;
    LinkState link;
    qint64 observedBytes = 0;   // fed to the room
    qint64 unobservedBytes = 0; // left out: the queue was full
    std::optional<qint64> lastBatchMs; // the last batch that arrived, observed or not
};

} // namespace kx4::glance
