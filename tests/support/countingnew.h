#pragma once
// Every operator new of the program counted, for a test or benchmark that shows a path
// allocates nothing. Link countingnew.cpp into the program: it replaces the global operator
// new and delete, which a program may do once.

#include <cstddef>

namespace kx4::test {

// The operator new calls so far, on every thread.
std::size_t Allocations();

} // namespace kx4::test
