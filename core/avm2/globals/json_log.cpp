/*
 * Turns a failed parse into a single warning that names the unit where it stopped and describes
 * the text mainly by classes of unit. log_failure hashes the text, drops repeats and applies the
 * rate limit first, so a suppressed failure costs little more than the hash. It then asks
 * describe_unit about the failing unit and text_shape about the units around it. text_shape walks
 * the text through piece, which turns one unit, escape or surrogate pair into a mark and says how
 * many units it used up. The limiter's state belongs to the thread, so no lock is needed.
 */
#include "core/avm2/globals/json_log.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>

#include "base/log.hpp"
#include "platform/clock.hpp"

namespace pennon_core::avm2::globals::json {

namespace {

using pennon_wstr::WStr;

bool is_high(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool ascii_letter(uint16_t u) { return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'); }
bool ascii_digit(uint16_t u) { return u >= '0' && u <= '9'; }
bool hex_digit(uint16_t u) { return ascii_digit(u) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'); }

// Unicode's Numeric units from 0xB2 up, for the common scripts.
bool numeric(uint16_t u) {
    return u == 0xB2 || u == 0xB3 || u == 0xB9 || (u >= 0xBC && u <= 0xBE) || (u >= 0x660 && u <= 0x669) ||
           (u >= 0x6F0 && u <= 0x6F9) || (u >= 0x966 && u <= 0x96F) || (u >= 0x2070 && u <= 0x2079) ||
           (u >= 0x2080 && u <= 0x2089) || (u >= 0x2150 && u <= 0x2189) || (u >= 0x2460 && u <= 0x249B) ||
           (u >= 0xFF10 && u <= 0xFF19);
}

bool white_space(uint16_t u) {
    return u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 ||
           u == 0x202F || u == 0x205F || u == 0x3000;
}

// Unicode's Alphabetic units from 0xAA up, for the common scripts.
bool alphabetic(uint16_t u) {
    if (u == 0xAA || u == 0xB5 || u == 0xBA) return true;
    // Each range returns its own answer, so the signs inside it that are not letters (here the
    // multiplication and division signs) are excluded on the spot.
    if (u >= 0xC0 && u <= 0x24F) return u != 0xD7 && u != 0xF7;
    if (u >= 0x250 && u <= 0x2C1) return true;
    if (u >= 0x370 && u <= 0x3FF) return u != 0x375 && u != 0x37E && u != 0x384 && u != 0x385 && u != 0x387;
    if (u >= 0x400 && u <= 0x52F) return u < 0x482 || u > 0x489;
    if (u >= 0x531 && u <= 0x587) return true;
    if (u >= 0x5D0 && u <= 0x5EA) return true;
    if (u >= 0x620 && u <= 0x64A) return true;
    if (u >= 0x904 && u <= 0x939) return true;
    if (u >= 0xE01 && u <= 0xE30) return true;
    if (u >= 0x1E00 && u <= 0x1FFF) return true;
    if (u >= 0x3041 && u <= 0x30FF) return u != 0x30A0 && u != 0x30FB;
    if (u >= 0x3400 && u <= 0x4DBF) return true;
    if (u >= 0x4E00 && u <= 0x9FFF) return true;
    if (u >= 0xAC00 && u <= 0xD7A3) return true;
    if (u >= 0xFF21 && u <= 0xFF3A) return true;
    if (u >= 0xFF41 && u <= 0xFF5A) return true;
    return false;
}

// One piece of the shape and its length in units.
std::pair<std::string, uint32_t> piece(WStr t, uint32_t i) {
    const uint16_t u = t.at(i);
    const uint32_t n = t.len();
    if (ascii_letter(u)) return {"a", 1};
    if (ascii_digit(u)) return {"9", 1};
    if (u == '\t') return {"\\t", 1};
    if (u == '\n') return {"\\n", 1};
    if (u == '\r') return {"\\r", 1};
    if (u < 0x20 || u == 0x7F) return {fmt::format("\\x{:02x}", u), 1};
    if (u == '\\') {
        if (i + 1 < n) {
            const uint16_t e = t.at(i + 1);
            if (e == '"' || e == '/' || e == '\\' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't')
                return {std::string("\\") + static_cast<char>(e), 2};
            // The last hex digit sits at i + 5. An escape cut off by the end of the text fails
            // this test, and only its backslash is taken further down.
            if (e == 'u' && i + 5 < n && hex_digit(t.at(i + 2)) && hex_digit(t.at(i + 3)) && hex_digit(t.at(i + 4)) &&
                hex_digit(t.at(i + 5))) {
                uint32_t v = 0;
                // The OR with 0x20 folds upper case to lower, so 'D' becomes 'd' and counts as 13.
                for (uint32_t k = 2; k < 6; ++k)
                    v = v * 16 + (ascii_digit(t.at(i + k)) ? t.at(i + k) - '0' : (t.at(i + k) | 0x20) - 'a' + 10);
                const auto digits = [&](uint32_t at) {
                    std::string s = "\\u";
                    for (uint32_t k = 2; k < 6; ++k) s += ascii_digit(t.at(at + k)) ? '9' : 'a';
                    return s;
                };
                // Copies the six units as they stand; the caller has checked that they are ASCII,
                // so the cast loses nothing.
                const auto raw = [&](uint32_t at) {
                    std::string s;
                    for (uint32_t k = 0; k < 6; ++k) s += static_cast<char>(t.at(at + k));
                    return s;
                };
                if (v < 0xD800 || v > 0xDFFF) return {digits(i), 6};
                if (v <= 0xDBFF && i + 11 < n && t.at(i + 6) == '\\' && t.at(i + 7) == 'u') {
                    uint32_t w = 0;
                    bool ok = true;
                    for (uint32_t k = 8; k < 12; ++k) {
                        const uint16_t c = t.at(i + k);
                        // A bad digit still goes into w, but ok keeps that value from being used.
                        if (!hex_digit(c)) ok = false;
                        w = w * 16 + (ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
                    }
                    if (ok && w >= 0xDC00 && w <= 0xDFFF) return {digits(i) + digits(i + 6), 12};
                }
                // An escaped half without its partner keeps its real digits, so the log shows
                // which surrogate stood alone.
                return {raw(i), 6};
            }
        }
        // For an unknown or incomplete escape only the backslash is used up; the next unit is then
        // classed by itself, so \q gives a backslash and an "a".
        return {"\\", 1};
    }
    if (u < 0x7F) return {std::string(1, static_cast<char>(u)), 1};
    if (u >= 0x80 && u <= 0x84) return {"~", 1};
    if (is_high(u) && i + 1 < n && is_low(t.at(i + 1))) return {"~", 2};
    // A lone half has no UTF-8 form, so the replacement character's three bytes stand in for it.
    // The pair test above must come first, or each half of a good pair would land here.
    if (is_high(u) || is_low(u)) return {"\xEF\xBF\xBD", 1};
    if (u >= 0xAA && alphabetic(u)) return {"a", 1};
    if (u >= 0xB2 && numeric(u)) return {"9", 1};
    if (u >= 0x85 && (white_space(u) || (u >= 0x200B && u <= 0x200F) || u == 0xFEFF))
        return {fmt::format("<U+{:04X}>", u), 1};
    return {"~", 1};
}

// Mixes in the low byte and then the high byte of each unit, in FNV-1a's order of XOR before
// multiply. Units are hashed by value, so the width in which the text is stored does not matter.
uint64_t text_hash(WStr t) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint32_t i = 0; i < t.len(); ++i) {
        const uint16_t u = t.at(i);
        h = (h ^ (u & 0xFF)) * 0x100000001b3ull;
        h = (h ^ (u >> 8)) * 0x100000001b3ull;
    }
    return h;
}

// The limiter's memory: a ring of hashes of the texts reported last, and the current window. Only
// the first `count` slots hold real hashes; `next` is the slot to write, which is the oldest one
// once the ring is full.
struct FailureLog {
    std::array<uint64_t, 64> recent{};
    uint32_t count = 0;
    uint32_t next = 0;
    std::optional<pennon_platform::Instant> window_start;
    uint32_t logged_in_window = 0;
    uint32_t not_logged = 0;
};

thread_local FailureLog g_log;

}  // namespace

std::string describe_unit(WStr t, uint32_t p) {
    if (p >= t.len()) return "the end of the text";
    const uint16_t u = t.at(p);
    if (ascii_letter(u)) return "a letter";
    if (ascii_digit(u)) return "a digit";
    if (u < 0x20 || u == 0x7F) return fmt::format("control 0x{:02x}", u);
    if (u < 0x7F) {
        // These two are escaped because the unit is shown between single quotes.
        if (u == '\'' || u == '\\') return fmt::format("'\\{}'", static_cast<char>(u));
        return fmt::format("'{}'", static_cast<char>(u));
    }
    if (is_high(u)) return p + 1 < t.len() && is_low(t.at(p + 1)) ? "a surrogate pair" : "a lone high surrogate";
    if (is_low(u))
        return p > 0 && is_high(t.at(p - 1)) ? "the second half of a surrogate pair" : "a lone low surrogate";
    if (u >= 0xAA && alphabetic(u)) return "a non-ASCII letter";
    if (u >= 0xB2 && numeric(u)) return "a non-ASCII digit";
    return fmt::format("U+{:04X}", u);
}

std::string text_shape(WStr t, uint32_t p) {
    const uint32_t n = t.len();
    if (n == 0) return {};
    const uint32_t head_end = std::min<uint32_t>(n, 120);
    // With p = 500 in a text of 1000 units, the head is 0 to 119 and the region 460 to 519; the
    // units between become one "...", and another follows at the end. With p = 150 the region
    // would start at 110, inside the head, so nothing is left out between them.
    const uint32_t region_start = p > 40 ? p - 40 : 0;
    const uint32_t region_end = std::min<uint32_t>(n, std::max<uint32_t>(p + 20, 120));
    std::string out;
    bool dropped = false;
    // The walk starts at 0 even when units are left out, so that it steps over whole escapes and
    // never begins in the middle of one. A piece that starts before region_end is written whole,
    // even if it reaches past it.
    for (uint32_t i = 0; i < region_end;) {
        auto [s, len] = piece(t, i);
        if (i >= head_end && i < region_start) {
            dropped = true;
        } else {
            if (dropped) out += "...";
            dropped = false;
            out += s;
        }
        i += len;
    }
    if (region_end < n) out += "...";
    return out;
}

// Repeats leave before the counters are touched, so they use up no place in the window and are not
// counted as unlogged.
void log_failure(WStr text, const Failure& failure) {
    FailureLog& log = g_log;
    const uint64_t h = text_hash(text);
    for (uint32_t i = 0; i < log.count; ++i)
        if (log.recent[i] == h) return;
    const auto now = pennon_platform::now();
    // A window opens with the first failure and is replaced by the first new one at least 60
    // seconds later. If the clock reads earlier than the start, the subtraction is skipped and the
    // old window stays.
    if (!log.window_start || (now >= *log.window_start && now - *log.window_start >= std::chrono::seconds(60))) {
        log.window_start = now;
        log.logged_in_window = 1;
    } else if (log.logged_in_window < 3) {
        ++log.logged_in_window;
    } else {
        // Stops at the maximum instead of wrapping to 0. The hash is not stored on this path, so
        // the same text can still be reported later.
        if (log.not_logged < UINT32_MAX) ++log.not_logged;
        return;
    }
    log.recent[log.next] = h;
    log.next = (log.next + 1) % 64;
    if (log.count < 64) ++log.count;
    // The count is read before it is cleared, so each line reports what was held back since the
    // line before it.
    const uint32_t skipped = log.not_logged;
    log.not_logged = 0;
    PENNON_WARN("pennon_core::avm2::globals::json",
                "AS3 JSON.parse failed: {} at code unit {} of {} ({}) ({} other failures not logged since the last "
                "line), the text's shape: {}",
                failure.reason ? failure.reason : "nested too deep", failure.position, text.len(),
                describe_unit(text, failure.position), skipped, text_shape(text, failure.position));
}

}  // namespace pennon_core::avm2::globals::json
