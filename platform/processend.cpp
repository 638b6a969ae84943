/*
 * Keeps a process-wide, mutex-guarded list of release functions under increasing ids, and runs it
 * from atexit, at_quick_exit and the terminate handler. The first call to registry() builds the
 * list and installs those three hooks. AtProcessEnd adds and removes its own entry under the lock,
 * and RunProcessEndReleases empties the list before it runs the entries newest first.
 */
#include "platform/processend.h"

#include "platform/guard.h"
#include "platform/logcategory.h"

#include <QtGlobal>

#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace kx4 {

namespace {

using Release = std::pair<unsigned long long, std::function<void()>>;

struct Registry {
    std::mutex mutex;
    std::vector<Release> releases; // oldest first
    unsigned long long nextId = 1;
    std::terminate_handler earlierTerminate = nullptr;
};

void runAtEnd()
{
    RunProcessEndReleases();
}

[[noreturn]] void onTerminate();

// Built before the handlers are installed, so it is destroyed only after they have run.
Registry &registry()
{
    static Registry *const instance = [] {
        static Registry built;
        std::atexit(runAtEnd);
        std::at_quick_exit(runAtEnd);
        // The earlier handler is kept so that onTerminate can chain to it.
        built.earlierTerminate = std::set_terminate(onTerminate);
        return &built;
    }();
    return *instance;
}

void onTerminate()
{
    RunProcessEndReleases();
    if (const std::terminate_handler earlier = registry().earlierTerminate)
        earlier();
    // abort ends the process when the earlier handler returns or there is none.
    std::abort();
}

} // namespace

AtProcessEnd::AtProcessEnd(std::function<void()> release)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    // Ids are never reused, so a destructor removes just its own entry, and nothing once
    // RunProcessEndReleases has taken it.
    m_id = r.nextId++;
    r.releases.emplace_back(m_id, std::move(release));
}

AtProcessEnd::~AtProcessEnd()
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    std::erase_if(r.releases, [this](const Release &release) { return release.first == m_id; });
}

void RunProcessEndReleases()
{
    std::vector<Release> due;
    {
        Registry &r = registry();
        const std::lock_guard lock(r.mutex);
        // The list is left empty, so a later run (exit after terminate, say) finds nothing and
        // each release runs at most once.
        due.swap(r.releases);
    }
    // Taken out first: a release may destroy registrations (its own among them) as it runs.
    for (auto release = due.rbegin(); release != due.rend(); ++release)
        RunGuarded(release->second, [](const Exception &failure) {
            qCWarning(kx4::lcPlatform, "At the process's end, %s: %s", failure.ClassName(), failure.what());
        });
}

} // namespace kx4
