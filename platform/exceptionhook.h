#pragma once
// The one place a failure goes once the program runs: the application's exception hook.
// The main window installs its log there; code at an event boundary (the application's event
// dispatch, the serial port's received-data handler) hands what it catches to HandleException.

#include <functional>

class Exception;

using ExceptionHook = std::function<void(const Exception &)>;

// Replaces the installed hook; an empty hook uninstalls it.
void SetExceptionHook(ExceptionHook hook);
bool HasExceptionHook();

// Passes `e` to the installed hook. EAbort is swallowed without trace. With no hook installed,
// or when the hook itself fails, the failure is rethrown to the caller (copied as an Exception
// of the same class name and message).
void HandleException(const Exception &e);
