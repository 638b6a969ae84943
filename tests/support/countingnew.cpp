/*
 * Replaces global operator new and delete to count every allocation in the process and to make a
 * chosen one, or all of them, throw std::bad_alloc. FailAllocation(n) arms the allocation n places
 * ahead, counted from 0, and Allocations() reads the running total, which includes the allocations
 * that fail.
 */
#include "tests/support/countingnew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_allocations{0};
std::atomic<long> g_failIn{-1}; // the allocation, counted from 0, that fails; -1: none
std::atomic<bool> g_failAll{false};

// Counts the chosen allocation down; true for the one that is to fail.
bool failsNow()
{
    long left = g_failIn.load(std::memory_order_relaxed);
    // Counts down only while the value is non-negative, retrying the exchange so that concurrent
    // allocations each take their own step; the one that reads 0 fails and leaves -1, which
    // disarms the failure.
    while (left >= 0 && !g_failIn.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    return left == 0;
}
} // namespace

std::size_t kx4::test::Allocations()
{
    return g_allocations.load(std::memory_order_relaxed);
}

void kx4::test::FailAllocation(long n)
{
    g_failIn.store(n, std::memory_order_relaxed);
}

bool kx4::test::AllocationFailurePending()
{
    return g_failIn.load(std::memory_order_relaxed) >= 0;
}

void kx4::test::FailAllAllocations(bool fail)
{
    g_failAll.store(fail, std::memory_order_relaxed);
}

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_failAll.load(std::memory_order_relaxed) || failsNow())
        throw std::bad_alloc();
    // A zero-size request still gets one byte, so a usable non-null pointer comes back.
    if (void *p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
