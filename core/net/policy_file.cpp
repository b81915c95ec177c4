/*
 * Reads a cross-domain policy document and answers whether it lets a host fetch data or reach a
 * port. The Reader makes one forward pass, checking tag nesting with a stack of open names and
 * taking rules only from direct children of the root. Any syntax error refuses the whole document,
 * whereas a rule that is well-formed but unusable is merely left out. Domains are stored in lower
 * case and port ranges in ascending order, and the grant functions rely on both.
 */
#include "core/net/policy_file.hpp"
#include "base/text.hpp"

#include <algorithm>
#include <charconv>

namespace pennon_core {
namespace {

// The most elements that may be open at once. With 32 open, one more opening tag gives TooDeep,
// while a self-closing one still passes because it is never pushed.
constexpr std::size_t kMaxDepth = 32;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Bytes from 0x80 up count as name characters, so UTF-8 names pass byte by byte without being
// decoded.
bool is_name_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Returns a view into the same characters, so the result lives no longer than its source.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Writes one code point as one to four bytes: 0xE9 becomes C3 A9. The caller has already refused
// zero, surrogates and values above 0x10FFFF, so no branch checks for them.
void put_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// An attribute value with its entities replaced; none for an unknown or broken one.
std::optional<std::string> decode_value(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A bare '<' is not allowed inside an attribute value and has to be written as "&lt;".
        if (c == '<') return std::nullopt;
        if (c != '&') {
            out.push_back(c);
            continue;
        }
        // Each entity is replaced once and the output is not scanned again, so "&amp;lt;" gives
        // the text "&lt;" and not '<'.
        const std::size_t end = raw.find(';', i);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        if (name == "amp") out.push_back('&');
        else if (name == "lt") out.push_back('<');
        else if (name == "gt") out.push_back('>');
        else if (name == "quot") out.push_back('"');
        else if (name == "apos") out.push_back('\'');
        else if (name.size() > 1 && name[0] == '#') {
            // Only a lower-case x marks hexadecimal: "&#x41;" parses "41" in base 16 to 65, an
            // 'A'. With "&#X41;" the X is left among the decimal digits and the value is refused.
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // The digits must be used up to the last one, so "&#12a;" is refused, as is a number
            // too large for 32 bits, which from_chars reports through ec.
            if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || cp == 0 || cp > 0x10FFFF ||
                (cp >= 0xD800 && cp <= 0xDFFF))
                return std::nullopt;
            put_utf8(out, cp);
        } else {
            return std::nullopt;
        }
        // Leaves i on the semicolon; the loop's own increment then steps past it.
        i = end;
    }
    return out;
}

// The name is a view into the document, but the value owns its text, since decoding entities may
// change it.
struct Attribute {
    std::string_view name;
    std::string value;
};

struct Tag {
    std::string_view name;
    std::vector<Attribute> attributes;
    bool closing = false;       // </name>
    bool self_closing = false;  // <name/>
};

// A single-use cursor over the document: at_ moves forward as pieces are read, and names stay
// views into s_. The text must therefore outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    std::expected<PolicyFile, PolicyFileError> read() {
        // A UTF-8 byte order mark is dropped first; left in, it would count as text outside the
        // root and fail the document.
        if (s_.starts_with("\xEF\xBB\xBF")) s_.remove_prefix(3);
        std::vector<std::string_view> open;
        bool root_seen = false;
        PolicyFile policy;
        while (at_ < s_.size()) {
            const char c = s_[at_];
            if (c != '<') {
                const std::size_t next = std::min(s_.find('<', at_), s_.size());
                // Text belongs inside the root only.
                if (open.empty() && !trim(s_.substr(at_, next - at_)).empty()) return fail();
                at_ = next;
                continue;
            }
            // Comments are tried before the "<!" test further down, which would otherwise take
            // them for a document type declaration. An unclosed one also returns true, so failed_
            // has to be checked here.
            if (skip_markup("<?", "?>") || skip_markup("<!--", "-->")) {
                if (failed_) return fail();
                continue;
            }
            // Also ahead of the "<!" test, for the same reason. CDATA is skipped without its
            // content being used, and only inside the root.
            if (rest().starts_with("<![CDATA[")) {
                if (open.empty() || !skip_markup("<![CDATA[", "]]>") || failed_) return fail();
                continue;
            }
            if (rest().starts_with("<!")) {
                // A document type declaration, before the root only.
                if (root_seen || !skip_doctype()) return fail();
                continue;
            }
            auto tag = read_tag();
            if (!tag) return fail();
            if (tag->closing) {
                // The closing name must equal the innermost open one, case included.
                if (open.empty() || open.back() != tag->name) return fail();
                open.pop_back();
                continue;
            }
            if (open.empty()) {
                // A second top-level element is refused, even after a self-closing root.
                if (root_seen) return fail();
                root_seen = true;
                if (tag->name != "cross-domain-policy") return std::unexpected(PolicyFileError::WrongRoot);
            } else if (open.size() == 1) {
                // Depth one means a direct child of the root. Deeper elements are still checked
                // for syntax, but their rules are ignored.
                take(policy, *tag);
            }
            if (!tag->self_closing) {
                if (open.size() >= kMaxDepth) return std::unexpected(PolicyFileError::TooDeep);
                open.push_back(tag->name);
            }
        }
        // Catches input without any element, such as empty text, and elements left open at the
        // end. A lone self-closing root passes and gives a policy with no rules.
        if (!root_seen || !open.empty()) return fail();
        return policy;
    }

