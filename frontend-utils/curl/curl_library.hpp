#pragma once
// libcurl opened on the first network use with the functions the navigator
// and the problem reports call resolved by name. The player doesn't link it:
// libcurl and its two dozen libraries (TLS, Kerberos, LDAP, SSH...) would join
// the global symbol scope at start and slow every later load for a movie that
// may never go online. Opened with a scope of its own and never closed.
#include <curl/curl.h>

#include <expected>
#include <string>

namespace pennon_curl {

#define PENNON_CURL_FUNCTIONS(X) \
    X(curl_global_init)          \
    X(curl_easy_init)            \
    X(curl_easy_cleanup)         \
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

// Opens `file`, resolves every function of the table and starts libcurl
// (curl_global_init); the error says what is missing or failed.
std::expected<CurlLibrary, std::string> load_curl_library(const char* file);

// The process's libcurl ("libcurl.so.4"), opened by the first call.
const std::expected<CurlLibrary, std::string>& curl_library();

// The process's libcurl where a caller has already found it loaded: handles
// and lists exist only then. Calling it otherwise is a bug (a panic).
const CurlLibrary& loaded_curl();

}  // namespace pennon_curl
