/*
 * Parses URL text into parts by the steps of the WHATWG URL standard and serializes them back.
 * Url::parse cleans the input, cuts off scheme, fragment and query, then picks a file, relative,
 * special or opaque branch; a Parser writes authority and path straight into the Url being built.
 * The scheme has to be stored first, since it decides whether a backslash separates and which
 * hosts and characters are allowed. Parts are stored already escaped and normalized, so href only
 * joins them. Errors come back as ParseError values, and a failed parse gives no partial Url.
 */
#include "url/url.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/text.hpp"
#include "base/try.hpp"
#include "wstr/utf8_check.hpp"

namespace pennon_url {

std::string_view parse_error_text(ParseError e) {
    switch (e) {
        case ParseError::EmptyHost: return "empty host";
        case ParseError::IdnaError: return "invalid international domain name";
        case ParseError::InvalidPort: return "invalid port number";
        case ParseError::InvalidIpv4Address: return "invalid IPv4 address";
        case ParseError::InvalidIpv6Address: return "invalid IPv6 address";
        case ParseError::InvalidDomainCharacter: return "invalid domain character";
        case ParseError::RelativeUrlWithoutBase: return "relative URL without a base";
        case ParseError::RelativeUrlWithCannotBeABaseBase: return "relative URL with a cannot-be-a-base base";
    }
    return "unknown URL error";
}

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

enum class EncodeSet { C0, Fragment, Query, SpecialQuery, Path, Userinfo };

// Control bytes and bytes above 0x7E are escaped in every set. Testing them first also keeps a
// zero byte from strchr, which would find it at the string's terminator and report a match.
bool in_set(unsigned char c, EncodeSet set) {
    if (c < 0x20 || c > 0x7E) return true;
    switch (set) {
        case EncodeSet::C0: return false;
        case EncodeSet::Fragment: return std::strchr(" \"<>`", c) != nullptr;
        case EncodeSet::Query: return std::strchr(" \"#<>", c) != nullptr;
        case EncodeSet::SpecialQuery: return std::strchr(" \"#<>'", c) != nullptr;
        case EncodeSet::Path: return std::strchr(" \"#<>?`{}", c) != nullptr;
        case EncodeSet::Userinfo: return std::strchr(" \"#<>?`{}/:;=@[\\]^|", c) != nullptr;
    }
    return false;
}

// Works byte by byte, so a two-byte UTF-8 letter becomes two escapes: C3 A9 gives %C3%A9. No set
// holds the percent sign, so existing escapes pass unchanged and encoding a part a second time
// changes nothing.
std::string encode(std::string_view s, EncodeSet set) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (in_set(c, set)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

constexpr std::array<std::string_view, 6> kSpecial = {"ftp", "file", "http", "https", "ws", "wss"};

bool special_scheme(std::string_view s) { return std::find(kSpecial.begin(), kSpecial.end(), s) != kSpecial.end(); }

// With normalized set only the colon form counts; otherwise C| passes too, and the path state
// turns it into C:.
bool is_windows_drive_letter(std::string_view s, bool normalized) {
    return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || (!normalized && s[1] == '|'));
}

// Segments keep their escapes, so a dot has to be recognized in its %2e spelling too, in either
// letter case.
bool single_dot(std::string_view s) { return s == "." || pennon::equals_ignoring_ascii_case(s, "%2e"); }
bool double_dot(std::string_view s) {
    return s == ".." || pennon::equals_ignoring_ascii_case(s, ".%2e") ||
           pennon::equals_ignoring_ascii_case(s, "%2e.") || pennon::equals_ignoring_ascii_case(s, "%2e%2e");
}

// One IPv4 part; none when it is not a number.
std::optional<std::uint64_t> ipv4_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // The prefix chooses the base: 0x7f is 127, 010 is 8, and 09 fails because 9 is no octal
    // digit. A bare 0x counts as zero.
    int radix = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        radix = 16;
        s.remove_prefix(2);
    } else if (s.size() >= 2 && s[0] == '0') {
        radix = 8;
        s.remove_prefix(1);
    }
    if (s.empty()) return 0;
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        if (radix == 16 && is_hex(c)) d = hex_value(c);
        else if (radix == 10 && is_digit(c)) d = c - '0';
        else if (radix == 8 && c >= '0' && c <= '7') d = c - '0';
        else return std::nullopt;
        v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        // Once past 32 bits the value stays just above them, so further digits can't overflow v,
        // and the range checks in parse_ipv4 refuse it.
        if (v > 0xFFFFFFFFull) v = 0x100000000ull;  // saturate: too large either way
    }
    return v;
}

