#include "render/webgpu/window_pixels.hpp"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace pennon_webgpu {

// The functions used, by the header's own declarations, looked up at run time.
struct WindowPixels::Calls {
    void* x11_xcb = nullptr;
    void* xcb = nullptr;
    xcb_connection_t* (*get_connection)(void*) = nullptr;
    decltype(&xcb_get_setup) get_setup = nullptr;
    decltype(&xcb_setup_pixmap_formats) formats = nullptr;
    decltype(&xcb_setup_pixmap_formats_length) formats_length = nullptr;
    decltype(&xcb_get_geometry) get_geometry = nullptr;
    decltype(&xcb_get_geometry_reply) geometry_reply = nullptr;
    decltype(&xcb_generate_id) generate_id = nullptr;
    decltype(&xcb_create_gc) create_gc = nullptr;
    decltype(&xcb_free_gc) free_gc = nullptr;
    decltype(&xcb_put_image) put_image = nullptr;
    decltype(&xcb_discard_reply) discard_reply = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    decltype(&xcb_get_maximum_request_length) max_request_length = nullptr;
    decltype(&xcb_connection_has_error) has_error = nullptr;

    bool load() {
        x11_xcb = dlopen("libX11-xcb.so.1", RTLD_LAZY | RTLD_LOCAL);
        xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (x11_xcb == nullptr || xcb == nullptr) return false;
        auto find = [&](auto& fn, void* library, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, name));
            return fn != nullptr;
        };
        return find(get_connection, x11_xcb, "XGetXCBConnection") && find(get_setup, xcb, "xcb_get_setup") &&
               find(formats, xcb, "xcb_setup_pixmap_formats") &&
               find(formats_length, xcb, "xcb_setup_pixmap_formats_length") &&
               find(get_geometry, xcb, "xcb_get_geometry") && find(geometry_reply, xcb, "xcb_get_geometry_reply") &&
               find(generate_id, xcb, "xcb_generate_id") && find(create_gc, xcb, "xcb_create_gc") &&
               find(free_gc, xcb, "xcb_free_gc") && find(put_image, xcb, "xcb_put_image") &&
               find(discard_reply, xcb, "xcb_discard_reply") && find(flush, xcb, "xcb_flush") &&
               find(max_request_length, xcb, "xcb_get_maximum_request_length") &&
               find(has_error, xcb, "xcb_connection_has_error");
    }
    ~Calls() {
        if (xcb != nullptr) dlclose(xcb);
        if (x11_xcb != nullptr) dlclose(x11_xcb);
    }
};

std::unique_ptr<WindowPixels> WindowPixels::open(void* xlib_display, unsigned long window,
                                                 std::uint64_t request_bytes) {
    if (xlib_display == nullptr || window == 0) return nullptr;
    auto calls = std::make_unique<Calls>();
    if (!calls->load()) return nullptr;
    xcb_connection_t* c = calls->get_connection(xlib_display);
    if (c == nullptr || calls->has_error(c) != 0) return nullptr;
    const xcb_setup_t* setup = calls->get_setup(c);
    if (setup == nullptr || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return nullptr;
    const auto drawable = static_cast<xcb_window_t>(window);
    xcb_get_geometry_reply_t* geometry = calls->geometry_reply(c, calls->get_geometry(c, drawable), nullptr);
    if (geometry == nullptr) return nullptr;
    const std::uint8_t depth = geometry->depth;
    std::free(geometry);
    if (depth != 24 && depth != 32) return nullptr;
    const xcb_format_t* formats = calls->formats(setup);
    const int count = calls->formats_length(setup);
    const bool whole_words = std::any_of(formats, formats + count, [&](const xcb_format_t& f) {
        return f.depth == depth && f.bits_per_pixel == 32 && f.scanline_pad == 32;
    });
    if (!whole_words) return nullptr;
    std::unique_ptr<WindowPixels> out(new WindowPixels());
    out->connection_ = c;
    out->window_ = drawable;
    out->depth_ = depth;
    out->max_request_bytes_ = std::uint64_t{calls->max_request_length(c)} * 4;
    if (request_bytes != 0) out->max_request_bytes_ = std::min(out->max_request_bytes_, request_bytes);
    out->gc_ = calls->generate_id(c);
    calls->create_gc(c, out->gc_, drawable, 0, nullptr);
    out->calls_ = std::move(calls);
    return out;
}

WindowPixels::~WindowPixels() {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    if (c != nullptr && gc_ != 0) {
        calls_->free_gc(c, gc_);
        calls_->flush(c);
    }
}

bool WindowPixels::put(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    if (calls_->has_error(c) != 0) return false;
    width = std::min<std::uint32_t>(width, 0xffff);
    const std::uint64_t row = std::uint64_t{width} * 4;
    constexpr std::uint64_t kRequestHead = 24;
    if (row == 0 || height == 0) return true;
    // Rows apart from one another go one a request.
    std::uint64_t rows =
        stride == row && max_request_bytes_ > kRequestHead ? (max_request_bytes_ - kRequestHead) / row : 1;
    rows = std::clamp<std::uint64_t>(rows, 1, 0xffff);
    for (std::uint32_t y = 0; y < height;) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, height - y));
        // A window gone before its surface answers with an error: dropped
        // here rather than left for the toolkit's error handler.
        const xcb_void_cookie_t sent = calls_->put_image(
            c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width),
            static_cast<std::uint16_t>(n), 0, static_cast<std::int16_t>(std::min<std::uint32_t>(y, 0x7fff)), 0, depth_,
            static_cast<std::uint32_t>(row * n), pixels + std::size_t{y} * stride);
        calls_->discard_reply(c, sent.sequence);
        y += n;
    }
    return calls_->flush(c) > 0;
}

}  // namespace pennon_webgpu
