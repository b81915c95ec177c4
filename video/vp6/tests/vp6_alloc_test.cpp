// Decoding allocates nothing per frame once a stream has started: the pictures
// come from the pool (3, or 4 with alpha) and the cut output is written into a
// buffer kept from frame to frame. Allocations are counted by putting this
// program's own malloc family in front of the C library's; only the counting
// thread's allocations are counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "testlib/vp6gen/vp6_generator.hpp"
#include "video/software/decoder/vp6.hpp"
#include "video/vp6/decoder.hpp"

// The C library's own allocator, under the names glibc exports for programs
// that put their own malloc in front of it.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// Initial-exec thread locals of the program itself: reading them never allocates.
thread_local bool g_counting = false;
thread_local long g_allocations = 0;

inline void note() {
    if (g_counting) ++g_allocations;
}

// Allocations made by `f` on this thread.
template <class F>
long allocations_in(F&& f) {
    g_allocations = 0;
    g_counting = true;
    f();
    g_counting = false;
    return g_allocations;
}

}  // namespace

// Every allocation of the program, operator new's included, comes through here.
extern "C" {
void* malloc(std::size_t n) {
    note();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    note();
    return __libc_realloc(p, n);
}
void* memalign(std::size_t align, std::size_t n) {
    note();
    return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
    note();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    note();
    void* p = __libc_memalign(align, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}

namespace {

// Hands each picture on without keeping it, as a renderer's upload would.
struct Checksum final : pennon_video::PictureSink {
    void take(const pennon_video::BitmapView& p) override {
        for (std::size_t i = 0; i < p.data.size(); i += 97) sum = sum * 31 + p.data[i];
        ++pictures;
    }
    unsigned sum = 0;
    int pictures = 0;
};

struct Case {
    const char* name;
    vp6gen::StreamOptions options;
};

vp6gen::StreamOptions stream(bool alpha, vp6gen::Coefficients c, int profile, bool multistream, int filter_mode,
                             bool interlaced = false) {
    vp6gen::StreamOptions o;
    o.seed = 77 + static_cast<std::uint32_t>(filter_mode) + (alpha ? 100 : 0);
    o.mb_w = 9;
    o.mb_h = 7;
    o.crop_w = 5;
    o.crop_h = 3;
    o.frames = 36;
    o.key_interval = 12;
    o.alpha = alpha;
    o.coefficients = c;
    o.profile = static_cast<std::uint8_t>(profile);
    o.multistream = multistream;
    o.filter_mode = filter_mode;
    o.interlaced = interlaced;
    return o;
}

TEST(Vp6Allocations, NoneAfterStartUp) {
    using C = vp6gen::Coefficients;
    const std::vector<Case> cases = {
        {"bool, one partition", stream(false, C::Bool, 3, false, 2)},
        {"bool, two partitions, bicubic", stream(false, C::Bool, 3, true, 1)},
        {"huffman", stream(false, C::Huffman, 3, true, 0)},
        {"mixed, profile 0", stream(false, C::Mixed, 0, true, 0)},
        {"interlaced", stream(false, C::Bool, 3, true, 2, true)},
        {"alpha, bool", stream(true, C::Bool, 3, true, 2)},
        {"alpha, huffman", stream(true, C::Huffman, 3, true, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frames = vp6gen::generate(c.options);
        ASSERT_EQ(frames.size(), 36u);
        const auto codec = c.options.alpha ? pennon_video::VideoCodec::Vp6WithAlpha : pennon_video::VideoCodec::Vp6;
        const auto w = static_cast<std::uint16_t>(16 * c.options.mb_w - c.options.crop_w);
        const auto h = static_cast<std::uint16_t>(16 * c.options.mb_h - c.options.crop_h);

        // The adapter: the first frame starts the stream; every later frame,
        // key frames and skip frames among them, allocates nothing.
        pennon_video_software::decoder::vp6::Vp6Decoder d(c.options.alpha, w, h);
        Checksum sink;
        bool started = false;
        const long start_up = allocations_in([&] {
            started = d.decode_frame_dyn({codec, frames[0].data, 0}, sink).has_value();
        });
        ASSERT_TRUE(started);
        // The pool's pictures and the output buffer: the count sees them.
        EXPECT_GE(start_up, c.options.alpha ? 4 : 3);
        const std::vector<std::uint8_t> skip =
            c.options.alpha ? std::vector<std::uint8_t>{0, 0, 0} : std::vector<std::uint8_t>{};
        bool all_decoded = true;
        const long later = allocations_in([&] {
            for (std::size_t i = 1; i < frames.size(); ++i) {
                all_decoded = all_decoded && d.decode_frame_dyn({codec, frames[i].data, 0}, sink).has_value();
                if (i % 10 == 0) all_decoded = all_decoded && d.decode_frame_dyn({codec, skip, 0}, sink).has_value();
            }
        });
        EXPECT_TRUE(all_decoded);
        EXPECT_EQ(sink.pictures, 36 + 3);
        EXPECT_EQ(later, 0);

        // The core: the pool holds 3 pictures (4 with alpha) however many
        // frames were decoded, and the pictures cycle through it.
        vp6_core::PvVideoBufferPool pool;
        vp6_duck::VP56Decoder core(c.options.alpha);
        vp6_duck::VP6BR parser;
        ASSERT_TRUE(core.init(pool, 16u * c.options.mb_w, 16u * c.options.mb_h));
        std::vector<const vp6_core::PvVideoBuffer*> seen;
        for (const auto& f : frames) {
            auto r = core.decode_frame(pool, f.data, parser);
            ASSERT_TRUE(r);
            if (std::find(seen.begin(), seen.end(), r->first.get()) == seen.end()) seen.push_back(r->first.get());
        }
        const std::size_t want = c.options.alpha ? 4 : 3;
        EXPECT_EQ(pool.size(), want);
        EXPECT_LE(seen.size(), want);
        EXPECT_GE(seen.size(), 2u);
    }
}

}  // namespace
