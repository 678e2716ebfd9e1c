// The system's logic never allocates: a whole run through menus, list and viewer, with a counting
// global allocator switched on while the program runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "hosts/terminal/frame_encoder.hpp"
#include "tests/support/program_fixture.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "tools/scripted_run/scripted_run.hpp"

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
    extended_key(t, down);  // art1cls
    key(next(ms(3000)), enter);
    extended_key(next(ms(1000)), down);
    key(next(ms(1000)), enter);  // arti 2 in the viewer
    extended_key(next(ms(1000)), page_down);
    extended_key(next(ms(1000)), end);
    key(next(ms(1000)), 'Q');
    key(next(ms(1000)), esc);
    key(next(ms(1000)), esc);
    key(next(ms(3000)), ';');  // help
    key(next(ms(1000)), 'x');
    key(next(ms(3000)), esc);
    count_frames_only();
    counting = true;
    const int code = scripted_run::run_program();
    counting = false;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(allocations.load(), 0);
}

// What the terminal host does for each present: encoding a frame, with the scrolls it weighs,
// allocates nothing either.
TEST_F(NoAllocation, EncodingEveryFrameForTheTerminalAllocatesNothing) {
    Micros t = ms(8000);
    const auto next = [&t](Micros step) { return t += step; };
    extended_key(t, down);
    key(next(ms(3000)), enter);
    key(next(ms(1000)), enter);  // arti 1 in the viewer
    for (const std::uint8_t k : {down, down, up, page_down, page_up, end, home}) extended_key(next(ms(1000)), k);
    key(next(ms(1000)), esc);
    key(next(ms(1000)), esc);
    key(next(ms(3000)), esc);
    ASSERT_EQ(scripted_run::run_program(), 0);

    frame_encoder::Terminal terminal;
    frame_encoder::Shown shown;
    frame_encoder::forget(shown);
    const auto out = std::make_unique<frame_encoder::Output>();
    counting = true;
    for (const Frame& frame : frames()) {
        out->size = 0;
        frame_encoder::encode(terminal, window_size::Window{}, shown, frame.grid, frame.cursor, *out);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
