#pragma once
// Things to release when the process ends, whichever way it ends that it lives through: main()
// returning, exit() called anywhere (Qt's X11 platform calls exit(1) when the X server goes
// away, without unwinding main() or destroying a window), quick_exit(), and std::terminate
// (an exception that escapes, std::bad_alloc among them). SIGKILL and a crash end the process
// without any of it; the termination signals end it through the event loop
// (processsignals.h), so main() returns.
//
// A release runs at most once: when its registration is destroyed first (its owner let go of
// the resource itself) it never runs. At the process's end the releases run on the thread
// that ends it, newest first, each guarded: a failure is logged and the next one runs. The
// first registration installs the handlers (atexit, at_quick_exit, the terminate handler,
// which then calls the one before it).
//
// Functions
//   AtProcessEnd(release)    registers `release` while the object exists.
//   ~AtProcessEnd()          unregisters it without running it.
//   RunProcessEndReleases()  runs every registered release now and unregisters them.

#include <QtGlobal>

#include <functional>

namespace kx4 {

class AtProcessEnd final {
public:
    explicit AtProcessEnd(std::function<void()> release);
    ~AtProcessEnd();
    Q_DISABLE_COPY_MOVE(AtProcessEnd)

private:
    unsigned long long m_id;
};

void RunProcessEndReleases();

} // namespace kx4
