// The character-map test on face files built from fuzzed tables: the input's
// first byte picks a single face or a collection member, the next four the
// character, the rest is the character map (or, in a collection, two maps).
#include <cstddef>
#include <cstdint>

#include "frontend-utils/font_fallback.hpp"
#include "frontend-utils/fuzz/sfnt_builder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_frontend;
    if (size < 5) return 0;
    const std::uint8_t mode = data[0];
    const char32_t c =
        (char32_t{data[1]} << 24 | char32_t{data[2]} << 16 | char32_t{data[3]} << 8 | data[4]) % 0x110000;
    sfnt::Bytes rest(data + 5, data + size);
    if (mode & 1) {
        const std::size_t half = rest.size() / 2;
        sfnt::Bytes a(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(half));
        sfnt::Bytes b(rest.begin() + static_cast<std::ptrdiff_t>(half), rest.end());
        const auto file = sfnt::collection({a, b});
        (void)face_has_char(file, (mode >> 1) & 3, c);
    } else {
        const auto file = sfnt::face_with_cmap(rest);
        (void)face_has_char(file, 0, c);
        // The raw input as a face file of its own, too.
        (void)face_has_char(std::span(data, size), mode >> 1, c);
    }
    return 0;
}
