#include "render/webgpu/surface_connection.hpp"

#include <dlfcn.h>

#include "base/log.hpp"

namespace pennon_webgpu {

namespace {
// Xlib's functions by their C signatures (Display* as void*), without its
// header, whose macros would reach the other sources of a unity batch.
using DisplayString = char* (*)(void*);
using OpenDisplay = void* (*)(const char*);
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
    if (own_ == nullptr)
        PENNON_INFO("pennon_webgpu::surface",
                    "The window's surface shares the window's X connection: a second one "
                    "could not be opened");
}

void SurfaceConnection::sync() const {
    if (own_ != nullptr) sync_(own_, 0);
}

SurfaceConnection::~SurfaceConnection() {
    if (own_ != nullptr) close_(own_);
    if (library_ != nullptr) dlclose(library_);
}

}  // namespace pennon_webgpu
