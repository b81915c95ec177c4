#pragma once
// A movie's security sandbox and its inference from the movie's URL.
#include <fmt/core.h>

#include <cstdint>
#include <string_view>

#include "swf/container.hpp"

namespace pennon_common::sandbox {

enum class SandboxType : std::uint8_t { Remote, LocalWithFile, LocalWithNetwork, LocalTrusted, Application };

std::string_view sandbox_type_name(SandboxType t);

// Remote for every scheme but "file"; a file URL is LocalWithNetwork when the
// movie asks for the network sandbox. A URL that does not parse is
// LocalWithFile, with a warning.
SandboxType infer(std::string_view url, swf::FileAttributes attributes);

}  // namespace pennon_common::sandbox

template <>
struct fmt::formatter<pennon_common::sandbox::SandboxType> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(pennon_common::sandbox::SandboxType t, FormatContext& ctx) const {
        return fmt::format_to(ctx.out(), "{}", pennon_common::sandbox::sandbox_type_name(t));
    }
};
