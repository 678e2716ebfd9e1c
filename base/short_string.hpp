#pragma once
// A length-prefixed string of fixed capacity, the system's only string type. Storing a longer
// text keeps its first `Capacity` characters; nothing here allocates.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

template <std::size_t Capacity>
struct ShortString {
    static_assert(Capacity >= 1 && Capacity <= 255);
    std::uint8_t length = 0;
    std::array<char, Capacity> chars{};

    constexpr ShortString() = default;
    constexpr ShortString(std::string_view text) { assign(text); }  // NOLINT: implicit by design

    constexpr void assign(std::string_view text) {
        length = static_cast<std::uint8_t>(text.size() < Capacity ? text.size() : Capacity);
        for (std::size_t i = 0; i < length; ++i) chars[i] = text[i];
    }
    constexpr void clear() { length = 0; }
    [[nodiscard]] constexpr std::string_view view() const { return {chars.data(), length}; }
    [[nodiscard]] constexpr std::size_t size() const { return length; }
    [[nodiscard]] constexpr bool empty() const { return length == 0; }
    static constexpr std::size_t capacity() { return Capacity; }
};

template <std::size_t A, std::size_t B>
constexpr bool operator==(const ShortString<A>& a, const ShortString<B>& b) {
    return a.view() == b.view();
}
template <std::size_t A>
constexpr bool operator==(const ShortString<A>& a, std::string_view b) {
    return a.view() == b;
}
