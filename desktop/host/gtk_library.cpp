/*
 * Opens GTK with dlopen and fills a table of function pointers, all or nothing: one name not found
 * closes the handle and gives an error.
 */
#include "desktop/host/gtk_library.hpp"

#include <dlfcn.h>

#include <fmt/format.h>

namespace pennon_desktop::host {

std::expected<GtkLibrary, pennon::Error> load_gtk_library(const char* file) {
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Copied into the error right away, as a later dl call may overwrite the text.
        const char* why = ::dlerror();
        return std::unexpected(pennon::Error(why != nullptr ? std::string(why) : fmt::format("{}: not loaded", file)));
    }
    GtkLibrary gtk;
    const char* missing = nullptr;
    auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, name));
        // The lookups go on after a miss, but the error names the first one.
        if (slot == nullptr && missing == nullptr) missing = name;
    };
#define PENNON_GTK_RESOLVE(name) resolve(gtk.name, #name);
    PENNON_GTK_FUNCTIONS(PENNON_GTK_RESOLVE)
#undef PENNON_GTK_RESOLVE
    if (missing != nullptr) {
        ::dlclose(handle);
        return std::unexpected(pennon::Error(fmt::format("{}: no function {}", file, missing)));
    }
    return gtk;
}

const std::expected<GtkLibrary, pennon::Error>& gtk_library() {
    // A failure is kept too: later calls get the same error without another try.
    static const std::expected<GtkLibrary, pennon::Error> gtk = load_gtk_library("libgtk-3.so.0");
    return gtk;
}

}  // namespace pennon_desktop::host
