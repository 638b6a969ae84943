#pragma once
// The application's exception hook: where a failure goes that escapes a menu command, a timer
// tick or the window's close (TApplication::HandleFailure hands it here). The main window
// installs its log. Failures met elsewhere (the port's events, the interpreter, the recorder)
// go to the ExceptionSink their owner gave them, not through this hook.

#include <functional>

namespace kx4 {

class Exception;

using ExceptionHook = std::function<void(const Exception &)>;

// Replaces the installed hook; an empty hook uninstalls it.
void SetExceptionHook(ExceptionHook hook);
bool HasExceptionHook();

// Passes `e` to the installed hook. EAbort is swallowed without trace. With no hook installed,
// or when the hook itself fails, the failure is rethrown to the caller (copied as an Exception
// of the same class name and message).
void HandleException(const Exception &e);

} // namespace kx4
