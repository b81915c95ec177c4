#pragma once
// Changing the host or the scheme of a parsed URL, by the URL standard's
// setters: the URL is rebuilt around the new part and parsed again.
#include <fmt/core.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace pennon_core::url_edit {

// Why `host` can't be this URL's host: the URL has no host to change, the
// host is empty or has a character a domain can't, or the URL then fails to parse.
struct HostError {
    enum class Kind : std::uint8_t { CannotBeABase, EmptyHost, InvalidDomainCharacter, Parse };
    Kind kind = Kind::Parse;
    pennon_url::ParseError parse = {};  // for Parse
};

std::expected<pennon_url::Url, HostError> with_host(const pennon_url::Url& url, std::string_view host);
// Refused (none) when special and non-special schemes would swap, when a
// "file" URL would get credentials or a port, or when the scheme isn't one.
std::optional<pennon_url::Url> with_scheme(const pennon_url::Url& url, std::string_view scheme);

}  // namespace pennon_core::url_edit

template <>
struct fmt::formatter<pennon_core::url_edit::HostError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_core::url_edit::HostError& e, FormatContext& ctx) const {
        using Kind = pennon_core::url_edit::HostError::Kind;
        switch (e.kind) {
            case Kind::CannotBeABase: return fmt::format_to(ctx.out(), "cannot-be-a-base");
            case Kind::EmptyHost: return fmt::format_to(ctx.out(), "empty host");
            case Kind::InvalidDomainCharacter: return fmt::format_to(ctx.out(), "invalid domain character");
            case Kind::Parse: break;
        }
        return fmt::format_to(ctx.out(), "{}", e.parse);
    }
};
