#pragma once
// hosts/terminal/tty_device.hpp for the terminal host's in-process tests: the keyboard is a
// pipe the test writes into, the screen a string of every byte sent, the size whatever the test
// sets. Reads are counted; the way out throws instead of ending the process.
#include <cstddef>
#include <string>
#include <string_view>

namespace fake_tty {

// Thrown where the real device would end the process.
struct Ended {
    int code;
};

// Bytes as if typed: they wait in the pipe until the host reads them.
void type(std::string_view bytes);
// Bytes typed and not yet read by the host.
std::size_t unread();
// The host's reads of the keyboard since the start.
int reads();

void set_size(int columns, int rows);

// Everything the host has sent, and a way to take it, leaving nothing.
const std::string& sent();
std::string take_sent();

}  // namespace fake_tty
