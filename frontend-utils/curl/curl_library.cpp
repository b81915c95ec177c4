#include "frontend-utils/curl/curl_library.hpp"

#include <dlfcn.h>
#include <openssl/crypto.h>

#include <fmt/format.h>

#include "base/panic.hpp"

namespace pennon_curl {

namespace {

// libcurl's start starts OpenSSL, which then frees its state at exit unless
// told otherwise on its first start: the clean-up ran while threads that used
// it (a navigator's pool, game sockets) were still ending, and those ending
// after it left their own state behind. Told through the copy libcurl
// brought in (none with another TLS library); this library links neither.
void keep_tls_state_until_exit() {
    void* crypto = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (crypto == nullptr) return;
    if (auto init = reinterpret_cast<decltype(&OPENSSL_init_crypto)>(::dlsym(crypto, "OPENSSL_init_crypto")))
        (void)init(OPENSSL_INIT_NO_ATEXIT, nullptr);
    ::dlclose(crypto);
}

}  // namespace

std::expected<CurlLibrary, LoadError> load_curl_library(const char* file) {
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        return std::unexpected(LoadError{LoadError::Kind::NotLoaded, file, why != nullptr ? why : ""});
    }
    CurlLibrary curl;
    const char* missing = nullptr;
    auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, name));
        if (slot == nullptr && missing == nullptr) missing = name;
    };
#define PENNON_CURL_RESOLVE(name) resolve(curl.name, #name);
    PENNON_CURL_FUNCTIONS(PENNON_CURL_RESOLVE)
#undef PENNON_CURL_RESOLVE
    if (missing != nullptr) {
        ::dlclose(handle);
        return std::unexpected(LoadError{LoadError::Kind::NoFunction, file, missing});
    }
    keep_tls_state_until_exit();
    if (const CURLcode started = curl.curl_global_init(CURL_GLOBAL_DEFAULT); started != CURLE_OK)
        return std::unexpected(LoadError{LoadError::Kind::InitFailed, file, curl.curl_easy_strerror(started)});
    return curl;
}

const std::expected<CurlLibrary, LoadError>& curl_library() {
    // Never destroyed: the HTTP drivers' threads call through it until the process ends.
    static const auto* curl = new std::expected<CurlLibrary, LoadError>(load_curl_library("libcurl.so.4"));
    return *curl;
}

const CurlLibrary& loaded_curl() {
    const auto& curl = curl_library();
    if (!curl) pennon::panic("libcurl used without being loaded");
    return *curl;
}

}  // namespace pennon_curl
