/*
 * Supplies the parts of a fallback-font search that need no system font API: candidate face names,
 * their order for a language, and a glyph test on raw font bytes. The order from
 * cjk_order_for_language feeds tagged_candidate_names, which keeps each name paired with its
 * variant, and general_candidate_names covers the other scripts. face_has_chars then tells whether
 * the bytes of a face can draw the characters wanted. Nothing is kept between calls: the name
 * tables are constant, and each glyph test opens and closes a FreeType library of its own.
 */
#include "frontend-utils/font_fallback.hpp"

#include <ft2build.h>

#include <algorithm>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fmt/format.h>

namespace pennon_frontend {
namespace {

using Names = std::vector<const char*>;

// [variant][column]
const std::array<std::array<Names, 4>, 4> kCjkNames{{
    {{{"Yu Gothic UI", "Yu Gothic", "MS UI Gothic", "MS Gothic"},
      {"Hiragino Sans", "Hiragino Kaku Gothic ProN"},
      {"Noto Sans CJK JP", "Noto Sans JP", "Source Han Sans JP", "Source Han Sans", "IPAexGothic", "IPAGothic"},
      {"HiraginoSans-W3", "HiraKakuProN-W3"}}},
    {{{"Malgun Gothic"},
      {"Apple SD Gothic Neo", "AppleGothic"},
      {"Noto Sans CJK KR", "Noto Sans KR", "Source Han Sans KR", "NanumGothic"},
      {"AppleSDGothicNeo-Regular"}}},
    {{{"Microsoft YaHei UI", "Microsoft YaHei", "SimSun"},
      {"PingFang SC", "Hiragino Sans GB", "Heiti SC", "STHeiti"},
      {"Noto Sans CJK SC", "Noto Sans SC", "Source Han Sans SC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei"},
      {"PingFangSC-Regular", "STHeitiSC-Light"}}},
    {{{"Microsoft JhengHei UI", "Microsoft JhengHei"},
      {"PingFang TC", "PingFang HK", "Heiti TC"},
      {"Noto Sans CJK TC", "Noto Sans CJK HK", "Noto Sans TC", "Source Han Sans TC"},
      {"PingFangTC-Regular", "PingFangHK-Regular", "STHeitiTC-Light"}}},
}};

constexpr std::array kGeneralWindows{
    "Segoe UI",       "Segoe UI Symbol", "Leelawadee UI", "Nirmala UI",      "Segoe UI Historic",
    "Segoe UI Emoji", "MingLiU-ExtB",    "SimSun-ExtB",   "Meiryo UI",       "Meiryo",
    "Yu Mincho",      "MS Mincho",       "SimHei",        "DengXian",        "PMingLiU",
    "Gulim",          "Dotum",           "Batang",        "Arial Unicode MS"};
constexpr std::array kGeneralMac{"Arial Unicode MS",    "Apple Symbols",    "Thonburi",
                                 "Kohinoor Devanagari", "Hiragino Sans TC", "Songti SC"};
constexpr std::array kGeneralLinux{"Droid Sans Fallback", "DejaVu Sans", "Noto Sans Symbols", "Noto Sans Symbols2"};
constexpr std::array kGeneralMacPs{"Thonburi",
                                   "KohinoorDevanagari-Regular",
                                   "KohinoorBangla-Regular",
                                   "KohinoorTelugu-Regular",
                                   "GeezaPro",
                                   "AppleSymbols",
                                   "HiraMinProN-W3"};

// Judges by platform and encoding ids whether a map is keyed by Unicode code points. Platform 0 is
// Unicode itself; platform 3 is Windows, where encoding 1 covers the Basic Multilingual Plane and
// 10 the full range. Others, such as the Windows symbol map (3, 0), are turned away, as a hit
// there would be for some other character code.
bool is_unicode_map(FT_CharMap cm) {
    if (cm->platform_id == 0) return true;
    if (cm->platform_id != 3) return false;
    if (cm->encoding_id == 1) return true;
    if (cm->encoding_id != 10) return false;
    // The full-range encoding counts only with a format that stores 32-bit groups. FreeType
    // answers -1 when it can't tell the format, which is refused too.
    const auto format = FT_Get_CMap_Format(cm);
    return format == 12 || format == 13;
}

// Rotates the stretch that ends at v, so the others keep their relative order: Korean in
// [Simplified, Traditional, Japanese, Korean] gives [Korean, Simplified, Traditional, Japanese]. v
// must be in the array, since it + 1 is formed without a check.
void move_to_front(std::array<Cjk, 4>& order, Cjk v) {
    auto it = std::find(order.begin(), order.end(), v);
    std::rotate(order.begin(), it, it + 1);
}

}  // namespace

std::array<Cjk, 4> cjk_order_for_language(std::optional<std::string_view> language,
                                          std::optional<std::string_view> script,
                                          std::optional<std::string_view> region) {
    std::array<Cjk, 4> order{Cjk::SimplifiedChinese, Cjk::TraditionalChinese, Cjk::Japanese, Cjk::Korean};
    // The comparisons below know only two-letter lowercase subtags, so "zho" keeps the start
    // order.
    if (!language || language->size() != 2) return order;
    if (*language == "ja") move_to_front(order, Cjk::Japanese);
    else if (*language == "ko") move_to_front(order, Cjk::Korean);
    else if (*language == "zh") {
        bool traditional = false;
        // A script outranks the region, which is read only when no script was given: zh-Hans-TW
        // keeps Simplified first, while zh-TW moves Traditional ahead.
        if (script) traditional = *script == "Hant";
        else if (region) traditional = *region == "HK" || *region == "TW" || *region == "MO";
        if (traditional) move_to_front(order, Cjk::TraditionalChinese);
    }
    return order;
}

// The enum values serve as indices into kCjkNames, so the enums and the table must keep the same
// order. [Korean, Japanese] in the MacPostScript column gives AppleSDGothicNeo-Regular tagged
// Korean, then HiraginoSans-W3 and HiraKakuProN-W3 tagged Japanese.
std::vector<std::pair<std::string, Cjk>> tagged_candidate_names(std::span<const Cjk> order, NameColumn column) {
    std::vector<std::pair<std::string, Cjk>> out;
    for (Cjk v : order)
        for (const char* name : kCjkNames[static_cast<std::size_t>(v)][static_cast<std::size_t>(column)])
            out.emplace_back(name, v);
    return out;
}

// The span points into the constant arrays above, so it stays valid for the whole process.
std::span<const char* const> general_candidate_names(NameColumn column) {
    switch (column) {
        case NameColumn::WindowsFamily: return kGeneralWindows;
        case NameColumn::MacFamily: return kGeneralMac;
        case NameColumn::LinuxFamily: return kGeneralLinux;
        case NameColumn::MacPostScript: return kGeneralMacPs;
    }
    return {};
}

std::vector<bool> face_has_chars(std::span<const std::uint8_t> font_data, std::uint32_t face_index,
                                 std::span<const char32_t> chars) {
    std::vector<bool> found(chars.size(), false);
    // FreeType reads the bits above the low 16 of a face index as a named instance of a variable
    // font, so a larger number would not mean a plain face.
    if (font_data.empty() || face_index > 0xFFFF || chars.empty()) return found;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return found;
    FT_Face face = nullptr;
    // FreeType reads the bytes in place without a copy, so the face has to be closed before the
    // caller may release them.
    if (FT_New_Memory_Face(lib, font_data.data(), static_cast<FT_Long>(font_data.size()),
                           static_cast<FT_Long>(face_index), &face) == 0) {
        for (FT_Int i = 0; i < face->num_charmaps; ++i) {
            FT_CharMap cm = face->charmaps[i];
            // Variation-selector maps (format 14) also carry platform 0, but FT_Set_Charmap
            // refuses them, and the loop goes on to the next map.
            if (!is_unicode_map(cm) || FT_Set_Charmap(face, cm) != 0) continue;
            // Index 0 is the missing glyph. Characters already found are skipped, so a later map
            // without them can't undo an earlier hit.
            for (std::size_t k = 0; k < chars.size(); ++k)
                if (!found[k]) found[k] = FT_Get_Char_Index(face, chars[k]) != 0;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return found;
}

// The answer has one entry for each character even when the data holds no face, so [0] is valid.
bool face_has_char(std::span<const std::uint8_t> font_data, std::uint32_t face_index, char32_t c) {
    return face_has_chars(font_data, face_index, {&c, 1})[0];
}

std::string describe_char(char32_t c) {
    auto in = [c](char32_t lo, char32_t hi) { return c >= lo && c <= hi; };
    const char* what = nullptr;
    if (in(0xFF66, 0xFF9F) || in(0x3040, 0x30FF) || in(0x31F0, 0x31FF)) what = "Kana";
    else if (in(0xAC00, 0xD7AF) || in(0x3130, 0x318F) || in(0x1100, 0x11FF)) what = "Hangul";
    else if (in(0x20000, 0x3FFFF) || in(0x3400, 0x4DBF) || in(0x4E00, 0x9FFF) || in(0xF900, 0xFAFF)) what = "Han";
    else if (in(0xFFA0, 0xFFEF) || in(0xFF00, 0xFF65) || in(0x3000, 0x303F)) what = "CJK punctuation";
    else if (in(0x0E00, 0x0E7F)) what = "Thai";
    else if (in(0x0900, 0x0DFF)) what = "Indic";
    // Four digits are the minimum, not a limit: U+1F600 is in none of the ranges and comes out as
    // plain "U+1F600".
    const auto code = fmt::format("U+{:04X}", static_cast<std::uint32_t>(c));
    return what ? fmt::format("{} ({})", what, code) : code;
}

}  // namespace pennon_frontend
