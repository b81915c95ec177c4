/*
 * Compiles script patterns with PCRE2 and runs them over UTF-8, while callers give and receive
 * UTF-16 indices. A find compiles if needed, refreshes the cached text, turns the start index into
 * a byte offset, matches, then maps the byte positions back to units. Both mappings share one
 * cursor in the cache, which is cheap to move forward but returns to the end of the ASCII prefix
 * to go back. Changing the source or flags discards the program, and the next use compiles again.
 */
#include "core/avm2/regexp.hpp"

// Must come before the include: it makes the plain pcre2_ names stand for the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "wstr/utf8_encode.hpp"

namespace pennon_core::avm2 {

namespace {

// What a find may spend before it counts as no match: backtracking on
// hostile patterns is exponential and no script check runs inside it.
constexpr uint32_t kMatchLimit = 5'000'000;
// PCRE2 takes this limit in KiB, so the value is 64 MiB.
constexpr uint32_t kHeapLimitKiB = 64 * 1024;

size_t utf8_width(unsigned char lead) noexcept {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

std::u16string utf8_to_utf16(std::string_view s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const size_t w = utf8_width(lead);
        // Keeps the payload bits of the lead byte: the mask is 0x1F for width 2, 0x0F for 3 and
        // 0x07 for 4. Bytes F0 9F 98 80 give 0x1F600, which is pushed below as D83D DE00.
        uint32_t c = w == 1 ? lead : lead & (0xFF >> (w + 1));
        for (size_t k = 1; k < w && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += w;
    }
    return out;
}

}  // namespace

struct RegExpProgram {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    uint32_t groups = 0;
    std::vector<std::pair<std::u16string, uint32_t>> names;

