/*
 * Sends 32-bit pixel pictures to an X window over the connection of an existing Xlib display, with
 * the xcb functions looked up at run time. The open step checks the server's byte order and pixel
 * format once, so later puts copy rows without converting them. Each put tries a shared memory
 * segment if that way is on, and otherwise, or once a segment can't be made, splits the picture
 * into plain requests. One segment serves successive pictures, so a put first waits for the
 * server's answer to a question queued behind the previous one before overwriting it.
 */
#include "render/webgpu/window_pixels.hpp"

#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pennon_webgpu {

// The functions used, by the header's own declarations, looked up at run time.
struct WindowPixels::Calls {
    // These handles stay open for as long as the struct lives, because every function pointer
    // below points into one of the libraries.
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
    decltype(&xcb_get_input_focus) get_input_focus = nullptr;
    decltype(&xcb_get_input_focus_reply) input_focus_reply = nullptr;
    decltype(&xcb_request_check) request_check = nullptr;
    // Shared memory: none without libxcb-shm.
    void* xcb_shm = nullptr;
    decltype(&xcb_shm_query_version) shm_query_version = nullptr;
    decltype(&xcb_shm_query_version_reply) shm_version_reply = nullptr;
    decltype(&xcb_shm_attach_checked) shm_attach = nullptr;
    decltype(&xcb_shm_detach) shm_detach = nullptr;
    decltype(&xcb_shm_put_image) shm_put_image = nullptr;

    // F comes from the pointer being filled, so the symbol is cast to the type that member was
    // declared with. The result lets the loaders chain lookups with && and stop at the first
    // missing name.
    template <class F>
    static bool find(F& fn, void* library, const char* name) {
        fn = reinterpret_cast<F>(dlsym(library, name));
        return fn != nullptr;
    }
    // Kept apart from load() because a failure here only rules out shared memory, while a failure
    // there makes open() give up.
    bool load_shm() {
        xcb_shm = dlopen("libxcb-shm.so.0", RTLD_LAZY | RTLD_LOCAL);
        return xcb_shm != nullptr && find(shm_query_version, xcb_shm, "xcb_shm_query_version") &&
               find(shm_version_reply, xcb_shm, "xcb_shm_query_version_reply") &&
               find(shm_attach, xcb_shm, "xcb_shm_attach_checked") && find(shm_detach, xcb_shm, "xcb_shm_detach") &&
               find(shm_put_image, xcb_shm, "xcb_shm_put_image");
    }
    bool load() {
        x11_xcb = dlopen("libX11-xcb.so.1", RTLD_LAZY | RTLD_LOCAL);
        xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (x11_xcb == nullptr || xcb == nullptr) return false;
        return find(get_connection, x11_xcb, "XGetXCBConnection") && find(get_setup, xcb, "xcb_get_setup") &&
               find(formats, xcb, "xcb_setup_pixmap_formats") &&
               find(formats_length, xcb, "xcb_setup_pixmap_formats_length") &&
               find(get_geometry, xcb, "xcb_get_geometry") && find(geometry_reply, xcb, "xcb_get_geometry_reply") &&
               find(generate_id, xcb, "xcb_generate_id") && find(create_gc, xcb, "xcb_create_gc") &&
               find(free_gc, xcb, "xcb_free_gc") && find(put_image, xcb, "xcb_put_image") &&
               find(discard_reply, xcb, "xcb_discard_reply") && find(flush, xcb, "xcb_flush") &&
               find(max_request_length, xcb, "xcb_get_maximum_request_length") &&
               find(has_error, xcb, "xcb_connection_has_error") && find(get_input_focus, xcb, "xcb_get_input_focus") &&
               find(input_focus_reply, xcb, "xcb_get_input_focus_reply") &&
               find(request_check, xcb, "xcb_request_check");
    }
    // Also cleans up after a load that stopped halfway, hence the test on each handle.
    ~Calls() {
        if (xcb_shm != nullptr) dlclose(xcb_shm);
        if (xcb != nullptr) dlclose(xcb);
        if (x11_xcb != nullptr) dlclose(x11_xcb);
    }
};

