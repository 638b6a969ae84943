#pragma once
// An opener that hands at most one request every interval to the opener it wraps. A device
// that commands reports faster (a standard receiver in the runs mode saves two a second) would
// otherwise start a program on the desktop for each of them; the reports are saved and
// confirmed all the same, only not opened. The first request always goes through.

#include "platform/shellopener.h"

#include <QtGlobal>

#include <functional>
#include <optional>

namespace kx4 {

class ThrottledOpener final : public ShellOpener {
public:
    using Milliseconds = std::function<qint64()>; // a monotonic clock
    static constexpr qint64 kIntervalMs = 5000;

    explicit ThrottledOpener(ShellOpener &opener, Milliseconds now = SteadyMilliseconds(),
                             qint64 intervalMs = kIntervalMs);

    void Open(const QString &file, const QString &parameters) override;

    static Milliseconds SteadyMilliseconds();

private:
    ShellOpener &m_opener;
    Milliseconds m_now;
    qint64 m_intervalMs;
    std::optional<qint64> m_lastOpened;
};

} // namespace kx4
