#pragma once
// The one guard for the program's event boundaries. Qt is not exception-safe, and a failure
// that escapes a handler into Qt's dispatch (a signal, a timer, the port's received-data
// event) leaves that source silent or ends the program. So every boundary runs its handler
// under RunGuarded and says where a caught failure goes; only where differs between them.
// Needs no widgets: the receive interpreter uses it too.

#include "platform/exceptions.h"

#include <utility>

namespace kx4 {

// Runs `call`. A failure of the program's exception family that escapes it is passed to
// `onFailure` and ends there; anything outside the family passes through untouched.
template <typename Call, typename OnFailure>
void RunGuarded(Call &&call, OnFailure &&onFailure)
{
    try {
        std::forward<Call>(call)();
    } catch (const Exception &failure) {
        std::forward<OnFailure>(onFailure)(failure);
    }
}

} // namespace kx4
