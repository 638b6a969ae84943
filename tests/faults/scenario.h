#pragma once
// One scenario of the fault suite: what is done, what must hold, and the figures of its run.

#include "faultsupport.h"

#include <QString>

#include <functional>
#include <vector>

struct Figures {
    qint64 bytesLost = -1; // -1: not measured
    int entries = -1;
    qint64 peakRssKb = -1;
};

struct Outcome {
    bool held = false;
    QString note; // what failed, or a detail of the run
    Figures figures;
};

struct Scenario {
    QString name;
    QString done;
    QString holds;
    std::function<Outcome(const FaultPaths &)> run;
};

// Collects the checks of one run: the first that fails is the note.
class Checks {
public:
    bool operator()(bool condition, const QString &what)
    {
        if (!condition && m_failed.isEmpty())
            m_failed = what;
        return condition;
    }
    Outcome Result(Figures figures, const QString &detail = {}) const
    {
        return {m_failed.isEmpty(), m_failed.isEmpty() ? detail : m_failed, figures};
    }

private:
    QString m_failed;
};

std::vector<Scenario> DeviceScenarios();
std::vector<Scenario> StorageScenarios();
std::vector<Scenario> LoadScenarios();
