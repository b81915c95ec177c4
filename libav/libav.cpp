/*
 * Fills a table of function pointers from two shared libraries at run time. open() loads both and
 * looks up each listed entry point by name, giving either a complete table or a text that says
 * what failed. load() does this once per process and keeps the outcome, and loaded() hands the
 * same table to code that runs after a success.
 */
#include "libav/libav.hpp"

#include <dlfcn.h>

#include <cstdlib>

#include <fmt/core.h>

namespace pennon_libav {

namespace {

std::expected<void*, std::string> open_library(const std::string& name) {
    // Clears any older error, so that the text read below belongs to this dlopen.
    dlerror();
    // Kept mapped after dlclose: what its start-up and its dependencies' made
    // is never given back by unloading, and an unloaded library leaves those
    // blocks nameless for the leak checker's suppressions.
    void* lib = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!lib) {
        const char* e = dlerror();
        return std::unexpected(fmt::format("Couldn't open {}: {}", name, e ? e : "unknown error"));
    }
    return lib;
}

template <typename F>
bool resolve(void* lib, const char* symbol, F& slot, std::string& missing) {
    dlerror();
    void* address = dlsym(lib, symbol);
    if (!address) {
        // Names are gathered as "a, b" rather than stopping at the first, so one error lists all
        // that is missing.
        missing += missing.empty() ? symbol : fmt::format(", {}", symbol);
        return false;
    }
    slot = reinterpret_cast<F>(address);
    return true;
}

}  // namespace

std::expected<Libav, std::string> open(const std::string& avcodec, const std::string& avutil) {
    auto util = open_library(avutil);
    if (!util) return std::unexpected(util.error());
    auto codec = open_library(avcodec);
    if (!codec) {
        dlclose(*util);
        return std::unexpected(codec.error());
    }
    Libav table;
    std::string missing;
#define PENNON_LIBAV_CODEC(name) resolve(*codec, #name, table.name, missing);
#define PENNON_LIBAV_UTIL(name) resolve(*util, #name, table.name, missing);
    PENNON_LIBAVCODEC_ENTRIES(PENNON_LIBAV_CODEC)
    PENNON_LIBAVUTIL_ENTRIES(PENNON_LIBAV_UTIL)
#undef PENNON_LIBAV_CODEC
#undef PENNON_LIBAV_UTIL
    if (!missing.empty()) {
        dlclose(*codec);
        dlclose(*util);
        return std::unexpected(fmt::format("{} or {} lacks {}", avcodec, avutil, missing));
    }
    return table;
}

// A failure is kept as well: later calls return the same text without trying again.
std::expected<const Libav*, std::string> load() {
    // The major versions are the ABI the headers describe.
    static const std::expected<Libav, std::string> table =
        open(fmt::format("libavcodec.so.{}", LIBAVCODEC_VERSION_MAJOR),
             fmt::format("libavutil.so.{}", LIBAVUTIL_VERSION_MAJOR));
    if (!table) return std::unexpected(table.error());
    return &*table;
}

const Libav& loaded() {
    auto table = load();
    if (!table) std::abort();
    return **table;
}

}  // namespace pennon_libav
