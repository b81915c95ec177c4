#pragma once
// The platform-neutral pieces of the search for a system face that has a
// character no font of a text can draw: the glyph test of a face, the order
// of the CJK faces for the user's language, the candidate names, and how a
// character is named in log lines.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pennon_frontend {

enum class Cjk : std::uint8_t { Japanese = 0, Korean = 1, SimplifiedChinese = 2, TraditionalChinese = 3 };

// The four variants in the order to try for a language (primary subtag,
// optional script and region subtags); no language keeps the start order.
std::array<Cjk, 4> cjk_order_for_language(std::optional<std::string_view> language,
                                          std::optional<std::string_view> script = std::nullopt,
                                          std::optional<std::string_view> region = std::nullopt);

// Naming schemes of the candidate table.
enum class NameColumn : std::uint8_t { WindowsFamily = 0, MacFamily = 1, LinuxFamily = 2, MacPostScript = 3 };

// For each variant in order, its names in the column, each with the variant.
std::vector<std::pair<std::string, Cjk>> tagged_candidate_names(std::span<const Cjk> order, NameColumn column);
// The general candidate names tried after the CJK ones.
std::span<const char* const> general_candidate_names(NameColumn column);

// Whether the face's Unicode character maps give `c` a glyph; false for data
// that holds no such face.
bool face_has_char(std::span<const std::uint8_t> font_data, std::uint32_t face_index, char32_t c);
// The same for many characters, the face parsed once: one answer a character.
std::vector<bool> face_has_chars(std::span<const std::uint8_t> font_data, std::uint32_t face_index,
                                 std::span<const char32_t> chars);

// "Kana (U+30A2)", "U+0041": a character as log lines name it.
std::string describe_char(char32_t c);

}  // namespace pennon_frontend
