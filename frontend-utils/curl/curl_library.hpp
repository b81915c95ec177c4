#pragma once
// libcurl opened on the first network use with the functions the navigator
// and the problem reports call resolved by name. The player doesn't link it:
// libcurl and its two dozen libraries (TLS, Kerberos, LDAP, SSH...) would join
// the global symbol scope at start and slow every later load for a movie that
// may never go online. Opened with a scope of its own and never closed.
#include <curl/curl.h>
#include <fmt/core.h>

#include <cstdint>
#include <expected>
#include <string>

#include "base/fmt_shared.hpp"

namespace pennon_curl {

#define PENNON_CURL_FUNCTIONS(X) \
    X(curl_global_init)          \
    X(curl_easy_init)            \
    X(curl_easy_cleanup)         \
    X(curl_easy_reset)           \
    X(curl_easy_setopt)          \
    X(curl_easy_getinfo)         \
    X(curl_easy_perform)         \
    X(curl_easy_pause)           \
    X(curl_easy_strerror)        \
    X(curl_multi_init)           \
    X(curl_multi_setopt)         \
    X(curl_multi_add_handle)     \
    X(curl_multi_remove_handle)  \
    X(curl_multi_info_read)      \
    X(curl_multi_socket_action)  \
    X(curl_share_init)           \
    X(curl_share_setopt)         \
    X(curl_share_cleanup)        \
    X(curl_slist_append)         \
    X(curl_slist_free_all)

struct CurlLibrary {
#define PENNON_CURL_MEMBER(name) decltype(&::name) name = nullptr;
    PENNON_CURL_FUNCTIONS(PENNON_CURL_MEMBER)
#undef PENNON_CURL_MEMBER
};

// What is missing or failed, in the file named.
struct LoadError {
    enum class Kind : std::uint8_t { NotLoaded, NoFunction, InitFailed };
    Kind kind = Kind::NotLoaded;
    std::string file;
    // The loader's text (NotLoaded, may be empty), the function (NoFunction), libcurl's text (InitFailed).
    std::string detail;
};

// Opens `file`, resolves every function of the table and starts libcurl
// (curl_global_init).
std::expected<CurlLibrary, LoadError> load_curl_library(const char* file);

// The process's libcurl ("libcurl.so.4"), opened by the first call.
const std::expected<CurlLibrary, LoadError>& curl_library();

// The process's libcurl where a caller has already found it loaded: handles
// and lists exist only then. Calling it otherwise is a bug (a panic).
const CurlLibrary& loaded_curl();

}  // namespace pennon_curl

template <>
struct fmt::formatter<pennon_curl::LoadError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_curl::LoadError& e, FormatContext& ctx) const {
        using Kind = pennon_curl::LoadError::Kind;
        switch (e.kind) {
            case Kind::NoFunction: return fmt::format_to(ctx.out(), "{}: no function {}", e.file, e.detail);
            case Kind::InitFailed: return fmt::format_to(ctx.out(), "{}: {}", e.file, e.detail);
            case Kind::NotLoaded: break;
        }
        if (e.detail.empty()) return fmt::format_to(ctx.out(), "{}: not loaded", e.file);
        return fmt::format_to(ctx.out(), "{}", e.detail);
    }
};
