// The system's logic never allocates: a whole run through menus, list and viewer, with a counting
// global allocator switched on while the program runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/support/program_fixture.hpp"
#include "tests/support/scripted_host.hpp"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// The replacement pairs malloc with free itself; GCC cannot see that through the operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {

using namespace scripted;
using NoAllocation = ProgramFixture;

TEST_F(NoAllocation, AWholeRunAllocatesNothing) {
    Micros t = ms(8000);
    const auto next = [&t](Micros step) { return t += step; };
    extended_key(t, down);                 // art1cls
    key(next(ms(3000)), enter);
    extended_key(next(ms(1000)), down);
    key(next(ms(1000)), enter);            // arti 2 in the viewer
    extended_key(next(ms(1000)), page_down);
    extended_key(next(ms(1000)), end);
    key(next(ms(1000)), 'Q');
    key(next(ms(1000)), esc);
    key(next(ms(1000)), esc);
    key(next(ms(3000)), ';');              // help
    key(next(ms(1000)), 'x');
    key(next(ms(3000)), esc);
    record_frames(false);
    counting = true;
    const int code = run_program();
    counting = false;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