// A segment of the process's, attached by the server; marked for removal once
// attached, so that it goes with the process however that ends.
struct WindowPixels::Segment {
    std::uint32_t id = 0;  // the server's
    // This process's own mapping. The struct has no destructor, so shmdt must be called before it
    // is let go.
    void* memory = nullptr;
    // The capacity, which may be larger than the picture last copied in.
    std::uint64_t bytes = 0;
};

std::unique_ptr<WindowPixels> WindowPixels::open(void* xlib_display, unsigned long window, std::uint64_t request_bytes,
                                                 Transfer transfer) {
    if (xlib_display == nullptr || window == 0) return nullptr;
    auto calls = std::make_unique<Calls>();
    // Returning here destroys calls, which closes whichever libraries did open.
    if (!calls->load()) return nullptr;
    xcb_connection_t* c = calls->get_connection(xlib_display);
    if (c == nullptr || calls->has_error(c) != 0) return nullptr;
    const xcb_setup_t* setup = calls->get_setup(c);
    if (setup == nullptr || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return nullptr;
    const auto drawable = static_cast<xcb_window_t>(window);
    // This waits for the server, and a missing reply means there is no usable window behind the
    // id.
    xcb_get_geometry_reply_t* geometry = calls->geometry_reply(c, calls->get_geometry(c, drawable), nullptr);
    if (geometry == nullptr) return nullptr;
    const std::uint8_t depth = geometry->depth;
    std::free(geometry);
    if (depth != 24 && depth != 32) return nullptr;
    const xcb_format_t* formats = calls->formats(setup);
    const int count = calls->formats_length(setup);
    // With 32 bits a pixel and 32-bit padding a row is exactly width * 4 bytes: 5 pixels take 20.
    // At 24 bits they would take 15 bytes padded to 16, and the row sizes used by the puts would
    // be wrong.
    const bool whole_words = std::any_of(formats, formats + count, [&](const xcb_format_t& f) {
        return f.depth == depth && f.bits_per_pixel == 32 && f.scanline_pad == 32;
    });
    if (!whole_words) return nullptr;
    std::unique_ptr<WindowPixels> out(new WindowPixels());
    out->connection_ = c;
    out->window_ = drawable;
    out->depth_ = depth;
    // The length is counted in four-byte units, so 65535 means 262140 bytes.
    out->max_request_bytes_ = std::uint64_t{calls->max_request_length(c)} * 4;
    if (request_bytes != 0) out->max_request_bytes_ = std::min(out->max_request_bytes_, request_bytes);
    out->gc_ = calls->generate_id(c);
    calls->create_gc(c, out->gc_, drawable, 0, nullptr);
    // The order of the test matters: with Requests the shared memory library is not even opened.
    if (transfer == Transfer::SharedMemory && calls->load_shm()) {
        xcb_shm_query_version_reply_t* version = calls->shm_version_reply(c, calls->shm_query_version(c), nullptr);
        out->shared_ = version != nullptr;
        std::free(version);
    }
    out->calls_ = std::move(calls);
    return out;
}

// Replaces any current segment. On failure segment_ is left empty, since the old one is dropped
// first.
bool WindowPixels::make_segment(std::uint64_t bytes) {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    drop_segment();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* memory = shmat(id, nullptr, 0);
    // shmat reports failure as -1, not null.
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    auto segment = std::make_unique<Segment>();
    segment->id = calls_->generate_id(c);
    segment->memory = memory;
    segment->bytes = bytes;
    // A server on another machine refuses it; the answer is waited for once.
    xcb_generic_error_t* error =
        calls_->request_check(c, calls_->shm_attach(c, segment->id, static_cast<std::uint32_t>(id), 1));
    // Done only after the check has waited for the server's answer, so the server attaches before
    // the mark is set. Marking leaves existing mappings usable, and on refusal it lets the memory
    // go with the shmdt below.
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr) {
        std::free(error);
        shmdt(memory);
        return false;
    }
    segment_ = std::move(segment);
    return true;
}

