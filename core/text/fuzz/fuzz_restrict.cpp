// Reads bytes as a restrict string (Latin-1 or UTF-16) and filters text
// through it: every character that passes is allowed, and the ranges stay
// sorted, merged and ordered.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/text/edit_restrict.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool is_wide = data[0] & 1;
    ++data;
    --size;
    std::vector<std::uint16_t> wide;
    pennon_wstr::WStr s;
    if (is_wide) {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            wide.push_back(static_cast<std::uint16_t>(data[i] | data[i + 1] << 8));
        s = pennon_wstr::WStr::from_wide(wide);
    } else {
        s = pennon_wstr::WStr::from_bytes({data, size});
    }
    const auto r = pennon_text::EditTextRestrict::parse(s);
    for (const auto* ranges : {&r.allowed(), &r.disallowed()})
        for (std::size_t i = 0; i < ranges->size(); ++i) {
            const auto [lo, hi] = (*ranges)[i];
            if (lo > hi || (i > 0 && (*ranges)[i - 1].second + 1 >= lo)) {
                std::fprintf(stderr, "restrict ranges out of order\n");
                std::abort();
            }
        }
    const pennon_wstr::WString filtered = r.filter(s);
    for (std::uint32_t i = 0; i < filtered.len(); ++i) {
        const std::uint16_t u = filtered.at(i);
        if (u >= 0xD800 && u <= 0xDFFF) continue;  // halves of allowed astral characters
        if (!r.allows(u)) {
            std::fprintf(stderr, "a refused character passed\n");
            std::abort();
        }
    }
    return 0;
}