    // The PCRE2 free functions accept null, so a program abandoned halfway through compile() is
    // released here too.
    ~RegExpProgram() {
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

uint8_t RegExpFlags::from_text(pennon_wstr::WStr letters) noexcept {
    uint8_t f = 0;
    for (uint32_t i = 0; i < letters.len(); ++i) switch (letters.at(i)) {
            case 'g': f |= GLOBAL; break;
            case 'i': f |= IGNORE_CASE; break;
            case 'm': f |= MULTILINE; break;
            case 's': f |= DOTALL; break;
            case 'x': f |= EXTENDED; break;
            default: break;
        }
    return f;
}

std::string to_utf8_lossy(pennon_wstr::WStr s) {
    std::string out;
    out.reserve(s.len());
    for (uint32_t i = 0; i < s.len(); ++i) {
        uint32_t c = s.at(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.len() && s.at(i + 1) >= 0xDC00 && s.at(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s.at(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // U+FFFD is one UTF-16 unit, like the lone surrogate it replaces, so unit indices
            // still line up with the script's string.
            c = 0xFFFD;
        }
        pennon_wstr::push_utf8_char(out, c);
    }
    return out;
}

const char* CachedText::bytes() const noexcept {
    return borrowed ? reinterpret_cast<const char*>(text.as_wstr().bytes().data()) : utf8.data();
}

// The size is in bytes. The string length serves when borrowed because each ASCII character is one
// unit and one byte.
size_t CachedText::size() const noexcept { return borrowed ? text.len() : utf8.size(); }

bool CachedText::advance() noexcept {
    if (byte_pos >= size()) return false;
    const size_t w = utf8_width(static_cast<unsigned char>(bytes()[byte_pos]));
    byte_pos += w;
    // A four-byte sequence is a surrogate pair in UTF-16, hence two units; shorter ones are one
    // unit.
    unit_pos += w == 4 ? 2 : 1;
    return true;
}

RegExp::RegExp(AvmString source) : source_(source) {}
// Defined here, where RegExpProgram is complete, because the unique_ptr has to delete it.
RegExp::~RegExp() = default;

// Also clears an earlier failure, so the new source gets its own attempt. The text cache stays,
// since it doesn't depend on the pattern.
void RegExp::set_source(AvmString s) {
    source_ = s;
    state_ = State::NotCompiled;
    program_.reset();
}

void RegExp::set_flags(uint8_t f) {
    flags_ = f;
    state_ = State::NotCompiled;
    program_.reset();
}

void RegExp::trace(pennon_gc::Tracer& t) const {
    source_.trace(t);
    // The cached string must stay alive: borrowed bytes point into it, and refresh() recognises it
    // by identity.
    cache_.text.trace(t);
}

bool RegExp::compile() {
    if (state_ == State::Compiled) return true;
    if (state_ == State::Failed) return false;
    // Set before any work so that each early return below leaves the failure recorded, and a bad
    // pattern isn't compiled again on every find.
    state_ = State::Failed;
    const std::string pattern = to_utf8_lossy(source_.as_wstr());
    // ECMAScript's forms: \uHHHH, an unset back reference matching empty,
    // `[]` and `[^]`, `$` only at the very end; \d \w \s \b stay ASCII.
    uint32_t options =
        PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_DOLLAR_ENDONLY;
    if (flags_ & RegExpFlags::IGNORE_CASE) options |= PCRE2_CASELESS;
    if (flags_ & RegExpFlags::MULTILINE) options |= PCRE2_MULTILINE;
    if (flags_ & RegExpFlags::DOTALL) options |= PCRE2_DOTALL;
    if (flags_ & RegExpFlags::EXTENDED) options |= PCRE2_EXTENDED;
    int error = 0;
    PCRE2_SIZE offset = 0;
    auto p = std::make_unique<RegExpProgram>();
    // CR and LF both end lines, as in ECMAScript: for `.`, `^` and `$`.
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    if (!cc) return false;
    pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
    p->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &offset, cc);
    pcre2_compile_context_free(cc);
    if (!p->code) return false;
    // The result can be ignored: without JIT code, pcre2_match uses its interpreter.
    pcre2_jit_compile(p->code, PCRE2_JIT_COMPLETE);
    p->data = pcre2_match_data_create_from_pattern(p->code, nullptr);
    p->context = pcre2_match_context_create(nullptr);
    if (!p->data || !p->context) return false;
    pcre2_set_match_limit(p->context, kMatchLimit);
    pcre2_set_heap_limit(p->context, kHeapLimitKiB);
    pcre2_pattern_info(p->code, PCRE2_INFO_CAPTURECOUNT, &p->groups);
    uint32_t count = 0, entry = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(p->code, PCRE2_INFO_NAMECOUNT, &count);
    pcre2_pattern_info(p->code, PCRE2_INFO_NAMEENTRYSIZE, &entry);
    pcre2_pattern_info(p->code, PCRE2_INFO_NAMETABLE, &table);
    for (uint32_t i = 0; i < count; ++i) {
        const PCRE2_SPTR e = table + static_cast<size_t>(i) * entry;
        // Each table entry starts with the group number, high byte first, followed by the
        // zero-terminated name; 00 01 'y' 00 names group 1 "y".
        const uint32_t group = (static_cast<uint32_t>(e[0]) << 8) | e[1];
        p->names.emplace_back(utf8_to_utf16(reinterpret_cast<const char*>(e + 2)), group);
    }
    program_ = std::move(p);
    state_ = State::Compiled;
    return true;
}

uint32_t RegExp::group_count() { return compile() ? program_->groups : 0; }

void RegExp::refresh(AvmString text) {
    // The same string keeps its cursor, so repeated finds carry on from where the last one
    // stopped.
    if (cache_.text && AvmString::ptr_eq(cache_.text, text)) return;
    cache_.text = text;
    const pennon_wstr::WStr s = text.as_wstr();
    size_t ascii = 0;
    while (ascii < s.len() && s.at(static_cast<uint32_t>(ascii)) < 0x80) ++ascii;
    cache_.ascii_len = ascii;
    // Narrow storage alone isn't enough: a Latin-1 0xE9 is one byte there but two in UTF-8. A wide
    // string is encoded even if all its characters are ASCII.
    cache_.borrowed = !s.is_wide() && ascii == s.len();
    cache_.utf8.clear();
    if (!cache_.borrowed) cache_.utf8 = to_utf8_lossy(s);
    cache_.reset();
}

// Gives SIZE_MAX when the text ends before the unit. An index between the halves of a surrogate
// pair lands after the pair, as the cursor moves by whole characters.
size_t RegExp::to_byte(size_t unit) {
    if (unit <= cache_.ascii_len) return unit;
    if (unit < cache_.unit_pos) cache_.reset();
    while (cache_.unit_pos < unit)
        if (!cache_.advance()) return SIZE_MAX;
    return cache_.byte_pos;
}

size_t RegExp::to_unit(size_t byte) {
    if (byte <= cache_.ascii_len) return byte;
    if (byte < cache_.byte_pos) cache_.reset();
    while (cache_.byte_pos < byte)
        if (!cache_.advance()) pennon::panic("a match position past the text");
    return cache_.unit_pos;
}

std::optional<RegExpMatch> RegExp::find_utf16_match(AvmString text, uint64_t start) {
    if (!compile()) return std::nullopt;
    refresh(text);
    // A start equal to the length is allowed, so an empty match can be found at the end.
    if (start > text.len()) return std::nullopt;
    const size_t from = to_byte(static_cast<size_t>(start));
    if (from == SIZE_MAX || from > cache_.size()) return std::nullopt;
    RegExpProgram& p = *program_;
    // PCRE2_NO_UTF_CHECK requires valid UTF-8 and a start on a character boundary. The subject is
    // either ASCII or the output of to_utf8_lossy, and to_byte stops only between characters.
    const int rc = pcre2_match(p.code, reinterpret_cast<PCRE2_SPTR>(cache_.bytes()), cache_.size(), from,
                               PCRE2_NO_UTF_CHECK, p.data, p.context);
    if (rc < 0) {
        // Running out of a limit reads as no match to the caller. The warning appears once per
        // object, and the flag stays set even when the source changes.
        if ((rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
             rc == PCRE2_ERROR_JIT_STACKLIMIT) &&
            !limit_logged_) {
            limit_logged_ = true;
            PENNON_WARN("pennon_core::avm2::regexp", "A regular expression gave up after its match limit: /{}/",
                        source_.as_wstr());
        }
        return std::nullopt;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(p.data);
    const uint32_t pairs = p.groups + 1;
    // Every position of the match, converted in ascending order so one
    // forward walk of the cursor serves them all.
    std::vector<std::pair<size_t, size_t*>> order;
    std::vector<size_t> pos(2 * pairs, PCRE2_UNSET);
    for (uint32_t i = 0; i < pairs; ++i) {
        // rc is one more than the highest group that took part. For /(a)|(b)/ on "a" it is 2 while
        // pairs is 3, so group 2 stays unset.
        if (i < static_cast<uint32_t>(rc) && ov[2 * i] != PCRE2_UNSET) {
            pos[2 * i] = ov[2 * i];
            pos[2 * i + 1] = ov[2 * i + 1];
        }
    }
    // The order list points into pos, which must not be resized until the conversion is done.
    for (size_t& v : pos)
        if (v != PCRE2_UNSET) order.emplace_back(v, &v);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // For /a(b)/ on "éab" the sorted bytes 2, 3, 4, 4 become units 1, 2, 3, 3, so the whole match
    // is 1 to 3 and the group 2 to 3.
    for (auto& [byte, slot] : order) *slot = to_unit(byte);
    RegExpMatch m;
    m.whole = {static_cast<uint32_t>(pos[0]), static_cast<uint32_t>(pos[1])};
    for (uint32_t i = 1; i < pairs; ++i) {
        // A group that took no part differs from one that matched nothing: on "a", /a(b)?/ gives
        // an empty optional and /a(b*)/ the range 1 to 1.
        if (pos[2 * i] == PCRE2_UNSET) {
            m.groups.emplace_back();
        } else {
            m.groups.emplace_back(UnitRange{static_cast<uint32_t>(pos[2 * i]), static_cast<uint32_t>(pos[2 * i + 1])});
        }
    }
    m.names = p.names;
    return m;
}

}  // namespace pennon_core::avm2
