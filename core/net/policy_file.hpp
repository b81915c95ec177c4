#pragma once
// A cross-domain policy file, as a server hands it out over HTTP or on a
// socket: which movies' domains may read from it (allow-access-from), on
// which ports for sockets, and what other policy files the server allows
// (site-control). Outside data: the reader accepts only a well-formed
// cross-domain-policy document and takes nothing else from it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace pennon_core {

// site-control permitted-cross-domain-policies.
enum class MetaPolicy : std::uint8_t { None, MasterOnly, ByContentType, ByFtpFilename, All };

struct PortRange {
    std::uint16_t first = 0;
    std::uint16_t last = 0;  // inclusive
    bool operator==(const PortRange&) const = default;
};

struct AllowAccessFrom {
    std::string domain;  // lower case: "*", "*.example.com", "example.com", "10.0.0.1"
    bool secure = true;
    // Socket policies: the ports granted; empty is none.
    std::vector<PortRange> to_ports;
    bool operator==(const AllowAccessFrom&) const = default;
};

struct PolicyFile {
    std::vector<AllowAccessFrom> allow;
    std::optional<MetaPolicy> site_control;
    bool operator==(const PolicyFile&) const = default;
};

enum class PolicyFileError : std::uint8_t { NotXml, WrongRoot, TooDeep };

// A document is at most this long; a socket answer longer than this is no policy.
inline constexpr std::size_t kMaxPolicyFileBytes = 1 << 20;

std::expected<PolicyFile, PolicyFileError> parse_policy_file(std::string_view text);

// Whether a domain pattern of allow-access-from names `host` (already lower
// case): "*" any host, "*.example.com" example.com and its subdomains,
// anything else the host exactly.
bool domain_matches(std::string_view pattern, std::string_view host);

// Whether a movie on `host` may read what the policy's server holds: a policy
// served over HTTPS lets a movie not itself served over HTTPS in only through
// an entry with secure="false".
bool grants_data(const PolicyFile& policy, std::string_view host, bool movie_secure, bool policy_secure);

// Whether a movie on `host` may open a socket to `port` of the policy's host.
bool grants_port(const PolicyFile& policy, std::string_view host, std::uint16_t port);

}  // namespace pennon_core

template <>
struct fmt::formatter<pennon_core::PolicyFileError> : fmt::formatter<std::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(pennon_core::PolicyFileError e, FormatContext& ctx) const {
        std::string_view text = "not a well-formed XML document";
        if (e == pennon_core::PolicyFileError::WrongRoot) text = "its root element is not cross-domain-policy";
        if (e == pennon_core::PolicyFileError::TooDeep) text = "its elements nest too deep";
        return fmt::formatter<std::string_view>::format(text, ctx);
    }
};
