#include "frontend-utils/navigator/fetch/error_message.hpp"

#include <fmt/format.h>

#include "base/text.hpp"
#include "frontend-utils/navigator/http_client.hpp"

namespace pennon_navigator::fetch {

std::string logged(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    // "scheme://user:password@host/...": the authority runs from "//" to the
    // next "/"; its last "@" ends the credentials.
    const std::size_t slashes = url.find("//");
    if (slashes == std::string_view::npos || url.substr(0, slashes).find('/') != std::string_view::npos)
        return std::string(url);
    const std::size_t from = slashes + 2;
    const std::string_view authority = url.substr(from, url.find('/', from) - from);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, from)) + std::string(url.substr(from + at + 1));
}

namespace {

// Unicode white space as UTF-8 starting at `p`: its length, or 0.
std::size_t white_space_at(std::string_view s, std::size_t p) {
    const auto c = static_cast<unsigned char>(s[p]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    auto rest = s.substr(p);
    for (std::string_view w : {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
                               "\xE2\x81\x9F", "\xE3\x80\x80"})
        if (rest.starts_with(w)) return w.size();
    if (rest.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(rest[1]) == 0x80) {
        const auto d = static_cast<unsigned char>(rest[2]);
        if (d >= 0x80 && d <= 0x8A) return 3;  // U+2000..U+200A
    }
    return 0;
}

}  // namespace

std::string cut_urls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = text.find("http", i);
        if (at == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, at - i));
        const std::string_view rest = text.substr(at);
        if (!rest.starts_with("http://") && !rest.starts_with("https://")) {
            out.append("http");
            i = at + 4;
            continue;
        }
        std::size_t end = at;
        while (end < text.size()) {
            const char c = text[end];
            if (c == '"' || c == '\'' || c == ')' || c == '<' || c == '>' || c == ']') break;
            if (white_space_at(text, end) != 0) break;
            ++end;
        }
        out.append(logged(text.substr(at, end - at)));
        i = end;
    }
    return out;
}

std::string error_message(const HttpError& error) {
    std::string out = cut_urls(error.text);
    for (const auto& cause : error.causes) {
        out += ": ";
        out += cause;
    }
    return out;
}