void WindowPixels::drop_segment() {
    if (!segment_) return;
    auto* c = static_cast<xcb_connection_t*>(connection_);
    // Nobody will read the answer to the last put's question any more; without this it would stay
    // queued in the connection.
    if (segment_in_use_) calls_->discard_reply(c, done_sequence_);
    // The server keeps its own mapping until it takes the detach.
    calls_->shm_detach(c, segment_->id);
    shmdt(segment_->memory);
    segment_.reset();
    // A new segment has no put pending, so the next put must not wait on the old sequence number.
    segment_in_use_ = false;
}

WindowPixels::~WindowPixels() {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    // On a broken connection no detach can be sent, so only the local mapping is undone. The
    // display must still be open here, as the connection belongs to it.
    if (c != nullptr && calls_->has_error(c) == 0) drop_segment();
    else if (segment_) shmdt(segment_->memory);
    if (c != nullptr && gc_ != 0) {
        calls_->free_gc(c, gc_);
        calls_->flush(c);
    }
}

bool WindowPixels::put(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    if (calls_->has_error(c) != 0) return false;
    // Sizes travel as 16-bit numbers, so a larger picture is cut at 65535. The stride stays as
    // given, so rows are still found correctly.
    width = std::min<std::uint32_t>(width, 0xffff);
    height = std::min<std::uint32_t>(height, 0xffff);
    if (width == 0 || height == 0) return true;
    // If no segment can be had, the same picture goes on to put_requests, so the caller loses no
    // frame.
    if (shared_ && put_shared(pixels, width, height, stride)) return calls_->flush(c) > 0;
    return put_requests(pixels, width, height, stride);
}

bool WindowPixels::put_shared(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                              std::uint32_t stride) {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    // Worked out in 64 bits: 65535 by 65535 pixels need 17179344900 bytes, too many for 32.
    const std::uint64_t row = std::uint64_t{width} * 4, bytes = row * height;
    // The segment only grows. After 800x600 (1920000 bytes) a 640x480 picture (1228800) reuses it,
    // while 1024x768 (3145728) makes a new one.
    if (!segment_ || segment_->bytes < bytes) {
        if (!make_segment(bytes)) {
            // Not tried again for this object, so later puts skip straight to requests.
            shared_ = false;
            return false;
        }
    } else if (segment_in_use_) {
        // The server does requests in order: the question sent after the
        // last put answered, that put is out of the segment.
        std::free(calls_->input_focus_reply(c, xcb_get_input_focus_cookie_t{done_sequence_}, nullptr));
        segment_in_use_ = false;
    }
    auto* to = static_cast<std::uint8_t*>(segment_->memory);
    if (stride == row) std::memcpy(to, pixels, bytes);
    else
        for (std::uint32_t y = 0; y < height; ++y) std::memcpy(to + row * y, pixels + std::size_t{stride} * y, row);
    const auto w = static_cast<std::uint16_t>(width), h = static_cast<std::uint16_t>(height);
    const xcb_void_cookie_t sent = calls_->shm_put_image(c, window_, gc_, w, h, 0, 0, w, h, 0, 0, depth_,
                                                         XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_->id, 0);
    calls_->discard_reply(c, sent.sequence);
    // Only the sequence number is kept, so this put returns without waiting. The reply's content
    // is never used, just its arrival.
    done_sequence_ = calls_->get_input_focus(c).sequence;
    segment_in_use_ = true;
    return true;
}

bool WindowPixels::put_requests(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                std::uint32_t stride) {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    const std::uint64_t row = std::uint64_t{width} * 4;
    constexpr std::uint64_t kRequestHead = 24;
    // Rows apart from one another go one a request.
    std::uint64_t rows =
        stride == row && max_request_bytes_ > kRequestHead ? (max_request_bytes_ - kRequestHead) / row : 1;
    // At least one row, or the loop below would never advance; at most what a 16-bit height holds.
    // With 262140 bytes and rows of 4000, (262140 - 24) / 4000 gives 65, so 200 rows go as 65, 65,
    // 65 and 5.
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
