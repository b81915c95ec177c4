#pragma once
// What the window tests of one binary share for the whole process: GLib
// keeps the first cache folder it sees (WebKit's accessibility socket lies
// there) and ATK the first program name, so both are set once.
#include "testlib/files/temp_folder.hpp"

#include <glib.h>
#include <gtk/gtk.h>
#include <stdlib.h>

namespace pennon_launcher::testing {

inline constexpr const char* XTEST_APP = "pennon-launcher-xtest";

// Sets XDG_CACHE_HOME and the program name, and starts GTK; false without a
// display. The folder goes when the process ends.
inline bool start_xtest_process() {
    static testlib::TempFolder cache("lnchweb-xcache");
    static bool started = [] {
        ::setenv("XDG_CACHE_HOME", cache.path.c_str(), 1);
        g_set_prgname(XTEST_APP);
        return gtk_init_check(nullptr, nullptr) != 0;
    }();
    return started;
}
inline std::filesystem::path xtest_cache_folder() {
    start_xtest_process();
    return std::filesystem::path(::getenv("XDG_CACHE_HOME"));
}

}  // namespace pennon_launcher::testing
