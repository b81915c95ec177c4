#pragma once
// URLs parsed by the WHATWG URL rules: special schemes (http, https, ws, wss,
// ftp, file) with their authority, IPv4 and IPv6 hosts, dot segments and the
// percent-encode sets; opaque paths for other schemes. Host names of the
// special schemes go through UTS #46 (lowercased, mapped, punycode-encoded).
#include <fmt/core.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fmt_shared.hpp"

namespace pennon_url {

enum class ParseError : std::uint8_t {
    EmptyHost,
    IdnaError,
    InvalidPort,
    InvalidIpv4Address,
    InvalidIpv6Address,
    InvalidDomainCharacter,
    RelativeUrlWithoutBase,
    RelativeUrlWithCannotBeABaseBase,
};

std::string_view parse_error_text(ParseError e);

class Url {
public:
    // `input` against an optional base URL.
    static std::expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

    // Lower case, without the ":".
    const std::string& scheme() const { return scheme_; }
    const std::string& username() const { return username_; }
    const std::string& password() const { return password_; }
    // Serialized host (IPv6 in brackets); none for URLs without authority.
    const std::optional<std::string>& host() const { return host_; }
    // None when absent or the scheme's default.
    std::optional<std::uint16_t> port() const { return port_; }
    // The serialized path ("/a/b", or the opaque path as written).
    std::string path() const;
    bool has_opaque_path() const { return opaque_; }
    // Without "?" / "#".
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    bool is_special() const;

    // The whole URL as text.
    std::string href() const;

    // Pairs of the query as application/x-www-form-urlencoded.
    std::vector<std::pair<std::string, std::string>> query_pairs() const;

    friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

private:
    friend class Parser;
    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<std::string> host_;
    std::optional<std::uint16_t> port_;
    std::vector<std::string> segments_;
    std::string opaque_path_;
    bool opaque_ = false;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// The port a special scheme leaves out; none for other schemes and "file".
std::optional<std::uint16_t> default_port(std::string_view scheme);

// application/x-www-form-urlencoded: pieces split at "&" (empty ones skipped),
// each at its first "="; "+" is a space, %XX a byte; invalid UTF-8 becomes
// U+FFFD. Duplicate names keep their places.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input);

// %XX sequences decoded to bytes; a "%" without two hex digits stays.
std::string percent_decode(std::string_view input);

// Invalid UTF-8 sequences replaced by U+FFFD (one per maximal invalid subpart).
std::string utf8_lossy(std::string_view bytes);

}  // namespace pennon_url

template <>
struct fmt::formatter<pennon_url::ParseError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(pennon_url::ParseError e, FormatContext& ctx) const {
        return fmt::format_to(ctx.out(), "{}", pennon_url::parse_error_text(e));
    }
};
