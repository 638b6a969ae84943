#pragma once
// Every operator new of the program counted, and failed on request, for a test or benchmark
// that shows a path allocates nothing or survives an allocation that fails. Link
// countingnew.cpp into the program: it replaces the global operator new and delete, which a
// program may do once.

#include <cstddef>

namespace kx4::test {

// The operator new calls so far, on every thread.
std::size_t Allocations();

// The `n`-th operator new from now on (0: the next one) throws std::bad_alloc; -1: none.
void FailAllocation(long n);
// True while the allocation FailAllocation chose has not come yet.
bool AllocationFailurePending();
// While true, every operator new throws std::bad_alloc: no memory at all.
void FailAllAllocations(bool fail);

} // namespace kx4::test
