// Provisional: replaced by the terminal host.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "console/host.hpp"
namespace host {
void start() {}
void present(const screen::ScreenImage&, const screen::Cursor&) {}
Input poll_input() { return Input{}; }
bool take_break() { return false; }
// With a deadline of forever the process ends with status 0 instead of waiting; otherwise it
// sleeps in 1 ms steps until now() reaches the deadline, so it can overshoot by up to a step. The
// flag is ignored.
void wait_until(Micros deadline, bool) {
    if (deadline == forever) std::exit(0);
    while (now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
// Microseconds of the steady clock since its own epoch; only differences and deadlines mean
// anything.
Micros now() {
    return static_cast<Micros>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
void bell() {}
void write_stdout(std::string_view text) { (void)!::write(1, text.data(), text.size()); }
// _Exit ends at once, running no atexit handlers and flushing no stdio buffers.
void exit_process(std::uint8_t code) { std::_Exit(code); }
}  // namespace host