bool ends_in_number(std::string_view host) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    for (;;) {
        std::size_t dot = host.find('.', pos);
        parts.push_back(host.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos));
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    std::string_view last = parts.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return true;
    return ipv4_number(last).has_value();
}

std::expected<std::string, ParseError> parse_ipv4(std::string_view host) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    for (;;) {
        std::size_t dot = host.find('.', pos);
        parts.push_back(host.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos));
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::unexpected(ParseError::InvalidIpv4Address);
    std::vector<std::uint64_t> nums;
    for (auto p : parts) {
        auto n = ipv4_number(p);
        if (!n) return std::unexpected(ParseError::InvalidIpv4Address);
        nums.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < nums.size(); ++i)
        if (nums[i] > 255) return std::unexpected(ParseError::InvalidIpv4Address);
    // The last part fills all the bytes the others leave. For 0x7f.1 there are two parts, so the
    // limit is 1 << 24 and the address is 1 + (127 << 24), or 127.0.0.1. With four parts the last
    // one has 8 bits.
    std::uint64_t limit = 1ull << (8 * (5 - nums.size()));
    if (nums.back() >= limit) return std::unexpected(ParseError::InvalidIpv4Address);
    std::uint64_t addr = nums.back();
    for (std::size_t i = 0; i + 1 < nums.size(); ++i) addr += nums[i] << (8 * (3 - i));
    return fmt::format("{}.{}.{}.{}", (addr >> 24) & 255, (addr >> 16) & 255, (addr >> 8) & 255, addr & 255);
}