private:
    std::string_view rest() const { return s_.substr(at_); }
    std::unexpected<PolicyFileError> fail() const { return std::unexpected(PolicyFileError::NotXml); }

    // Skips `open` ... `close` when the text is there; an unclosed one fails.
    bool skip_markup(std::string_view open, std::string_view close) {
        // False means the markup is not here and nothing moved; true means it was consumed or is
        // unclosed, with failed_ telling the two apart.
        if (!rest().starts_with(open)) return false;
        // The search starts after the opening marker, so the dashes of "<!-->" cannot also serve
        // as the comment's end.
        const std::size_t end = s_.find(close, at_ + open.size());
        if (end == std::string_view::npos) {
            failed_ = true;
            at_ = s_.size();
            return true;
        }
        at_ = end + close.size();
        return true;
    }

    // Finds the '>' that ends the declaration, ignoring those inside square brackets, where an
    // internal subset holds declarations of its own. Without the count, the first inner '>' would
    // end the skip too early.
    bool skip_doctype() {
        int brackets = 0;
        for (std::size_t i = at_ + 2; i < s_.size(); ++i) {
            const char c = s_[i];
            if (c == '[') ++brackets;
            else if (c == ']') brackets = std::max(0, brackets - 1);
            else if (c == '>' && brackets == 0) {
                at_ = i + 1;
                return true;
            }
        }
        return false;
    }

    void skip_spaces() {
        while (at_ < s_.size() && is_space(s_[at_])) ++at_;
    }

    std::optional<std::string_view> read_name() {
        if (at_ >= s_.size() || !is_name_start(s_[at_])) return std::nullopt;
        const std::size_t start = at_;
        while (at_ < s_.size() && is_name_char(s_[at_])) ++at_;
        return s_.substr(start, at_ - start);
    }

    // Expects at_ on the '<'. An empty result means malformed markup, and the caller then refuses
    // the document, so at_ is not restored.
    std::optional<Tag> read_tag() {
        Tag tag;
        ++at_;  // '<'
        if (at_ < s_.size() && s_[at_] == '/') {
            tag.closing = true;
            ++at_;
        }
        auto name = read_name();
        if (!name) return std::nullopt;
        tag.name = *name;
        for (;;) {
            // Remembered to tell whether any space was skipped: a="1"b="2" leaves at_ unchanged
            // after the first value and is refused.
            const std::size_t before = at_;
            skip_spaces();
            if (at_ >= s_.size()) return std::nullopt;
            const char c = s_[at_];
            if (c == '>') {
                ++at_;
                return tag;
            }
            if (c == '/' && !tag.closing && at_ + 1 < s_.size() && s_[at_ + 1] == '>') {
                at_ += 2;
                tag.self_closing = true;
                return tag;
            }
            // Attributes stand apart from the name and from each other.
            if (tag.closing || at_ == before) return std::nullopt;
            auto attr_name = read_name();
            if (!attr_name) return std::nullopt;
            skip_spaces();
            if (at_ >= s_.size() || s_[at_] != '=') return std::nullopt;
            ++at_;
            skip_spaces();
            if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\'')) return std::nullopt;
            const char quote = s_[at_++];
            // Only the quote that opened the value ends it, so the other kind may appear inside.
            const std::size_t end = s_.find(quote, at_);
            if (end == std::string_view::npos) return std::nullopt;
            auto value = decode_value(s_.substr(at_, end - at_));
            if (!value) return std::nullopt;
            at_ = end + 1;
            // A repeated attribute name makes the tag malformed, so attribute() never has to
            // choose between two values.
            for (const Attribute& a : tag.attributes)
                if (a.name == *attr_name) return std::nullopt;
            tag.attributes.push_back(Attribute{*attr_name, std::move(*value)});
        }
    }

    // The pointer leads into the tag and is valid only as long as the tag is; null means the
    // attribute is absent, which differs from an empty value.
    static const std::string* attribute(const Tag& tag, std::string_view name) {
        for (const Attribute& a : tag.attributes)
            if (a.name == name) return &a.value;
        return nullptr;
    }

    static void take(PolicyFile& policy, const Tag& tag) {
        if (tag.name == "site-control") {
            const std::string* value = attribute(tag, "permitted-cross-domain-policies");
            // The first site-control that carries the attribute wins. One without it is passed
            // over and leaves room for a later one.
            if (!value || policy.site_control) return;
            const std::string v = pennon::ascii_lowercase(trim(*value));
            // A value the reader does not know allows nothing.
            MetaPolicy meta = MetaPolicy::None;
            if (v == "master-only") meta = MetaPolicy::MasterOnly;
            else if (v == "by-content-type") meta = MetaPolicy::ByContentType;
            else if (v == "by-ftp-filename") meta = MetaPolicy::ByFtpFilename;
            else if (v == "all") meta = MetaPolicy::All;
            policy.site_control = meta;
            return;
        }
        if (tag.name != "allow-access-from") return;
        const std::string* domain = attribute(tag, "domain");
        // An entry without a domain, or with a blank one, is dropped, so stored domains are never
        // empty.
        if (!domain || trim(*domain).empty()) return;
        AllowAccessFrom entry;
        entry.domain = pennon::ascii_lowercase(trim(*domain));
        // Only the word "false", in any case, turns the flag off; other values such as "no" or "0"
        // leave it on.
        if (const std::string* secure = attribute(tag, "secure"))
            entry.secure = pennon::ascii_lowercase(trim(*secure)) != "false";
        if (const std::string* ports = attribute(tag, "to-ports")) entry.to_ports = parse_ports(*ports);
        policy.allow.push_back(std::move(entry));
    }

    // Parses into a wider type so that 70000 is caught by the range check and not wrapped into 16
    // bits. Zero, signs and trailing characters are refused as well.
    static std::optional<std::uint16_t> port_number(std::string_view s) {
        s = trim(s);
        unsigned value = 0;
        const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (s.empty() || ec != std::errc() || p != s.data() + s.size() || value == 0 || value > 65535)
            return std::nullopt;
        return static_cast<std::uint16_t>(value);
    }

    // "*", or ports and ranges apart by commas ("507,516-523"); items that
    // do not read are left out.
    static std::vector<PortRange> parse_ports(std::string_view text) {
        std::vector<PortRange> out;
        while (!text.empty()) {
            const std::size_t comma = std::min(text.find(','), text.size());
            // For "507,516-523" the first item is "507", giving 507 to 507, and the second splits
            // at its dash into 516 to 523.
            const std::string_view item = trim(text.substr(0, comma));
            // The clamp matters for the last item, where there is no comma left to remove.
            text.remove_prefix(std::min(comma + 1, text.size()));
            if (item == "*") {
                out.push_back(PortRange{0, 65535});
                continue;
            }
            const std::size_t dash = item.find('-');
            const auto first = port_number(item.substr(0, dash));
            const auto last = dash == std::string_view::npos ? first : port_number(item.substr(dash + 1));
            // A reversed range such as "523-516" is left out, which keeps first <= last in each
            // stored range.
            if (first && last && *first <= *last) out.push_back(PortRange{*first, *last});
        }
        return out;
    }

    std::string_view s_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace

