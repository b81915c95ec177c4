/*
 * Rearranges text from logical into visual order, for drawing by code that simply goes left to
 * right. The UTF-8 input is decoded to UTF-16 for ICU, with tables leading from each unit back to
 * its code point and from there to its bytes. ICU then supplies the visual runs of each paragraph,
 * and the output is assembled from the original bytes. Whenever ICU fails, or nothing needs
 * reordering, the text comes back unchanged.
 */
#include "desktop/gui/locale/bidi.hpp"

#include <unicode/locid.h>
#include <unicode/ubidi.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace pennon_gui::locale {
namespace {

// One code point of the text and where its bytes are. A byte that starts no
// valid sequence stands alone as U+FFFD, so that every input byte is kept.
struct BidiCodePoint {
    std::uint32_t byte_start;
    std::uint32_t byte_length;
};

struct BidiDecoded {
    std::u16string units;
    std::vector<BidiCodePoint> code_points;
    std::vector<std::uint32_t> unit_to_code_point;  // one entry per UTF-16 unit
};

// On any failure length stays 1 and U+FFFD is returned, so the caller advances by a single byte
// and tries again at the next one. The index i must lie inside s.
std::uint32_t bidi_decode_one(std::string_view s, std::size_t i, std::uint32_t& length) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    length = 1;
    if (c < 0x80) return c;
    std::uint32_t need = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 0;
    // The last continuation byte is at i + need, which has to be below the size; a sequence cut
    // off at the end fails here before anything past it is read.
    if (need == 0 || i + need >= s.size()) return 0xFFFD;
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three continuation bytes.
    std::uint32_t cp = c & (0x3F >> need);
    for (std::uint32_t k = 1; k <= need; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // The smallest value each length may encode, indexed by need. E0 80 80 decodes to 0, below
    // 0x800, and is rejected as overlong.
    static constexpr std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    length = need + 1;
    return cp;
}

BidiDecoded bidi_decode(std::string_view s) {
    BidiDecoded d;
    d.units.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t length = 1;
        std::uint32_t cp = bidi_decode_one(s, i, length);
        auto index = static_cast<std::uint32_t>(d.code_points.size());
        d.code_points.push_back({static_cast<std::uint32_t>(i), length});
        // Above U+FFFF a code point takes two units, both mapped to the same index. U+1F600
        // becomes D83D DE00, so unit positions from ICU can run ahead of code point positions.
        if (cp >= 0x10000) {
            d.units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            d.units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            d.unit_to_code_point.push_back(index);
            d.unit_to_code_point.push_back(index);
        } else {
            d.units.push_back(static_cast<char16_t>(cp));
            d.unit_to_code_point.push_back(index);
        }
        i += length;
    }
    return d;
}

char bidi_mirror_ascii(char c) {
    switch (c) {
        case '(': return ')';
        case ')': return '(';
        case '<': return '>';
        case '>': return '<';
        case '[': return ']';
        case ']': return '[';
        case '{': return '}';
        case '}': return '{';
        default: return c;
    }
}

struct UBiDiCloser {
    void operator()(UBiDi* b) const { ubidi_close(b); }
};
using BidiHandle = std::unique_ptr<UBiDi, UBiDiCloser>;

}  // namespace

// A tag ICU can't parse counts as left to right.
bool right_to_left(const pennon_desktop::LanguageIdentifier& language) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(language.text(), status);
    return U_SUCCESS(status) && locale.isRightToLeft();
}

std::string reorder_bidi(const pennon_desktop::LanguageIdentifier& language, std::string text) {
    if (text.empty()) return text;
    bool rtl = right_to_left(language);
    // ASCII holds no right-to-left or explicit directional character, so in a
    // left-to-right paragraph nothing in it can resolve to an odd level.
    if (!rtl && std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text;
    // ICU counts in 32-bit signed units.
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 2)) return text;
    // ICU keeps pointing at these units after ubidi_setPara instead of copying them, so d must
    // outlive both handles and stay unmodified while they are used.
    BidiDecoded d = bidi_decode(text);
    UErrorCode status = U_ZERO_ERROR;
    BidiHandle para(ubidi_open());
    BidiHandle line(ubidi_open());
    if (!para || !line) return text;
    auto level = static_cast<UBiDiLevel>(rtl ? 1 : 0);
    ubidi_setPara(para.get(), d.units.data(), static_cast<int32_t>(d.units.size()), level, nullptr, &status);
    const UBiDiLevel* levels = U_SUCCESS(status) ? ubidi_getLevels(para.get(), &status) : nullptr;
    if (U_FAILURE(status) || levels == nullptr) return text;
    bool any_odd = false;
    // With no odd level there is no right-to-left run, so visual order equals logical order.
    for (std::size_t i = 0; i < d.units.size() && !any_odd; ++i) any_odd = (levels[i] & 1) != 0;
    if (!any_odd) return text;

    std::string out;
    out.reserve(text.capacity());
    auto append_code_point = [&](std::uint32_t index, bool mirror) {
        const BidiCodePoint& cp = d.code_points[index];
        // Bytes are copied from the input, so an invalid byte survives as itself and not as
        // U+FFFD. It also has length 1, but the mirror function returns it unchanged.
        if (mirror && cp.byte_length == 1) out += bidi_mirror_ascii(text[cp.byte_start]);
        else out.append(text, cp.byte_start, cp.byte_length);
    };
    int32_t paragraphs = ubidi_countParagraphs(para.get());
    // Each paragraph is laid out as one line of its own, which keeps the paragraphs in their
    // original order.
    for (int32_t p = 0; p < paragraphs; ++p) {
        int32_t start = 0, limit = 0;
        ubidi_getParagraphByIndex(para.get(), p, &start, &limit, nullptr, &status);
        ubidi_setLine(para.get(), start, limit, line.get(), &status);
        int32_t runs = U_SUCCESS(status) ? ubidi_countRuns(line.get(), &status) : 0;
        // Whatever has been gathered in out is dropped, so a caller never sees half-reordered
        // text.
        if (U_FAILURE(status)) return text;
        for (int32_t r = 0; r < runs; ++r) {
            int32_t run_start = 0, run_length = 0;
            UBiDiDirection dir = ubidi_getVisualRun(line.get(), r, &run_start, &run_length);
            if (run_length <= 0) continue;
            // Run positions count from the start of the line, hence the added start. For two Latin
            // letters followed by two Hebrew ones in a left-to-right paragraph, the second run has
            // first 2 and last 3, and the output order is 0, 1, 3, 2.
            std::uint32_t first = d.unit_to_code_point[static_cast<std::size_t>(start + run_start)];
            std::uint32_t last = d.unit_to_code_point[static_cast<std::size_t>(start + run_start + run_length - 1)];
            if (dir == UBIDI_RTL) {
                // Testing before decrementing lets the unsigned index reach 0 without wrapping
                // round.
                for (std::uint32_t k = last + 1; k-- > first;) append_code_point(k, true);
            } else {
                for (std::uint32_t k = first; k <= last; ++k) append_code_point(k, false);
            }
        }
    }
    return out;
}

}  // namespace pennon_gui::locale