// Fills eight 16-bit pieces from the left, noting where "::" stood, then moves what came after it
// to the right end and writes the compressed form. The brackets are already off.
std::expected<std::string, ParseError> parse_ipv6(std::string_view in) {
    std::array<std::uint16_t, 8> addr{};
    int piece = 0;
    // The index of the first piece after "::", or -1 while none was seen, which is how a second
    // "::" is noticed.
    int compress = -1;
    std::size_t i = 0;
    auto fail = std::unexpected(ParseError::InvalidIpv6Address);
    if (i < in.size() && in[i] == ':') {
        if (i + 1 >= in.size() || in[i + 1] != ':') return fail;
        i += 2;
        compress = ++piece;
    }
    while (i < in.size()) {
        if (piece == 8) return fail;
        if (in[i] == ':') {
            if (compress != -1) return fail;
            ++i;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && i < in.size() && is_hex(in[i])) {
            value = value * 16 + static_cast<unsigned>(hex_value(in[i]));
            ++i;
            ++length;
        }
        if (i < in.size() && in[i] == '.') {
            if (length == 0) return fail;
            // The digits just read as hex were the first decimal part, so they are read again. An
            // IPv4 tail fills two pieces, hence at most six before it.
            i -= static_cast<std::size_t>(length);
            if (piece > 6) return fail;
            int seen = 0;
            while (i < in.size()) {
                int ipv4 = -1;
                if (seen > 0) {
                    if (in[i] == '.' && seen < 4) ++i;
                    else return fail;
                }
                if (i >= in.size() || !is_digit(in[i])) return fail;
                while (i < in.size() && is_digit(in[i])) {
                    int n = in[i] - '0';
                    if (ipv4 == -1) ipv4 = n;
                    else if (ipv4 == 0) return fail;
                    else ipv4 = ipv4 * 10 + n;
                    if (ipv4 > 255) return fail;
                    ++i;
                }
                addr[piece] = static_cast<std::uint16_t>(addr[piece] * 0x100 + ipv4);
                ++seen;
                if (seen == 2 || seen == 4) ++piece;
            }
            if (seen != 4) return fail;
            break;
        }
        if (i < in.size() && in[i] == ':') {
            ++i;
            // A single colon at the end is refused, but in 1:: the second colon is still to come
            // and begins the compression.
            if (i >= in.size()) return fail;
        } else if (i < in.size()) {
            return fail;
        }
        addr[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    if (compress != -1) {
        // Swaps the pieces after "::" to the end, last first. For 1::2 piece is 3 and compress is
        // 2, so one swap exchanges addr[2] and addr[7], giving 1, six zeros and 2.
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(addr[piece], addr[compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return fail;
    }
    // The first longest run of two or more zero pieces is compressed.
    int best = -1, best_len = 1;
    for (int s = 0; s < 8;) {
        if (addr[s] != 0) {
            ++s;
            continue;
        }
        int e = s;
        while (e < 8 && addr[e] == 0) ++e;
        if (e - s > best_len) {
            best = s;
            best_len = e - s;
        }
        s = e;
    }
    std::string out = "[";
    bool ignore0 = false;
    for (int p = 0; p < 8; ++p) {
        if (ignore0 && addr[p] == 0) continue;
        ignore0 = false;
        if (p == best) {
            out += p == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        out += fmt::format("{:x}", addr[p]);
        if (p != 7) out += ':';
    }
    out += ']';
    return out;
}

// An all-ASCII host can still hold an xn-- label, whose Punycode has to be checked, so it may not
// take the short way in domain_to_ascii. The prefix counts only at the start of a label, in either
// letter case.
bool has_ace_label(std::string_view domain) {
    for (std::size_t at = 0; at <= domain.size();) {
        const std::size_t dot = std::min(domain.find('.', at), domain.size());
        const std::string_view label = domain.substr(at, dot - at);
        if (label.size() >= 4 && pennon::to_ascii_lower(label[0]) == 'x' && pennon::to_ascii_lower(label[1]) == 'n' &&
            label[2] == '-' && label[3] == '-')
            return true;
        at = dot + 1;
    }
    return false;
}

// UTS #46 processing as the URL standard runs it (domain to ASCII, not
// strict): nontransitional, joiners and bidi checked, no STD3 rules, and
// neither hyphens nor DNS lengths checked.
std::expected<std::string, ParseError> domain_to_ascii(std::string_view decoded) {
    const bool ascii = std::all_of(decoded.begin(), decoded.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii && !has_ace_label(decoded)) {
        return pennon::ascii_lowercase(decoded);
    }
    // UTF-8 decoding without BOM: an invalid sequence becomes U+FFFD, which
    // the mapping refuses.
    const std::string text = utf8_lossy(decoded);
    UErrorCode status = U_ZERO_ERROR;
    // Opened once and kept for the process. If opening fails the pointer stays null, and every
    // host that needs ICU is refused with IdnaError.
    static UIDNA* const idna = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        &status);
    if (!idna) return std::unexpected(ParseError::IdnaError);
    // ICU reports these lengths, hyphens and empty labels whatever the options; masking them out
    // leaves the errors that do refuse a host.
    constexpr std::uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                       UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                       UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    std::string out(text.size() * 4 + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        status = U_ZERO_ERROR;
        const std::int32_t n =
            uidna_nameToASCII_UTF8(idna, text.data(), static_cast<std::int32_t>(text.size()), out.data(),
                                   static_cast<std::int32_t>(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU returns the length it needs, so the second attempt gets that size
            // plus a terminator.
            out.assign(static_cast<std::size_t>(n) + 1, '\0');
            continue;
        }
        if (U_FAILURE(status) || (info.errors & ~kIgnored) != 0) return std::unexpected(ParseError::IdnaError);
        out.resize(static_cast<std::size_t>(n));
        // A name can map to nothing, for example when it is only soft hyphens, and a special URL
        // needs a host.
        if (out.empty()) return std::unexpected(ParseError::IdnaError);
        return out;
    }
    return std::unexpected(ParseError::IdnaError);
}

std::expected<std::string, ParseError> parse_host(std::string_view in, bool special) {
    if (!in.empty() && in.front() == '[') {
        if (in.back() != ']') return std::unexpected(ParseError::InvalidIpv6Address);
        return parse_ipv6(in.substr(1, in.size() - 2));
    }
    // The host of a non-special scheme isn't decoded, lowercased or read as IPv4; it is only
    // checked and escaped.
    if (!special) {
        for (char c : in)
            if (c == 0 || std::strchr("\t\n\r #/:<>?@[\\]^|", c))
                return std::unexpected(ParseError::InvalidDomainCharacter);
        return encode(in, EncodeSet::C0);
    }
    // Escapes are decoded before the mapping, so %41.com becomes a.com. The forbidden characters
    // are tested after it, because mapping can produce them: U+3000 turns into a space.
    const std::string decoded = percent_decode(in);
    if (decoded.empty()) return std::unexpected(ParseError::EmptyHost);
    auto ascii = PENNON_TRY(domain_to_ascii(decoded));
    std::string domain = std::move(ascii);
    for (char c : domain) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || std::strchr("#%/:<>?@[\\]^|", c))
            return std::unexpected(ParseError::InvalidDomainCharacter);
    }
    if (ends_in_number(domain)) return parse_ipv4(domain);
    return domain;
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

// Decodes once and never fails: %2541 gives %41, and a percent sign without two hex digits after
// it is copied as it stands. The result may be any bytes, valid UTF-8 or not.
std::string percent_decode(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && is_hex(in[i + 1]) && is_hex(in[i + 2])) {
            out += static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// Copies valid sequences and puts one U+FFFD for each invalid stretch. Every step has to move i
// forward, through valid or skip, or the loop wouldn't end.
std::string utf8_lossy(std::string_view s) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const pennon_wstr::Utf8Step step = pennon_wstr::utf8_step(s, i);
        if (step.valid != 0) {
            out.append(s.substr(i, step.valid));
            i += step.valid;
        } else {
            out += kReplacement;
            i += step.skip;
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input) {
    std::vector<std::pair<std::string, std::string>> out;
    auto decode = [](std::string_view part) {
        std::string s(part);
        // Pluses go first, so that an escaped %2B still decodes to a plus. Pieces are split before
        // they get here, so %26 and %3D stay inside a name or value.
        std::replace(s.begin(), s.end(), '+', ' ');
        return utf8_lossy(percent_decode(s));
    };
    std::size_t pos = 0;
    while (pos <= input.size()) {
        std::size_t amp = input.find('&', pos);
        if (amp == std::string_view::npos) amp = input.size();
        std::string_view piece = input.substr(pos, amp - pos);
        pos = amp + 1;
        if (piece.empty()) continue;
        std::size_t eq = piece.find('=');
        std::string_view name = piece.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
        out.emplace_back(decode(name), decode(value));
    }
    return out;
}

bool Url::is_special() const { return special_scheme(scheme_); }

std::string Url::path() const {
    if (opaque_) return opaque_path_;
    std::string out;
    for (const auto& s : segments_) {
        out += '/';
        out += s;
    }
    return out;
}

std::string Url::href() const {
    std::string out = scheme_ + ':';
    if (host_) {
        out += "//";
        if (!username_.empty() || !password_.empty()) {
            out += username_;
            if (!password_.empty()) out += ':' + password_;
            out += '@';
        }
        out += *host_;
        if (port_) out += ':' + std::to_string(*port_);
    } else if (!opaque_ && segments_.size() > 1 && segments_[0].empty()) {
        // Without a host, a path starting with two slashes would be read back as an authority. An
        // empty segment and x are written foo:/.//x, and parsing drops the dot segment again.
        out += "/.";
    }
    out += path();
    if (query_) out += '?' + *query_;
    if (fragment_) out += '#' + *fragment_;
    return out;
}

std::vector<std::pair<std::string, std::string>> Url::query_pairs() const {
    if (!query_) return {};
    return parse_form_urlencoded(*query_);
}

// Writes into a Url it doesn't own, which has to outlive it and hold its scheme before special or
// sep is asked. The path methods append to segments_, so a relative reference can start from the
// base's segments. After an error the Url may be half filled.
class Parser {
public:
    explicit Parser(Url& url) : u(url) {}

    bool special() const { return special_scheme(u.scheme_); }
    bool sep(char c) const { return c == '/' || (special() && c == '\\'); }

    void shorten() {
        if (u.scheme_ == "file" && u.segments_.size() == 1 && is_windows_drive_letter(u.segments_[0], true)) return;
        if (!u.segments_.empty()) u.segments_.pop_back();
    }

    // The path state over `s` (already without its leading separator).
    void path(std::string_view s) {
        std::size_t pos = 0;
        for (;;) {
            std::size_t end = pos;
            while (end < s.size() && !sep(s[end])) ++end;
            std::string_view buf = s.substr(pos, end - pos);
            bool at_end = end >= s.size();
            if (double_dot(buf)) {
                shorten();
                // A dot segment at the end leaves a trailing slash: /a/.. becomes / and not an
                // empty path.
                if (at_end) u.segments_.emplace_back();
            } else if (single_dot(buf)) {
                if (at_end) u.segments_.emplace_back();
            } else {
                std::string seg = encode(buf, EncodeSet::Path);
                // Only the first segment can be a drive, so C| becomes C: there and stays as it is
                // further down. The bar isn't in the Path set, so encode has left it alone.
                if (u.scheme_ == "file" && u.segments_.empty() && is_windows_drive_letter(seg, false)) seg[1] = ':';
                u.segments_.push_back(std::move(seg));
            }
            if (at_end) break;
            pos = end + 1;
        }
    }

    // Path start: a leading separator is dropped; a special URL always has a path.
    void path_start(std::string_view s) {
        if (special()) {
            if (!s.empty() && sep(s[0])) s.remove_prefix(1);
            path(s);
        } else if (!s.empty()) {
            if (s[0] == '/') s.remove_prefix(1);
            path(s);
        }
    }

    std::expected<void, ParseError> authority(std::string_view auth) {
        // The last @ ends the user info, so an earlier one belongs to it and is escaped as %40;
        // within it the first colon ends the name.
        std::size_t at = auth.rfind('@');
        if (at != std::string_view::npos) {
            std::string_view info = auth.substr(0, at);
            std::size_t colon = info.find(':');
            u.username_ = encode(info.substr(0, colon), EncodeSet::Userinfo);
            if (colon != std::string_view::npos) u.password_ = encode(info.substr(colon + 1), EncodeSet::Userinfo);
            auth = auth.substr(at + 1);
        }
        std::size_t colon = std::string_view::npos;
        bool in_brackets = false;
        // Colons inside brackets belong to an IPv6 address: [::1]:8080 is cut before 8080.
        for (std::size_t i = 0; i < auth.size(); ++i) {
            if (auth[i] == '[') in_brackets = true;
            else if (auth[i] == ']') in_brackets = false;
            else if (auth[i] == ':' && !in_brackets) {
                colon = i;
                break;
            }
        }
        std::string_view host = auth.substr(0, colon);
        if (host.empty()) {
            if (special() || at != std::string_view::npos || colon != std::string_view::npos)
                return std::unexpected(ParseError::EmptyHost);
            u.host_ = std::string();
            return {};
        }
        auto h = PENNON_TRY(parse_host(host, special()));
        u.host_ = std::move(h);
        if (colon != std::string_view::npos) {
            std::string_view port = auth.substr(colon + 1);
            if (!port.empty()) {
                std::uint32_t v = 0;
                for (char c : port) {
                    if (!is_digit(c)) return std::unexpected(ParseError::InvalidPort);
                    v = v * 10 + static_cast<std::uint32_t>(c - '0');
                    // Tested after every digit, so v can't overflow however long the port is.
                    if (v > 65535) return std::unexpected(ParseError::InvalidPort);
                }
                if (default_port(u.scheme_) != v) u.port_ = static_cast<std::uint16_t>(v);
            }
        }
        return {};
    }

    // `s` begins right after "//" (or the run of slashes of a special URL).
    std::expected<void, ParseError> authority_then_path(std::string_view s) {
        std::size_t end = 0;
        while (end < s.size() && !sep(s[end]) && s[end] != '/') ++end;
        auto a = authority(s.substr(0, end));
        if (!a) return a;
        path_start(s.substr(end));
        return {};
    }

    std::expected<void, ParseError> file_host_then_path(std::string_view s) {
        std::size_t end = 0;
        while (end < s.size() && s[end] != '/' && s[end] != '\\') ++end;
        std::string_view host = s.substr(0, end);
        if (is_windows_drive_letter(host, false)) {
            u.host_ = std::string();
            path(s);
            return {};
        }
        if (host.empty()) {
            u.host_ = std::string();
        } else {
            auto h = PENNON_TRY(parse_host(host, true));
            u.host_ = h == "localhost" ? std::string() : std::move(h);
        }
        path_start(s.substr(end));
        return {};
    }

    Url& u;
};

std::expected<Url, ParseError> Url::parse(std::string_view raw, const Url* base) {
    // Leading and trailing C0 controls and spaces go; tabs and newlines anywhere.
    while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
    while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
    // The views below point into this string, so it isn't changed once filled, and finish copies
    // the query and fragment out of it.
    std::string input;
    input.reserve(raw.size());
    for (char c : raw)
        if (c != '\t' && c != '\n' && c != '\r') input += c;

    Url url;
    Parser p(url);

    // Scheme.
    std::string_view rest = input;
    bool has_scheme = false;
    if (!input.empty() && is_alpha(input[0])) {
        std::size_t i = 1;
        while (i < input.size() &&
               (is_alpha(input[i]) || is_digit(input[i]) || input[i] == '+' || input[i] == '-' || input[i] == '.'))
            ++i;
        if (i < input.size() && input[i] == ':') {
            has_scheme = true;
            url.scheme_.reserve(i);
            for (std::size_t k = 0; k < i; ++k) url.scheme_ += pennon::to_ascii_lower(input[k]);
            rest = std::string_view(input).substr(i + 1);
        }
    }

    // Fragment and query split off first: they end every other part.
    std::string_view body = rest;
    std::optional<std::string_view> query, fragment;
    // The fragment is cut before the query, so in a#b?c the question mark belongs to the fragment.
    if (auto h = body.find('#'); h != std::string_view::npos) {
        fragment = body.substr(h + 1);
        body = body.substr(0, h);
    }
    if (auto q = body.find('?'); q != std::string_view::npos) {
        query = body.substr(q + 1);
        body = body.substr(0, q);
    }
    auto finish = [&](Url& out) -> std::expected<Url, ParseError> {
        // Sets the query only if the reference had one, so a query taken from the base stays. A
        // special URL escapes the apostrophe too.
        if (query) out.query_ = encode(*query, out.is_special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
        if (fragment) out.fragment_ = encode(*fragment, EncodeSet::Fragment);
        return std::move(out);
    };
    auto starts_sep2 = [&](std::string_view s) { return s.size() >= 2 && p.sep(s[0]) && p.sep(s[1]); };

    if (!has_scheme) {
        if (!base) return std::unexpected(ParseError::RelativeUrlWithoutBase);
        // An opaque path can't be resolved against: such a base takes #f, but fails with x or an
        // empty reference.
        if (base->opaque_) {
            if (!(body.empty() && !query && fragment))
                return std::unexpected(ParseError::RelativeUrlWithCannotBeABaseBase);
            url = *base;
            url.fragment_.reset();
            query.reset();
            return finish(url);
        }
        url.scheme_ = base->scheme_;
    }

    bool special = p.special();
    if (url.scheme_ == "file") {
        url.host_ = std::string();
        if (!body.empty() && (body[0] == '/' || body[0] == '\\')) {
            if (body.size() >= 2 && (body[1] == '/' || body[1] == '\\')) {
                PENNON_TRY_VOID(p.file_host_then_path(body.substr(2)));
                return finish(url);
            }
            if (base && base->scheme_ == "file") {
                url.host_ = base->host_;
                if (!base->segments_.empty() && is_windows_drive_letter(base->segments_[0], true) &&
                    !(body.size() >= 3 && is_windows_drive_letter(body.substr(1, 2), false)))
                    url.segments_.push_back(base->segments_[0]);
            }
            p.path(body.substr(1));
            return finish(url);
        }
        if (base && base->scheme_ == "file") {
            url.host_ = base->host_;
            // Both ?new and #frag keep the base's path; the base's query stays only with the
            // latter, and its fragment with neither.
            if (body.empty()) {
                url.segments_ = base->segments_;
                if (!query) url.query_ = base->query_;
                return finish(url);
            }
            if (!(body.size() >= 2 && is_windows_drive_letter(body.substr(0, 2), false) &&
                  (body.size() == 2 || body[2] == '/' || body[2] == '\\'))) {
                url.segments_ = base->segments_;
                p.shorten();
            }
        }
        p.path(body);
        return finish(url);
    }

    bool relative = !has_scheme || (special && base && base->scheme_ == url.scheme_ && !starts_sep2(body));
    if (relative) {
        if (!body.empty() && p.sep(body[0])) {
            if (starts_sep2(body)) {
                std::string_view s = body.substr(2);
                while (special && !s.empty() && p.sep(s[0])) s.remove_prefix(1);
                PENNON_TRY_VOID(p.authority_then_path(s));
                return finish(url);
            }
            url.username_ = base->username_;
            url.password_ = base->password_;
            url.host_ = base->host_;
            url.port_ = base->port_;
            p.path(body.substr(1));
            return finish(url);
        }
        url.username_ = base->username_;
        url.password_ = base->password_;
        url.host_ = base->host_;
        url.port_ = base->port_;
        url.segments_ = base->segments_;
        if (body.empty()) {
            if (!query) url.query_ = base->query_;
            return finish(url);
        }
        // The base's last segment goes and the reference takes its place: b.swf against /dir/a.swf
        // keeps dir and gives /dir/b.swf.
        p.shorten();
        p.path(body);
        return finish(url);
    }

    if (special) {
        // Any run of slashes (either kind) before the authority.
        std::string_view s = body;
        while (!s.empty() && p.sep(s[0])) s.remove_prefix(1);
        PENNON_TRY_VOID(p.authority_then_path(s));
        return finish(url);
    }
    if (body.size() >= 2 && body[0] == '/' && body[1] == '/') {
        PENNON_TRY_VOID(p.authority_then_path(body.substr(2)));
        return finish(url);
    }
    if (!body.empty() && body[0] == '/') {
        p.path(body.substr(1));
        return finish(url);
    }
    // No slash follows the scheme, so the rest is kept as one opaque string, dots and spaces as
    // they are.
    url.opaque_ = true;
    url.opaque_path_ = encode(body, EncodeSet::C0);
    return finish(url);
}

}  // namespace pennon_url