std::expected<PolicyFile, PolicyFileError> parse_policy_file(std::string_view text) {
    // Oversized input is refused before any of it is read, with the same error as malformed text.
    if (text.size() > kMaxPolicyFileBytes) return std::unexpected(PolicyFileError::NotXml);
    return Reader(text).read();
}

// Compares bytes exactly, and parsed patterns are lower case, so the host must be too.
// "*.example.com" matches example.com and a.example.com but not badexample.com, because the
// character before the base must be a dot. A star anywhere else is an ordinary character.
bool domain_matches(std::string_view pattern, std::string_view host) {
    if (pattern == "*") return true;
    if (pattern.starts_with("*.")) {
        const std::string_view base = pattern.substr(2);
        if (base.empty()) return false;
        if (host == base) return true;
        return host.size() > base.size() && host.ends_with(base) && host[host.size() - base.size() - 1] == '.';
    }
    return pattern == host;
}

bool grants_data(const PolicyFile& policy, std::string_view host, bool movie_secure, bool policy_secure) {
    return std::any_of(policy.allow.begin(), policy.allow.end(), [&](const AllowAccessFrom& a) {
        // A secure entry in a policy fetched securely does not count for a movie that was not.
        // This passes over the one entry only; a later entry may still grant.
        if (policy_secure && !movie_secure && a.secure) return false;
        return domain_matches(a.domain, host);
    });
}

// Domain and port must match within the same entry; a host allowed by one and a port listed in
// another do not combine. An entry with no port ranges grants no port.
bool grants_port(const PolicyFile& policy, std::string_view host, std::uint16_t port) {
    return std::any_of(policy.allow.begin(), policy.allow.end(), [&](const AllowAccessFrom& a) {
        if (!domain_matches(a.domain, host)) return false;
        return std::any_of(a.to_ports.begin(), a.to_ports.end(),
                           [&](const PortRange& r) { return port >= r.first && port <= r.last; });
    });
}

}  // namespace pennon_core
