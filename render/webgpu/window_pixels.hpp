#pragma once
// Pixels put straight into an X window on the surface's own connection: a
// software adapter's present sends its picture this way, so that the pixels
// going out hold none of the driver's queue (the driver's own present does
// the same put with the queue held). Through a shared memory segment where the
// server takes one (a copy on each side, no picture through the socket),
// else in requests. libxcb is found at run time.
#include <cstdint>
#include <memory>

namespace pennon_webgpu {

class WindowPixels {
public:
    // None unless the window takes 32-bit little-endian pixels of depth 24
    // or 32 (blue in the low byte, as B8G8R8A8 lays them out) and libxcb's
    // functions are there. `request_bytes`, when given below the server's
    // largest request, bounds each request instead. `Requests` never tries
    // shared memory.
    enum class Transfer { SharedMemory, Requests };
    static std::unique_ptr<WindowPixels> open(void* xlib_display, unsigned long window, std::uint64_t request_bytes = 0,
                                              Transfer transfer = Transfer::SharedMemory);
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;
    ~WindowPixels();

    // Puts `height` rows of `width` pixels, `stride` bytes apart, at the
    // window's top left and sends them; the bytes may be reused once this
    // returns. False once the connection is broken.
    bool put(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::uint32_t stride);
    // Whether the pixels go through shared memory (until a segment fails).
    bool shared() const { return shared_; }

private:
    struct Calls;
    struct Segment;
    WindowPixels() = default;
    bool put_requests(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::uint32_t stride);
    bool put_shared(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::uint32_t stride);
    bool make_segment(std::uint64_t bytes);
    void drop_segment();
    std::unique_ptr<Calls> calls_;
    std::unique_ptr<Segment> segment_;
    bool shared_ = false;
    bool segment_in_use_ = false;      // a put from it the server may not have done yet
    std::uint32_t done_sequence_ = 0;  // a question sent after that put
    void* connection_ = nullptr;       // xcb_connection_t of the Xlib display, owned by it
    std::uint32_t window_ = 0, gc_ = 0;
    std::uint8_t depth_ = 0;
    std::uint64_t max_request_bytes_ = 0;
};

}  // namespace pennon_webgpu
