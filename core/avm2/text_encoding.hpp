#pragma once
// Character sets named by the WHATWG Encoding Standard's labels, and the
// conversions of readMultiByte and writeMultiByte: the single-byte and
// UTF-16 forms here, the others through ICU's converters.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_core::avm2::text_encoding {

// An encoding of the standard, by its index in the table.
struct Encoding {
    uint8_t id = 0;
    friend bool operator==(Encoding, Encoding) = default;
};

// By label: ASCII case ignored, surrounding ASCII white space trimmed; none
// when the label names no encoding.
std::optional<Encoding> for_label(std::string_view label);
// The standard's name of an encoding ("UTF-8", "windows-1252", "Shift_JIS").
std::string_view name(Encoding e);
Encoding utf8();
Encoding utf16le();
Encoding utf16be();

// The standard's decode with byte-order-mark sniffing: a UTF-8 or UTF-16
// mark chooses that form (the mark dropped); malformed input becomes U+FFFD.
std::u16string decode(Encoding e, std::span<const uint8_t> bytes);
// The standard's encoder; a character the encoding cannot hold is written
// as "&#" decimal digits ";". UTF-16 forms write code units, no mark.
// Unpaired surrogates in `text` count as U+FFFD.
std::vector<uint8_t> encode(Encoding e, std::u16string_view text);

// readMultiByte's text: the label looked up (unknown: UTF-8); UTF-8 skips a
// leading mark of its own and decodes by the AVM1 rules (ending at a zero
// byte), the others decode as above; the text ends before its first U+0000.
std::u16string read_multi_byte_text(std::string_view label, std::span<const uint8_t> bytes);
// writeMultiByte's bytes: the label looked up (unknown: UTF-8), then encode.
std::vector<uint8_t> write_multi_byte_bytes(std::string_view label, std::u16string_view text);

}  // namespace pennon_core::avm2::text_encoding
