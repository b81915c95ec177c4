#pragma once
// Text that ActionScript 1/2 loads from the network: the decoding of a body
// and the parsing of form-encoded variables. The code-page flag is the
// player's System.useCodepage: on, bytes are Windows-1252 rather than UTF-8.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pennon_loading {

// A UTF-8 mark wins, then the code page, then a UTF-16 mark (either order),
// else lenient UTF-8 up to the first NUL.
std::string decode_loaded_text(std::span<const std::uint8_t> bytes, bool use_codepage);

// Name/value pairs in text order: pieces split at "&" (empty ones skipped),
// at the first "=", "+" as a space and "%XX" as one byte.
std::vector<std::pair<std::string, std::string>> parse_form(std::string_view text, bool use_codepage);

// The text of a variables body for a clip, and the code-page flag to parse
// it with: the code page unless a UTF-8 mark says otherwise; for movies
// before version 6 a byte-order mark or else Windows-1252 with bad input
// replaced; otherwise as decode_loaded_text.
struct FormText {
    std::string text;
    bool use_codepage = false;
};
FormText decode_form_body(std::span<const std::uint8_t> bytes, bool use_codepage, std::uint8_t root_version);

// ActionScript 3 text bodies: a UTF-8 mark removed, a UTF-16 mark in
// either order read as that (a last odd byte dropped), anything else UTF-8;
// bad input replaced, never refused.
std::string strip_bom(std::span<const std::uint8_t> bytes);

// The web's decoding with UTF-8 as the fallback: marks as above, every
// malformed unit (a last odd byte too) one U+FFFD.
std::string decode_web_text(std::span<const std::uint8_t> bytes);

// UTF-8 with every malformed sequence one U+FFFD, no mark looked for.
std::string utf8_lossy(std::span<const std::uint8_t> bytes);

// Single bytes as Windows-1252 characters, as UTF-8.
std::string windows_1252_to_utf8(std::span<const std::uint8_t> bytes);

}  // namespace pennon_loading
