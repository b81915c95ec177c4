// Script text to number and numbers to text over arbitrary input. The first
// byte picks the SWF version, the width of the text and the parseInt radix;
// the first eight bytes are also formatted as a double, so every bit pattern
// goes through number-to-text.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/avm1/globals/global.hpp"
#include "core/avm1/value.hpp"

using namespace pennon_core::avm1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (size >= 8) {
        uint64_t bits;
        std::memcpy(&bits, data, 8);
        const std::string t = f64_to_text(std::bit_cast<double>(bits));
        if (t.size() > 32) __builtin_trap();
    }
    std::vector<uint16_t> units;
    pennon_wstr::WStr text;
    if (mode & 1) {
        units.resize(size / 2);
        if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
        text = pennon_wstr::WStr::from_wide(units);
    } else {
        text = pennon_wstr::WStr::from_bytes({data, size});
    }
    const uint8_t version = static_cast<uint8_t>((mode >> 1) % 8 + 4);
    (void)f64_to_text(string_to_f64(text, version));
    (void)f64_to_text(parse_float_impl(text, (mode & 0x10) != 0));
    const int radix = mode >> 5;
    (void)globals::parse_int_internal(text, radix == 0 ? std::nullopt : std::optional<int32_t>(radix * 5));
    (void)globals::escape_internal(text, (mode & 0x10) != 0);
    return 0;
}
