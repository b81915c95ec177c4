/*
 * Picks a movie's sandbox from its URL and header attributes, and turns sandbox values into the
 * text used in logs. Inference yields Remote or one of the two file-based kinds; LocalTrusted and
 * Application must come from a caller.
 */
#include "core/common/sandbox.hpp"

#include "base/log.hpp"
#include "url/url.hpp"

namespace pennon_common::sandbox {

std::string_view sandbox_type_name(SandboxType t) {
    switch (t) {
        case SandboxType::Remote: return "Remote";
        case SandboxType::LocalWithFile: return "LocalWithFile";
        case SandboxType::LocalWithNetwork: return "LocalWithNetwork";
        case SandboxType::LocalTrusted: return "LocalTrusted";
        case SandboxType::Application: return "Application";
    }
    // Reached only by a value outside the enumerators; leaving out a default lets the compiler
    // warn when one is unhandled.
    return "Remote";
}

SandboxType infer(std::string_view url, swf::FileAttributes attributes) {
    auto parsed = pennon_url::Url::parse(url);
    if (!parsed) {
        SandboxType result = SandboxType::LocalWithFile;
        PENNON_WARN("pennon_common::sandbox", "Failed to parse URL {}: {}, using {}", url, parsed.error(), result);
        return result;
    }
    if (parsed->scheme() == "file")
        return attributes.contains(swf::FileAttributes::USE_NETWORK_SANDBOX) ? SandboxType::LocalWithNetwork
                                                                             : SandboxType::LocalWithFile;
    return SandboxType::Remote;
}

}  // namespace pennon_common::sandbox
