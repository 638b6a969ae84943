/*
 * Keeps one hook in a function-local static, created on first use, and routes each failure to it,
 * dropping EAbort and its subclasses.
 */
#include "exceptionhook.h"

#include "exceptions.h"

namespace kx4 {

namespace {

ExceptionHook &installedHook()
{
    static ExceptionHook hook;
    return hook;
}

} // namespace

void SetExceptionHook(ExceptionHook hook)
{
    installedHook() = std::move(hook);
}

bool HasExceptionHook()
{
    return static_cast<bool>(installedHook());
}

void HandleException(const Exception &e)
{
    if (dynamic_cast<const EAbort *>(&e))
        return;
    // Without a hook, a StoredException copy keeps the class name and message for the caller.
    if (!installedHook())
        throw StoredException(e);
    installedHook()(e);
}

} // namespace kx4
