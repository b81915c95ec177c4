/*
 * Decodes the bytes of a SWF string by its encoding, copying only when some byte is outside ASCII.
 * A borrowed result points into the input, so those bytes must outlive it.
 */
#include "core/scripting/swf_str_decode.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "wstr/utf8_check.hpp"

namespace pennon_core {
namespace {

// Windows-1252 0x80-0x9F; the five undefined bytes pass through as their
// control characters.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool all_ascii(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
}

}  // namespace

DecodedStr decode_swf_str(std::span<const std::uint8_t> bytes, pennon_common::tag_utils::Encoding encoding) {
    using pennon_wstr::WStr;
    using pennon_wstr::WString;
    // ASCII reads the same in both encodings, so this comes before the encoding is looked at;
    // empty input also ends here, as a borrowed view.
    if (all_ascii(bytes)) return WStr::from_bytes(bytes);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (encoding == pennon_common::tag_utils::Encoding::Windows1252) {
        WString out;
        // Only 0x80 to 0x9F need the table: 0x80 becomes U+20AC, while 0xE9 is already its own
        // code point, U+00E9.
        for (std::uint8_t b : bytes)
            out.push_char(b >= 0x80 && b < 0xA0 ? char32_t{kCp1252High[b - 0x80]} : char32_t{b});
        return out;
    }
    if (pennon_wstr::is_valid_utf8(text)) return WString::from_utf8(text);
    // Without a NUL the search gives the end and all bytes are decoded; C3 00 41 passes on C3
    // alone.
    auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return WString::from_utf8_bytes(bytes.first(static_cast<std::size_t>(nul - bytes.begin())));
}

}  // namespace pennon_core
