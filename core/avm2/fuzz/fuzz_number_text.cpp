// Script text to number and back over arbitrary input. The first byte picks
// the SWF version, the strictness, the radix and the width of the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/avm2/number_format.hpp"
#include "core/avm2/number_parse.hpp"

using namespace pennon_core::avm2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    std::vector<uint16_t> units;
    WStr text;
    if (mode & 1) {
        units.resize(size / 2);
        if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
        text = WStr::from_wide(units);
    } else {
        text = WStr::from_bytes({data, size});
    }
    const uint8_t version = (mode & 2) ? 10 : 11;
    const bool strict = (mode & 4) != 0;
    char buf[40];
    if (auto d = string_to_f64(text, version, strict)) number_format::format_number(*d, buf);
    const double i = string_to_int(text, (mode >> 3) % 40, strict);
    number_format::format_number(i, buf);
    WStr rest = text;
    skip_spaces(rest);
    return 0;
}
