/*
 * Turns bytes into UTF-16 text and back, by the character set a label names. The label is looked
 * up in one constant table, and the index of the row found is the Encoding that callers pass on;
 * the row's Form then picks the route in decode and encode. UTF-16, windows-1252 and
 * x-user-defined are converted by hand, while rows with an ICU name, and UTF-8 when decoding, open
 * an ICU converter for the call and close it on return. Each encoding route passes its text
 * through each_code_point first, so lone surrogates are gone before any byte is written.
 */
#include "core/avm2/text_encoding.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <array>
#include <memory>

#include "base/text.hpp"
#include "wstr/utf8.hpp"
#include "wstr/utf8_encode.hpp"

namespace pennon_core::avm2::text_encoding {

namespace {

// The route a row takes, which can differ by direction: Utf8 decodes through ICU but encodes by
// push_utf8, and Replacement decodes to a single U+FFFD but encodes as UTF-8.
enum class Form : uint8_t { Icu, Utf8, Utf16Le, Utf16Be, Windows1252, UserDefined, Replacement };

// A row's position is its Encoding id, so moving rows changes ids, and the table must stay small
// enough for a uint8_t index. A row of Form::Icu needs a converter name, because ICU opens its
// default converter when given null.
struct EncodingEntry {
    const char* name;
    Form form;
    const char* icu;     // the converter, for Form::Icu
    const char* labels;  // space-separated, lower case
};

// The standard's encodings and their labels. ISO-8859-16 has no converter in
// ICU's data and decodes as UTF-8.
constexpr EncodingEntry kEncodings[] = {
    {"UTF-8", Form::Utf8, nullptr, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", Form::Icu, "ibm-866_P100-1995", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", Form::Icu, "ISO-8859-2",
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", Form::Icu, "ISO-8859-3",
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", Form::Icu, "ISO-8859-4",
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", Form::Icu, "ISO-8859-5",
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", Form::Icu, "ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
     "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", Form::Icu, "ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", Form::Icu, "ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", Form::Icu, "ISO-8859-8", "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", Form::Icu, "ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", Form::Icu, "ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", Form::Icu, "ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", Form::Icu, "ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", Form::Utf8, nullptr, "iso-8859-16"},
    {"KOI8-R", Form::Icu, "KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", Form::Icu, "KOI8-U", "koi8-ru koi8-u"},
    {"macintosh", Form::Icu, "macintosh", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", Form::Icu, "windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", Form::Icu, "windows-1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", Form::Icu, "windows-1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", Form::Windows1252, nullptr,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 "
     "iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", Form::Icu, "windows-1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", Form::Icu, "windows-1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254"},
    {"windows-1255", Form::Icu, "windows-1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", Form::Icu, "windows-1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", Form::Icu, "windows-1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", Form::Icu, "windows-1258", "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", Form::Icu, "x-mac-cyrillic", "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", Form::Icu, "GBK", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", Form::Icu, "GB18030", "gb18030"},
    {"Big5", Form::Icu, "Big5-HKSCS", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", Form::Icu, "EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", Form::Icu, "ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", Form::Icu, "Shift_JIS", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR", Form::Icu, "windows-949",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
    {"replacement", Form::Replacement, nullptr,
     "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {"UTF-16BE", Form::Utf16Be, nullptr, "unicodefffe utf-16be"},
    {"UTF-16LE", Form::Utf16Le, nullptr, "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", Form::UserDefined, nullptr, "x-user-defined"},
};

constexpr uint8_t index_of(std::string_view name) {
    for (uint8_t i = 0; i < std::size(kEncodings); ++i)
        if (name == kEncodings[i].name) return i;
    // A name that is not in the table gives row 0, which is UTF-8, so that row has to stay first.
    return 0;
}

// windows-1252's bytes 0x80-0x9F; the other bytes are their Latin-1 characters.
constexpr std::array<char16_t, 32> kWindows1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Code points of well-formed UTF-16 (unpaired surrogates: U+FFFD).
template <class F>
void each_code_point(std::u16string_view s, F&& f) {
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // falls through to the U+FFFD branch.
        if (is_high(u) && i + 1 < s.size() && is_low(s[i + 1])) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step
            // of i below then skips the low half, which would otherwise be reported again as
            // unpaired.
            f(0x10000 + ((char32_t{u} - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (is_high(u) || is_low(u)) {
            f(0xFFFD);
        } else {
            f(u);
        }
    }
}

// Writes the code point in decimal: U+20AC becomes the seven bytes "&#8364;".
void push_reference(std::vector<uint8_t>& out, char32_t c) {
    const std::string digits = "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
    out.insert(out.end(), digits.begin(), digits.end());
}

void push_utf8(std::vector<uint8_t>& out, char32_t c) {
    // Four bytes are enough, since each_code_point yields nothing above U+10FFFF.
    char bytes[4];
    const std::size_t n = pennon_wstr::encode_utf8(c, bytes);
    out.insert(out.end(), bytes, bytes + n);
}

// Works in two passes: bytes are joined into units in the given order, then the units are rebuilt
// through each_code_point so that the result holds no lone surrogate.
std::u16string decode_utf16(std::span<const uint8_t> b, bool big) {
    std::u16string units;
    units.reserve(b.size() / 2 + 1);
    // Stops before an odd last byte, which is handled after the loop: little-endian 41 00 42 gives
    // "A" and then U+FFFD.
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        units.push_back(big ? static_cast<char16_t>(b[i] << 8 | b[i + 1])
                            : static_cast<char16_t>(b[i + 1] << 8 | b[i]));
    // Unpaired surrogates and an odd last byte become U+FFFD.
    std::u16string out;
    // Pairs stay two units and a lone surrogate becomes one, so the length is unchanged but for
    // the mark of an odd last byte.
    out.reserve(units.size() + 1);
    each_code_point(units, [&](char32_t c) {
        if (c >= 0x10000) {
            // Splits the code point back into its pair: 0x1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    });
    if (b.size() % 2 != 0) out.push_back(0xFFFD);
    return out;
}

struct ConverterClose {
    void operator()(UConverter* c) const noexcept { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// Gives null when ICU cannot open the converter; both callers then return an empty result.
Converter open_converter(const char* icu) {
    UErrorCode err = U_ZERO_ERROR;
    Converter c(ucnv_open(icu, &err));
    // ICU's warnings do not count as failures, so a converter opened under an ambiguous alias is
    // still used.
    if (U_FAILURE(err)) return nullptr;
    return c;
}

// Malformed input becomes one U+FFFD per bad sequence, whatever the
// converter's own substitution character.
void to_u_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t, UConverterCallbackReason reason,
                      UErrorCode* err) {
    // The reasons past UCNV_IRREGULAR are notices of reset, close and clone; there is no input to
    // replace, and nothing may be written for them.
    if (reason > UCNV_IRREGULAR) return;
    *err = U_ZERO_ERROR;
    const UChar fffd = 0xFFFD;
    // ICU enters the callback with the conversion error already in err. It was cleared above so
    // that this write takes effect and conversion goes on past the bad sequence; left set, it
    // would stop the whole call.
    ucnv_cbToUWriteUChars(args, &fffd, 1, 0, err);
}

// A character the encoding cannot hold becomes "&#" digits ";", default
// ignorable ones too (ICU's own escape callback drops those).
void from_u_reference(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32 code_point,
                      UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;
    *err = U_ZERO_ERROR;
    // ICU passes the whole code point, so a surrogate pair yields one reference: U+1F600 becomes
    // "&#128512;".
    const std::string digits = "&#" + std::to_string(static_cast<uint32_t>(code_point)) + ";";
    const std::u16string units(digits.begin(), digits.end());
    const UChar* src = units.data();
    // The reference goes back through the same converter as UTF-16 rather than as raw bytes, so a
    // stateful encoding such as ISO-2022-JP can switch to ASCII before the digits.
    ucnv_cbFromUWriteUChars(args, &src, src + units.size(), 0, err);
}

std::u16string decode_icu(const char* icu, std::span<const uint8_t> b) {
    Converter c = open_converter(icu);
    if (!c) return {};
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(c.get(), &to_u_replacement, nullptr, nullptr, nullptr, &err);
    // Room for two units per input byte and 16 more. The conversion is a single call with no
    // retry, so a result that did not fit would count as a failure and give an empty string.
    std::u16string out(b.size() * 2 + 16, u'\0');
    const char* src = reinterpret_cast<const char*>(b.data());
    const char* const end = src + b.size();
    UChar* dst = out.data();
    err = U_ZERO_ERROR;
    // The flush argument is true because all the input is here: a sequence cut off at the end is
    // then reported to the callback instead of being held for a later call.
    ucnv_toUnicode(c.get(), &dst, dst + out.size(), &src, end, nullptr, true, &err);
    if (U_FAILURE(err)) return {};
    // ICU has moved dst to just after the last unit written, which gives the real length.
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

std::vector<uint8_t> encode_icu(const char* icu, std::u16string_view text) {
    std::vector<uint8_t> out;
    Converter c = open_converter(icu);
    if (!c) return out;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c.get(), &from_u_reference, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err)) return out;
    // Whole characters only: unpaired surrogates as U+FFFD first.
    std::u16string clean;
    clean.reserve(text.size());
    // Without this pass a lone D83D would reach the callback and be written under its own number,
    // "&#55357;". Now it counts as U+FFFD, written as "&#65533;" where the encoding lacks that
    // character.
    each_code_point(text, [&](char32_t cp) {
        if (cp >= 0x10000) {
            clean.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            clean.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            clean.push_back(static_cast<char16_t>(cp));
        }
    });
    const UChar* src = clean.data();
    const UChar* const end = src + clean.size();
    char chunk[4096];
    for (;;) {
        char* dst = chunk;
        // Reset in each round, because ICU functions return at once when err already holds a
        // failure, and the overflow of the round before is one.
        err = U_ZERO_ERROR;
        ucnv_fromUnicode(c.get(), &dst, chunk + sizeof chunk, &src, end, nullptr, true, &err);
        out.insert(out.end(), chunk, dst);
        // A full chunk is no error here: its bytes are already appended, src has advanced and the
        // converter keeps its state, so the next round carries on from there. Any other result
        // ends the loop with the bytes so far kept, whereas decode_icu drops everything on
        // failure.
        if (err == U_BUFFER_OVERFLOW_ERROR) continue;
        break;
    }
    return out;
}

// One byte gives one unit: 0x80 is taken from the table as U+20AC, while 0xE9 lies outside its
// range and stays U+00E9.
std::u16string decode_windows_1252(std::span<const uint8_t> b) {
    std::u16string out(b.size(), u'\0');
    for (size_t i = 0; i < b.size(); ++i)
        out[i] = b[i] >= 0x80 && b[i] < 0xA0 ? kWindows1252High[b[i] - 0x80] : static_cast<char16_t>(b[i]);
    return out;
}

void encode_windows_1252(std::vector<uint8_t>& out, char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out.push_back(static_cast<uint8_t>(c));
        return;
    }
    // Searches the decoding table backwards: U+2122 is at index 25 and so becomes 0x99. The table
    // also holds U+0081, which returns to byte 0x81, but not U+0080, which ends up as "&#128;".
    for (size_t i = 0; i < kWindows1252High.size(); ++i) {
        if (kWindows1252High[i] == c) {
            out.push_back(static_cast<uint8_t>(0x80 + i));
            return;
        }
    }
    push_reference(out, c);
}

}  // namespace

std::optional<Encoding> for_label(std::string_view label) {
    while (!label.empty() && is_space(label.front())) label.remove_prefix(1);
    while (!label.empty() && is_space(label.back())) label.remove_suffix(1);
    // A label of nothing but white space is empty by now and names no encoding.
    if (label.empty()) return std::nullopt;
    for (uint8_t i = 0; i < std::size(kEncodings); ++i) {
        std::string_view labels = kEncodings[i].labels;
        while (!labels.empty()) {
            const size_t space = labels.find(' ');
            const std::string_view one = labels.substr(0, space);
            if (pennon::equals_ignoring_ascii_case(label, one)) return Encoding{i};
            // The last label of a row has no space after it. Going on would add 1 to npos, which
            // wraps to 0, so nothing would be removed and the loop would not end.
            if (space == std::string_view::npos) break;
            labels.remove_prefix(space + 1);
        }
    }
    return std::nullopt;
}

// The id is used as an index without a check, so it must be one of the table's rows, as those from
// for_label and the functions below are.
std::string_view name(Encoding e) { return kEncodings[e.id].name; }
Encoding utf8() { return Encoding{index_of("UTF-8")}; }
Encoding utf16le() { return Encoding{index_of("UTF-16LE")}; }
Encoding utf16be() { return Encoding{index_of("UTF-16BE")}; }

std::u16string decode(Encoding e, std::span<const uint8_t> b) {
    // Marks are tested before the row is looked at, so they win over the caller's encoding: FF FE
    // 41 00 passed as windows-1252 gives "A", not four characters.
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return decode_icu("UTF-8", b.subspan(3));
    if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) return decode_utf16(b.subspan(2), false);
    if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) return decode_utf16(b.subspan(2), true);
    const EncodingEntry& entry = kEncodings[e.id];
    switch (entry.form) {
        case Form::Icu: return decode_icu(entry.icu, b);
        case Form::Utf8: return decode_icu("UTF-8", b);
        case Form::Utf16Le: return decode_utf16(b, false);
        case Form::Utf16Be: return decode_utf16(b, true);
        case Form::Windows1252: return decode_windows_1252(b);
        case Form::UserDefined: {
            std::u16string out(b.size(), u'\0');
            // Upper bytes go to the private use area, 0x80 to U+F780 and 0xFF to U+F7FF, so that
            // encode can turn them back into the same bytes.
            for (size_t i = 0; i < b.size(); ++i) out[i] = b[i] < 0x80 ? b[i] : static_cast<char16_t>(0xF700 + b[i]);
            return out;
        }
        // However long the input, the answer is one U+FFFD; its bytes are not interpreted.
        case Form::Replacement: return b.empty() ? std::u16string() : std::u16string(1, u'\uFFFD');
    }
    return {};
}

std::vector<uint8_t> encode(Encoding e, std::u16string_view text) {
    const EncodingEntry& entry = kEncodings[e.id];
    std::vector<uint8_t> out;
    switch (entry.form) {
        case Form::Icu: return encode_icu(entry.icu, text);
        case Form::Utf16Le:
        case Form::Utf16Be: {
            const bool big = entry.form == Form::Utf16Be;
            // Exact, since each unit of the text gives two bytes and a lone surrogate is replaced
            // by one unit.
            out.reserve(text.size() * 2);
            each_code_point(text, [&](char32_t c) {
                // Writes one unit in the chosen order: U+20AC is 20 AC when big and AC 20
                // otherwise.
                auto unit = [&](char16_t u) {
                    out.push_back(static_cast<uint8_t>(big ? u >> 8 : u & 0xFF));
                    out.push_back(static_cast<uint8_t>(big ? u & 0xFF : u >> 8));
                };
                if (c >= 0x10000) {
                    unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                    unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                } else {
                    unit(static_cast<char16_t>(c));
                }
            });
            return out;
        }
        case Form::Windows1252:
            // Only a first guess, as a character outside windows-1252 takes several bytes as a
            // reference.
            out.reserve(text.size());
            each_code_point(text, [&](char32_t c) { encode_windows_1252(out, c); });
            return out;
        case Form::UserDefined:
            each_code_point(text, [&](char32_t c) {
                // The reverse of decode's mapping: U+F780 to U+F7FF return to bytes 0x80 to 0xFF.
                // U+00E9 has no byte here and becomes "&#233;".
                if (c < 0x80) out.push_back(static_cast<uint8_t>(c));
                else if (c >= 0xF780 && c <= 0xF7FF) out.push_back(static_cast<uint8_t>(c - 0xF700));
                else push_reference(out, c);
            });
            return out;
        case Form::Utf8:
        case Form::Replacement:
            out.reserve(text.size());
            each_code_point(text, [&](char32_t c) { push_utf8(out, c); });
            return out;
    }
    return out;
}

std::u16string read_multi_byte_text(std::string_view label, std::span<const uint8_t> b) {
    const Encoding e = for_label(label).value_or(utf8());
    std::u16string units;
    // Compares the row, not the Form: ISO-8859-16 also has Form::Utf8 but is another row, so it
    // goes through decode.
    if (e == utf8()) {
        // This path does not call decode, so it drops the UTF-8 mark itself, and it tests for no
        // UTF-16 mark.
        if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) b = b.subspan(3);
        const std::string text =
            pennon_wstr::utils::avm1_utf8_to_str({reinterpret_cast<const char*>(b.data()), b.size()}).into_string();
        // The text from the step before is UTF-8 again and is widened to UTF-16 here; it is kept
        // in a local string because the span only points into it.
        units = decode_icu("UTF-8", {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    } else {
        units = decode(e, b);
    }
    // Cuts the result of either branch, so a zero character produced by any encoding ends the
    // text.
    if (const size_t zero = units.find(u'\0'); zero != std::u16string::npos) units.resize(zero);
    return units;
}

std::vector<uint8_t> write_multi_byte_bytes(std::string_view label, std::u16string_view text) {
    return encode(for_label(label).value_or(utf8()), text);
}

}  // namespace pennon_core::avm2::text_encoding