std::string duration_text(pennon_platform::Duration d) {
    std::uint64_t ns = d.count() < 0 ? 0 : static_cast<std::uint64_t>(d.count());
    auto decimal = [](std::uint64_t whole, std::uint64_t frac, std::uint64_t digits_div, const char* unit) {
        std::string s = std::to_string(whole);
        if (frac != 0) {
            s += '.';
            for (std::uint64_t div = digits_div; div > 0 && frac != 0; div /= 10) {
                s += static_cast<char>('0' + frac / div);
                frac %= div;
            }
        }
        return s + unit;
    };
    if (ns >= 1'000'000'000) return decimal(ns / 1'000'000'000, ns % 1'000'000'000, 100'000'000, "s");
    if (ns >= 1'000'000) return decimal(ns / 1'000'000, ns % 1'000'000, 100'000, "ms");
    if (ns >= 1'000) return decimal(ns / 1'000, ns % 1'000, 100, "\xC2\xB5s");
    return std::to_string(ns) + "ns";
}

std::string status_text(unsigned status) {
    const char* r = nullptr;
    switch (status) {
        case 100: r = "Continue"; break;
        case 101: r = "Switching Protocols"; break;
        case 102: r = "Processing"; break;
        case 200: r = "OK"; break;
        case 201: r = "Created"; break;
        case 202: r = "Accepted"; break;
        case 203: r = "Non Authoritative Information"; break;
        case 204: r = "No Content"; break;
        case 205: r = "Reset Content"; break;
        case 206: r = "Partial Content"; break;
        case 207: r = "Multi-Status"; break;
        case 208: r = "Already Reported"; break;
        case 226: r = "IM Used"; break;
        case 300: r = "Multiple Choices"; break;
        case 301: r = "Moved Permanently"; break;
        case 302: r = "Found"; break;
        case 303: r = "See Other"; break;
        case 304: r = "Not Modified"; break;
        case 305: r = "Use Proxy"; break;
        case 307: r = "Temporary Redirect"; break;
        case 308: r = "Permanent Redirect"; break;
        case 400: r = "Bad Request"; break;
        case 401: r = "Unauthorized"; break;
        case 402: r = "Payment Required"; break;
        case 403: r = "Forbidden"; break;
        case 404: r = "Not Found"; break;
        case 405: r = "Method Not Allowed"; break;
        case 406: r = "Not Acceptable"; break;
        case 407: r = "Proxy Authentication Required"; break;
        case 408: r = "Request Timeout"; break;
        case 409: r = "Conflict"; break;
        case 410: r = "Gone"; break;
        case 411: r = "Length Required"; break;
        case 412: r = "Precondition Failed"; break;
        case 413: r = "Payload Too Large"; break;
        case 414: r = "URI Too Long"; break;
        case 415: r = "Unsupported Media Type"; break;
        case 416: r = "Range Not Satisfiable"; break;
        case 417: r = "Expectation Failed"; break;
        case 418: r = "I'm a teapot"; break;
        case 421: r = "Misdirected Request"; break;
        case 422: r = "Unprocessable Entity"; break;
        case 423: r = "Locked"; break;
        case 424: r = "Failed Dependency"; break;
        case 426: r = "Upgrade Required"; break;
        case 428: r = "Precondition Required"; break;
        case 429: r = "Too Many Requests"; break;
        case 431: r = "Request Header Fields Too Large"; break;
        case 451: r = "Unavailable For Legal Reasons"; break;
        case 500: r = "Internal Server Error"; break;
        case 501: r = "Not Implemented"; break;
        case 502: r = "Bad Gateway"; break;
        case 503: r = "Service Unavailable"; break;
        case 504: r = "Gateway Timeout"; break;
        case 505: r = "HTTP Version Not Supported"; break;
        case 506: r = "Variant Also Negotiates"; break;
        case 507: r = "Insufficient Storage"; break;
        case 508: r = "Loop Detected"; break;
        case 510: r = "Not Extended"; break;
        case 511: r = "Network Authentication Required"; break;
        default: break;
    }
    return fmt::format("{:03} {}", status, r ? r : "<unknown status code>");
}

namespace {
struct LabelEntry {
    std::string_view label, name;
};
// The WHATWG labels of the encodings movies name (the common part of the table).
constexpr LabelEntry labels[] = {
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"ascii", "windows-1252"},
    {"cp1252", "windows-1252"},
    {"cp819", "windows-1252"},
    {"csisolatin1", "windows-1252"},
    {"ibm819", "windows-1252"},
    {"iso-8859-1", "windows-1252"},
    {"iso-ir-100", "windows-1252"},
    {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-1:1987", "windows-1252"},
    {"l1", "windows-1252"},
    {"latin1", "windows-1252"},
    {"us-ascii", "windows-1252"},
    {"windows-1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},
    {"csunicode", "UTF-16LE"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicodefeff", "UTF-16LE"},
    {"utf-16", "UTF-16LE"},
    {"utf-16le", "UTF-16LE"},
    {"unicodefffe", "UTF-16BE"},
    {"utf-16be", "UTF-16BE"},
    {"csshiftjis", "Shift_JIS"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"windows-31j", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"euc-jp", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"chinese", "GBK"},
    {"csgb2312", "GBK"},
    {"csiso58gb231280", "GBK"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"iso-ir-58", "GBK"},
    {"x-gbk", "GBK"},
    {"gb18030", "gb18030"},
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"cn-big5", "Big5"},
    {"csbig5", "Big5"},
    {"x-x-big5", "Big5"},
    {"cseuckr", "EUC-KR"},
    {"csksc56011987", "EUC-KR"},
    {"euc-kr", "EUC-KR"},
    {"iso-ir-149", "EUC-KR"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"windows-949", "EUC-KR"},
    {"csisolatin2", "ISO-8859-2"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-ir-101", "ISO-8859-2"},
    {"iso8859-2", "ISO-8859-2"},
    {"iso88592", "ISO-8859-2"},
    {"iso_8859-2", "ISO-8859-2"},
    {"iso_8859-2:1987", "ISO-8859-2"},
    {"l2", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"},
    {"cp1250", "windows-1250"},
    {"windows-1250", "windows-1250"},
    {"x-cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"windows-1251", "windows-1251"},
    {"x-cp1251", "windows-1251"},
    {"cskoi8r", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"dos-874", "windows-874"},
    {"iso-8859-11", "windows-874"},
    {"tis-620", "windows-874"},
    {"windows-874", "windows-874"},
    {"cp1253", "windows-1253"},
    {"windows-1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"iso-8859-9", "windows-1254"},
    {"latin5", "windows-1254"},
    {"windows-1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"windows-1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"windows-1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"windows-1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"windows-1258", "windows-1258"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso8859-15", "ISO-8859-15"},
    {"latin9", "ISO-8859-15"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-8859-7", "ISO-8859-7"},
    {"greek", "ISO-8859-7"},
    {"iso-8859-8", "ISO-8859-8"},
    {"hebrew", "ISO-8859-8"},
    {"macintosh", "macintosh"},
    {"mac", "macintosh"},
    {"x-mac-roman", "macintosh"},
    {"x-user-defined", "x-user-defined"},
};
}  // namespace

std::string_view encoding_for_label(std::string_view label) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    while (!label.empty() && ws(label.front())) label.remove_prefix(1);
    while (!label.empty() && ws(label.back())) label.remove_suffix(1);
    if (label.empty() || label.size() > 32) return {};
    const std::string lower = pennon::ascii_lowercase(label);
    for (const auto& e : labels)
        if (e.label == lower) return e.name;
    return {};
}

std::string_view content_type_encoding(std::string_view value) {
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c != '\t' && (u < 0x20 || u > 0x7E)) return {};
    }
    const auto at = value.find("charset=");
    if (at == std::string_view::npos) return {};
    return encoding_for_label(value.substr(at + 8));
}

}  // namespace pennon_navigator::fetch
