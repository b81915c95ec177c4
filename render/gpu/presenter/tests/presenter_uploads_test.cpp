// CPU pictures of the 1080p scene shown through the presenter and the upload
// path with each upload strategy, read back from the target byte for byte;
// the belt's chunks and its refusal under a low memory ceiling; fitting.
#include "base/tests/capture.hpp"
#include "memory/memory_ceiling.hpp"
#include "render/gpu/presenter/presenter_window.hpp"
#include "render/gpu/presenter/tests/presenter_support.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::presenter_uploads_test {
namespace {

using namespace testing;
namespace wgpu = pennon_webgpu;
using pennon_render_software::engine::PixelRect;

constexpr std::uint32_t kSceneW = 1920, kSceneH = 1080;

// Frame A, and frame B: A with two bands of rows taken from the scene drawn with fills moved.
struct Frames {
    CpuPicture a, b;
    // Both span the full width, 120 rows together. The 100-row one is taller than a 64-row band
    // and the 20-row one is not, so the largest write tells the strategies apart.
    std::vector<PixelRect> changed{{0, 300, kSceneW, 100}, {0, 700, kSceneW, 20}};
};

// Drawn on first use and kept for the process, since it takes two full CPU renders. Tests share it
// and must not change it.
const Frames& frames() {
    static const Frames f = [] {
        Frames out;
        out.a = cpu_scene(kSceneW, kSceneH, 0);
        const auto moved = cpu_scene(kSceneW, kSceneH, 3);
        out.b = out.a;
        // Whole rows can be copied in one run because the rectangles start at x = 0 and are as
        // wide as the scene. Outside them frame B stays equal to frame A.
        for (const auto& r : out.changed)
            std::copy_n(moved.bytes.begin() + std::size_t{r.y} * kSceneW * 4, std::size_t{r.height} * kSceneW * 4,
                        out.b.bytes.begin() + std::size_t{r.y} * kSceneW * 4);
        return out;
    }();
    return f;
}

// Changes only the reported backend, so the GL choice of belt or pieces can be tested on whatever
// device the test opened.
wgpu::AdapterInfo as_gl(wgpu::AdapterInfo info) {
    info.backend = wgpu::Api::Gl;
    return info;
}

// Each case decides its uploads, shows frame A whole, then sends frame B with only its changed
// rectangles. The target must then equal B: the rows outside the rectangles come from the first
// upload, those inside from the second, so a lost or misplaced write in either shows up.
TEST(PresenterUploads, EachStrategyShowsTheCpuPicturesByteForByte) {
    const auto& f = frames();
    ASSERT_EQ(f.a.bytes.size(), std::size_t{kSceneW} * kSceneH * 4);
    ASSERT_NE(f.a.bytes, f.b.bytes);
    auto d = open_descriptors();
    ASSERT_TRUE(d);
    struct Case {
        const char* name;
        const char* env;  // PENNON_UPLOADS
        bool gl;          // decided as if on GL, where the belt and the pieces follow
        Uploads want;
        std::uint32_t largest_band;  // of the partial frame
    };
    const auto U = [](bool rebind, bool whole, bool bands, bool belt, bool pieces) {
        Uploads u;
        u.rebind = rebind, u.whole = whole, u.bands = bands, u.belt = belt, u.pieces = pieces;
        return u;
    };
    // The largest band is 100 where the taller rectangle goes in one write, 64 where it is cut
    // into bands, and 1080 where the whole picture is sent. With whole and pieces, 4194304 / 7680
    // gives 546 full rows per write; the rebind case stays at 100, as its 768000 bytes are far
    // below 4 MiB.
    const Case cases[] = {
        {"decided", nullptr, false, U(false, false, false, false, false), 100},
        {"whole", "whole", false, U(false, true, false, false, false), kSceneH},
        {"bands", "bands", false, U(false, false, true, false, false), 64},
        {"belt", "bands", true, U(false, false, true, true, false), 100},  // a belt takes whole rectangles
        {"pieces", "rebind", true, U(true, false, false, false, true), 100},
        {"whole pieces", "whole", true, U(false, true, false, false, true), 546},  // 4 MiB of 7680-byte rows
    };
    for (const auto format : {wgpu::TextureFormat::Rgba8Unorm, wgpu::TextureFormat::Bgra8Unorm}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (format == wgpu::TextureFormat::Bgra8Unorm ? " into BGRA" : " into RGBA"));
            std::map<std::string, std::string> env;
            // Without a value the variable is left out of the environment, and the presenter
            // decides by itself.
            if (c.env) env["PENNON_UPLOADS"] = c.env;
            auto p = make_presenter(d, kSceneW, kSceneH, format, env);
            p->decide_uploads_for(c.gl ? as_gl(d->info) : d->info);
            EXPECT_EQ(p->uploads, c.want);
            // The belt and the rebind texture must exist exactly when the strategy uses them,
            // right after the decision and before any upload.
            EXPECT_EQ(p->belt.has_value(), c.want.belt);
            EXPECT_EQ(bool(p->rebind_texture), c.want.rebind);
            PresenterWindow<PictureTarget> window(*p);
            const auto wa = f.a.words(), wb = f.b.words();
            const PixelRect whole{0, 0, kSceneW, kSceneH};
            window.upload(wa, kSceneW, kSceneH, std::span(&whole, 1));
            const auto stats = window.upload(wb, kSceneW, kSceneH, f.changed);
            EXPECT_EQ(stats.largest_band, c.largest_band);
            // Whole sends 8294400 bytes again even for a partial change; the other strategies send
            // just the 120 changed rows, 921600 bytes.
            EXPECT_EQ(stats.bytes,
                      c.want.whole ? std::uint64_t{kSceneW} * kSceneH * 4 : std::uint64_t{kSceneW} * 120 * 4);
            const auto shown = read_texture(*d, p->target_texture());
            const auto& want = f.b.bytes;
            // The read back gives the texture's own byte order, so a BGRA target holds blue first
            // and the RGBA reference is swapped to match.
            const bool equal =
                format == wgpu::TextureFormat::Rgba8Unorm ? shown == want : shown == swapped_red_blue(want);
            EXPECT_TRUE(equal);
            if (c.want.belt) {
                EXPECT_EQ(p->belt->chunk_size(), 7680u * 1080);
                EXPECT_GE(p->belt->buffers(), 1u);
                EXPECT_EQ(p->belt->bytes(), p->belt->chunk_size() * p->belt->buffers());
            }
        }
    }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(PresenterUploads, BeltBandsOfOddWidthsLandInPaddedRows) {
    // 333 pixels make 1332-byte rows, padded to 1536 in the belt's chunks.
    constexpr std::uint32_t w = 333, h = 100;
    CpuPicture a{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    // The same column one row down differs by 1332 * 13 + 1, which is 165 modulo 256, so a row
    // written with the wrong stride or offset doesn't match by chance.
    for (std::size_t i = 0; i < a.bytes.size(); ++i) a.bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 1332);
    CpuPicture b = a;
    const PixelRect part{5, 10, 200, 30};
    // The XOR changes every green byte in the rectangle, and green keeps its place in both
    // formats. The rectangle starts at x = 5, so source rows have to be picked out of the
    // picture's wider rows.
    for (std::uint32_t y = part.y; y < part.y + part.height; ++y)
        for (std::uint32_t x = part.x; x < part.x + part.width; ++x) b.bytes[(std::size_t{y} * w + x) * 4 + 1] ^= 0x5a;
    auto d = open_descriptors();
    ASSERT_TRUE(d);
    for (const auto format : {wgpu::TextureFormat::Rgba8Unorm, wgpu::TextureFormat::Bgra8Unorm}) {
        auto p = make_presenter(d, w, h, format);
        p->decide_uploads_for(as_gl(d->info));
        ASSERT_TRUE(p->belt);
        PresenterWindow<PictureTarget> window(*p);
        const PixelRect whole{0, 0, w, h};
        window.upload(a.words(), w, h, std::span(&whole, 1));
        const auto stats = window.upload(b.words(), w, h, std::span(&part, 1));
        // The statistics count picture bytes, 24000, without the padding of the belt's rows.
        EXPECT_EQ(stats.bytes, std::uint64_t{200} * 30 * 4);
        const auto shown = read_texture(*d, p->target_texture());
        EXPECT_TRUE(format == wgpu::TextureFormat::Rgba8Unorm ? shown == b.bytes : shown == swapped_red_blue(b.bytes));
    }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// The process memory ceiling at a value for one test.
struct CeilingFor {
    // The old values are read in the initialiser list, before the body overwrites them, so the
    // destructor can put them back. The ceiling is shared by the whole process, hence the scope
    // should hold only the calls that need it.
    CeilingFor(std::uint64_t limit, std::uint64_t used)
        : limit_(pennon_memory::memory_ceiling::limit()), used_(pennon_memory::memory_ceiling::used()) {
        pennon_memory::memory_ceiling::set_limit(limit);
        pennon_memory::memory_ceiling::set_used(used);
    }
    ~CeilingFor() {
        pennon_memory::memory_ceiling::set_limit(limit_);
        pennon_memory::memory_ceiling::set_used(used_);
    }
    std::uint64_t limit_, used_;
};

// Follows the belt through its states: refused at the decision, replaced by bands for one upload,
// made once there is room, released, and made again. The picture is read back after the banded
// upload and at the end, so the change of path must not change the pixels.
TEST(PresenterUploads, ALowCeilingRefusesTheBeltAndUploadsGoInBands) {
    const auto& f = frames();
    auto d = open_descriptors();
    ASSERT_TRUE(d);
    pennon::testing::ScopedCapture log;
    auto p = make_presenter(d, kSceneW, kSceneH, wgpu::TextureFormat::Rgba8Unorm);
    {
        // Four 8 MB chunks and their 30 % do not fit in the 20 MB left.
        CeilingFor ceiling(1000u << 20, 980u << 20);
        p->decide_uploads_for(as_gl(d->info));
    }
    // The strategy still asks for the belt though none exists. That is what lets a later upload
    // try again, while `banded` marks the way used until then.
    EXPECT_TRUE(p->uploads.belt);
    EXPECT_FALSE(p->belt);
    EXPECT_TRUE(p->banded);
    // Each test runs in a process of its own: this is the process's first such decision.
    EXPECT_EQ(log->count_containing("the picture uploads' staging belt wouldn't fit under the memory ceiling: the "
                                    "picture is uploaded without it, in bands"),
              1u);
    PresenterWindow<PictureTarget> window(*p);
    const auto wa = f.a.words();
    const PixelRect whole{0, 0, kSceneW, kSceneH};
    {
        // The ceiling has to be low during the upload too, because an upload tries to make the
        // missing belt, as the one after this block does.
        CeilingFor ceiling(1000u << 20, 980u << 20);
        const auto stats = window.upload(wa, kSceneW, kSceneH, std::span(&whole, 1));
        EXPECT_EQ(stats.largest_band, 64u);
        // 1143 / 64 gives 17 writes: sixteen bands of 64 rows and a last one of 56.
        EXPECT_EQ(stats.writes, (kSceneH + 63) / 64);
    }
    EXPECT_EQ(read_texture(*d, p->target_texture()), f.a.bytes);
    // With room again the next upload makes the belt.
    window.upload(wa, kSceneW, kSceneH, std::span(&whole, 1));
    EXPECT_TRUE(p->belt);
    EXPECT_FALSE(p->banded);
    // Let go of under memory pressure, made again by the next upload.
    const auto trims = perf::BELT_TRIMS.load();
    p->release_belt();
    EXPECT_FALSE(p->belt);
    EXPECT_TRUE(p->belt_released);
    EXPECT_EQ(perf::BELT_TRIMS.load(), trims + 1);
    // The belt's single chunk is 8294400 bytes, 7.9 MiB, which the line shows cut down to 7.
    EXPECT_EQ(log->count_containing("KX-150: picture uploads: frames stay on the GPU, the staging belt's 7 MB (1 "
                                    "buffers) go; made again by the next upload (trim 1)"),
              1u);
    // Only the changed rows are sent, so the final comparison also shows that releasing the belt
    // left frame A in the target.
    window.upload(f.b.words(), kSceneW, kSceneH, frames().changed);
    EXPECT_TRUE(p->belt);
    EXPECT_EQ(read_texture(*d, p->target_texture()), f.b.bytes);
}

TEST(PresenterFit, TargetsFollowTheDrawnSizeInStepsAndNeverShrinkToNothing) {
    auto d = open_descriptors();
    ASSERT_TRUE(d);
    auto p = make_presenter(d, 640, 480, wgpu::TextureFormat::Rgba8Unorm);
    p->decide_uploads_for(as_gl(d->info));
    // 2560 * 480 is 1228800, just above the one-mebibyte floor, so the chunk follows the picture's
    // size from the start.
    EXPECT_EQ(p->belt->chunk_size(), 2560u * 480);
    p->grow_in_steps = true;
    struct Step {
        presenter::Size viewport;
        presenter::Size target;
    };
    for (const Step& s :
         {Step{{700, 400}, {768, 448}}, Step{{600, 400}, {768, 448}}, Step{{1920, 1080}, {2048, 1280}}}) {
        // Cleared before each step so that the check below sees this step alone. It is expected to
        // be set even for 600 x 400, where the target keeps its 768 x 448.
        p->target_changed = false;
        p->set_viewport(s.viewport.first, s.viewport.second);
        p->fit_target(false);
        EXPECT_EQ(p->target_size, s.target);
        EXPECT_TRUE(p->target_changed);
    }
    // The belt is sized for the stepped target, not the viewport: 2048 pixels make 8192-byte rows,
    // and there are 1280 of them.
    EXPECT_EQ(p->belt->chunk_size(), 8192u * 1280);
    EXPECT_EQ(wgpu::texture_descriptor(p->target_texture()).size, (wgpu::Extent3d{2048, 1280, 1}));
    // A minimised window: a 1 x 1 texture, which the device makes.
    p->grow_in_steps = false;
    p->set_viewport(0, 0);
    p->fit_target(false);
    EXPECT_EQ(p->target_size, (presenter::Size{1, 1}));
    EXPECT_EQ(wgpu::texture_descriptor(p->target_texture()).size, (wgpu::Extent3d{1, 1, 1}));
    p->drawn_scale = 0.5f;
    p->set_viewport(1001, 3);
    p->fit_target(false);
    EXPECT_EQ(p->target_size, (presenter::Size{501, 2}));
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(PresenterFit, MemoryInUseHoldsTheTargetBeltAndRebindTexture) {
    auto d = open_descriptors();
    ASSERT_TRUE(d);
    auto p = make_presenter(d, 100, 50, wgpu::TextureFormat::Rgba8Unorm);
    p->decide_uploads();
    EXPECT_FALSE(p->belt);
    EXPECT_FALSE(p->rebind_texture);
    // With neither belt nor rebind texture, the 100 x 50 x 4 = 20000 bytes are the target's; the
    // check is a lower bound, as more may be counted.
    EXPECT_GE(p->gpu_memory_in_use(), 20000u);
    EXPECT_EQ(p->drawn_size(), (std::pair<std::uint32_t, std::uint32_t>{100, 50}));
}

}  // namespace
}  // namespace pennon_render_gpu::presenter_uploads_test
