#pragma once
// Keystrokes first in, first out, in a fixed ring of as many places as the PC's keyboard buffer
// has: a keystroke that comes on top of a full ring is dropped, as the PC's keyboard drops it,
// so a flood of input never grows memory. The console's keyboard queue is one; the terminal
// host keeps one for the keys it decoded and the console has not taken yet.
#include <array>
#include <cstdint>

#include "console/key_codes.hpp"

namespace key_ring {

inline constexpr int capacity = 15;

struct KeyRing {
    std::array<key_codes::KeyStroke, capacity> slots{};
    std::uint8_t head = 0;
    std::uint8_t count = 0;
};

inline bool empty(const KeyRing& ring) { return ring.count == 0; }

// False when the ring was full and the keystroke dropped.
inline bool push(KeyRing& ring, key_codes::KeyStroke key) {
    if (ring.count == capacity) return false;
    ring.slots[(ring.head + ring.count) % capacity] = key;
    ++ring.count;
    return true;
}

// The oldest keystroke; the ring must not be empty.
inline key_codes::KeyStroke pop(KeyRing& ring) {
    const key_codes::KeyStroke key = ring.slots[ring.head];
    ring.head = static_cast<std::uint8_t>((ring.head + 1) % capacity);
    --ring.count;
    return key;
}

inline void clear(KeyRing& ring) { ring.head = ring.count = 0; }

}  // namespace key_ring
