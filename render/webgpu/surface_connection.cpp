#include "render/webgpu/surface_connection.hpp"

#include <dlfcn.h>

#include "base/log.hpp"

namespace pennon_webgpu {

namespace {
// Xlib's functions by their C signatures (Display* as void*), without its
// header, whose macros would reach the other sources of a unity batch.
using DisplayString = char* (*)(void*);
using OpenDisplay = void* (*)(const char*);
using QueryFixes = int (*)(void*, int*, int*);

// The X server takes XFIXES requests past version 1 (regions among them) only
// from a client that asked for that version on its connection. The Vulkan
// driver makes a region for each swap chain image, but asks for the version
// only on a connection it has not seen: it knows connections by their
// address, and a connection opened after another was closed may get the same
// one. So this connection asks for itself; false where the regions would be
// refused (the server has the extension, but not at version 2 for us).
bool fixes_regions_taken(void* display) {
    // Not unloaded: the library leaves a hook on the display for its closing.
    void* fixes = dlopen("libXfixes.so.3", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (fixes == nullptr) return false;
    auto has = reinterpret_cast<QueryFixes>(dlsym(fixes, "XFixesQueryExtension"));
    auto version = reinterpret_cast<QueryFixes>(dlsym(fixes, "XFixesQueryVersion"));
    bool taken = false;
    if (has != nullptr && version != nullptr) {
        int event = 0, error = 0, major = 0, minor = 0;
        taken = has(display, &event, &error) == 0 || (version(display, &major, &minor) != 0 && major >= 2);
    }
    dlclose(fixes);
    return taken;
}
}  // namespace

SurfaceConnection::SurfaceConnection(void* display) : given_(display) {
    if (display == nullptr) return;
    library_ = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library_ == nullptr) return;
    auto name = reinterpret_cast<DisplayString>(dlsym(library_, "XDisplayString"));
    auto open = reinterpret_cast<OpenDisplay>(dlsym(library_, "XOpenDisplay"));
    sync_ = reinterpret_cast<Sync>(dlsym(library_, "XSync"));
    close_ = reinterpret_cast<Close>(dlsym(library_, "XCloseDisplay"));
    if (name == nullptr || open == nullptr || sync_ == nullptr || close_ == nullptr) return;
    // The window must exist on the server before another connection names it.
    sync_(display, 0);
    own_ = open(name(display));
    if (own_ == nullptr) {
        PENNON_INFO("pennon_webgpu::surface",
                    "The window's surface shares the window's X connection: a second one "
                    "could not be opened");
    } else if (!fixes_regions_taken(own_)) {
        close_(own_);
        own_ = nullptr;
        PENNON_INFO("pennon_webgpu::surface",
                    "The window's surface shares the window's X connection: a second one "
                    "could not be given the XFIXES version the driver uses");
    }
}

void SurfaceConnection::sync() const {
    if (own_ != nullptr) sync_(own_, 0);
}

SurfaceConnection::~SurfaceConnection() {
    if (own_ != nullptr) close_(own_);
    if (library_ != nullptr) dlclose(library_);
}

}  // namespace pennon_webgpu
