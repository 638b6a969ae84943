#pragma once
// Where the panel takes its figures from: the observer in the program, a hand-built snapshot in
// tests.

#include "glance/snapshot.h"

#include <QtGlobal>

#include <string>

namespace kx4::glance {

class GlanceSource {
public:
    virtual ~GlanceSource() = default;
    virtual GlanceSnapshot Snapshot() const = 0;
    // Changes whenever a snapshot may differ by more than its age.
    virtual quint64 Version() const = 0;
    // Copy summary: the JSON of everything observed since Connect or Reset.
    virtual std::string SummaryJson() const = 0;
    virtual void Reset() = 0;
};

} // namespace kx4::glance
