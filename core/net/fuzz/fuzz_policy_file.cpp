// Cross-domain policy files: any bytes read as a document or refused; what
// is read keeps its promises (lower-case domains, port ranges in order) and
// reading the same bytes again gives the same policy.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/net/policy_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto policy = pennon_core::parse_policy_file(text);
    if (!policy) return 0;
    for (const auto& a : policy->allow) {
        if (a.domain.empty()) __builtin_trap();
        for (char c : a.domain)
            if (c >= 'A' && c <= 'Z') __builtin_trap();
        for (const auto& r : a.to_ports)
            if (r.first > r.last) __builtin_trap();
        (void)pennon_core::grants_data(*policy, "example.com", false, true);
        (void)pennon_core::grants_port(*policy, "example.com", 843);
    }
    if (pennon_core::parse_policy_file(text) != policy) __builtin_trap();
    return 0;
}
