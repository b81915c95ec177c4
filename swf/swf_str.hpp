#pragma once
// A string as stored in a SWF: the bytes before the terminating NUL, borrowed
// from the reader's input, with no encoding attached (UTF-8 from SWF 6,
// Windows-1252 below; the users decode).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace swf {

class SwfStr {
public:
    constexpr SwfStr() = default;
    constexpr explicit SwfStr(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    static SwfStr from_str(std::string_view s) {
        return SwfStr({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    }

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    // The raw bytes as a char view (for logs and comparisons only).
    std::string_view as_view() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

    friend bool operator==(const SwfStr& a, const SwfStr& b) { return a.as_view() == b.as_view(); }
    friend bool operator==(const SwfStr& a, std::string_view b) { return a.as_view() == b; }

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace swf
