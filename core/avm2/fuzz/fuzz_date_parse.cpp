// Date.parse's text reader over arbitrary text in either width (the first
// byte picks the width and a fixed local offset). A parsed time must be a
// whole number of milliseconds inside the dates' range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/avm2/date_object.hpp"
#include "core/avm2/date_parse.hpp"
#include "core/avm2/date_zone.hpp"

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
    FixedDateZone zone(static_cast<int32_t>(mode >> 1) * 900 - 43200, DateTime{});
    const auto t = parse_date_text(text, DateZone{0, &zone});
    if (t && (!std::isfinite(*t) || *t != std::trunc(*t) || std::fabs(*t) > 8.4e15)) __builtin_trap();
    return 0;
}
