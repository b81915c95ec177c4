/*
 * Builds SWF files of a chosen size and compression, and turns a polled receiver into a blocking
 * wait for tests that have no task loop.
 */
#pragma once
// Movies and waits shared by the container tests.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/oneshot.hpp"
#include "swfbuild/swf_builder.hpp"

namespace movie_test {

// A movie of `shapes` DefineShape tags with a few edges each, and a ShowFrame.
inline swfbuild::Bytes shapes_movie(std::size_t shapes, swfbuild::Compression c, std::uint8_t version = 10,
                                    std::uint32_t attributes = 0) {
    swfbuild::MovieBuilder m(version);
    m.compression(c).stage(550, 400).file_attributes(attributes);
    for (std::size_t i = 0; i < shapes; ++i) {
        // Ids start at 1 and are 16 bits wide, so they are distinct up to 65535 shapes.
        auto id = static_cast<std::uint16_t>(i + 1);
        swfbuild::ShapeBuilder s(static_cast<std::uint8_t>(1 + i % 3), id);
        auto k = static_cast<std::int32_t>(i % 97);
        s.bounds({0, 2000 + k, 0, 1000 + k});
        swfbuild::Fill fill;
        fill.color = {static_cast<std::uint8_t>(i), 40, 200, 255};
        s.fill(fill);
        s.move_to(k, 2 * k).fill1(1);
        // Edges zigzag and vary with k, so shapes differ: for k = 2, edge 3 is (106, -52).
        for (int e = 0; e < 8; ++e) s.line_to(100 + e * k, (e & 1) ? -50 - k : 50 + k);
        s.curve_to(10, 20, 30, -40 - k);
        m.define_shape(s);
    }
    m.show_frame();
    return m.build();
}

// Blocks until the receiver has its value.
template <class T>
std::expected<T, pennon::Canceled> wait(pennon::Receiver<T>& rx) {
    struct Sink final : pennon::WakeSink {
        std::mutex m;
        std::condition_variable cv;
        bool woken = false;
        void post(pennon::TaskId) override {
            {
                // The flag is set under the lock, so a wake between the poll and the wait is still
                // seen.
                std::lock_guard lock(m);
                woken = true;
            }
            cv.notify_all();
        }
    };
    auto sink = std::make_shared<Sink>();
    pennon::Waker waker(sink, 1);
    for (;;) {
        auto p = rx.poll(waker);
        if (!p.is_pending()) return p.take();
        std::unique_lock lock(sink->m);
        // After 50 ms without a wake the loop simply polls again.
        sink->cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return sink->woken; });
        // Cleared before the next poll, so a later wake counts for the next wait.
        sink->woken = false;
    }
}

}  // namespace movie_test
