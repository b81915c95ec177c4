// Recording command lists into chunks, without a device: draw lists closing
// when their buffers fill, stencil flags, hints, the routing of draws around
// open blend groups, the grouping rules, early batches and spare lists.
#include "render/gpu/frame/commands.hpp"
#include "render/gpu/frame_buffers.hpp"
#include "render/gpu/pipelines/pipelines.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>

// Counts this thread's allocations while counting is on (the global operator
// new of this program ends in malloc too). The sanitizers bring their own
// malloc: there nothing is counted and the allocation test is skipped.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RECORDING_COUNTS_ALLOCATIONS 0
#else
#define RECORDING_COUNTS_ALLOCATIONS 1
#endif
namespace {
__attribute__((tls_model("initial-exec"))) thread_local bool g_count_news = false;
__attribute__((tls_model("initial-exec"))) thread_local std::uint64_t g_news = 0;
}  // namespace
#if RECORDING_COUNTS_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t n) {
    if (g_count_news) ++g_news;
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t m) {
    if (g_count_news) ++g_news;
    return __libc_calloc(n, m);
}
void* realloc(void* p, std::size_t n) {
    if (g_count_news) ++g_news;
    return __libc_realloc(p, n);
}
}
#endif

namespace pennon_render_gpu {
namespace {

using namespace pennon_render;

constexpr std::uint32_t W = 100, H = 80;

Matrix box(int x, int y, int w, int h) {
    Matrix m;
    m.a = static_cast<float>(w);
    m.d = static_cast<float>(h);
    m.tx = swf::Twips{x * 20};
    m.ty = swf::Twips{y * 20};
    return m;
}

swf::Rectangle<swf::Twips> twips(int x, int y, int w, int h) {
    return {swf::Twips{x * 20}, swf::Twips{(x + w) * 20}, swf::Twips{y * 20}, swf::Twips{(y + h) * 20}};
}

// A layer source whose layers are placeholders: recording only holds them.
class FakeLayers final : public LayerSource {
public:
    explicit FakeLayers(std::uint64_t limit) : limit_(limit) {}
    pennon_webgpu::Texture draw_layer(CommandList, const PixelRect&) override {
        ++layers;
        static int marker;
        return pennon_webgpu::Texture(std::shared_ptr<void>{}, reinterpret_cast<pennon_webgpu::TextureImpl*>(&marker));
    }
    pennon_webgpu::BindGroup bitmap_binds(const pennon_webgpu::Texture&, bool) override { return nullptr; }
    pennon_webgpu::BindGroup mask_binds(const pennon_webgpu::Texture&, const pennon_webgpu::Texture&) override {
        return nullptr;
    }
    std::uint64_t transient_limit() const override { return limit_; }
    int layers = 0;

private:
    std::uint64_t limit_;
};

struct Batch {
    std::vector<Chunk> chunks;
    bool last;
};

struct Recording {
    explicit Recording(std::uint64_t records = 200, std::uint64_t limit = UINT64_MAX)
        : dt(records * kTransformRecordBytes, 16000), layers(limit) {}
    RecordingSetup setup() const {
        RecordingSetup s;
        s.width = W;
        s.height = H;
        s.backdrops = true;
        return s;
    }
    std::vector<Batch> run(CommandList commands, std::optional<RecordingSetup> with = std::nullopt) {
        std::vector<Batch> batches;
        GpuCommandHandler handler(with.value_or(setup()), dt, &layers, [&](std::vector<Chunk>& chunks, bool last) {
            batches.push_back({std::move(chunks), last});
        });
        handler.run(std::move(commands));
        return batches;
    }
    DynamicTransforms dt;
    FakeLayers layers;
};

std::vector<Chunk::Kind> kinds(const std::vector<Chunk>& chunks) {
    std::vector<Chunk::Kind> out;
    for (const Chunk& c : chunks) out.push_back(c.kind);
    return out;
}

TEST(Recording, AnEmptyListDrawsOneEmptyLastBatch) {
    Recording r;
    auto batches = r.run(CommandList{});
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(batches[0].last);
    EXPECT_TRUE(batches[0].chunks.empty());
}

TEST(Recording, StencilStepsAloneMakeOneDrawChunkWithStencil) {
    Recording r;
    CommandList l;
    l.push_mask();
    l.activate_mask();
    l.deactivate_mask();
    l.pop_mask();
    auto batches = r.run(std::move(l));
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].chunks.size(), 1u);
    const Chunk& c = batches[0].chunks[0];
    EXPECT_EQ(c.kind, Chunk::Kind::Draw);
    EXPECT_TRUE(c.needs_stencil);
    ASSERT_EQ(c.list.commands.size(), 4u);
    EXPECT_EQ(c.list.commands[0].kind, DrawKind::PushMask);
    EXPECT_EQ(c.list.commands[3].kind, DrawKind::PopMask);
    EXPECT_EQ(c.list.transforms.size(), 0u);  // stencil steps have no record
    EXPECT_EQ(c.list.hints, (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

TEST(Recording, AFullTransformBufferClosesTheListAndRecordsAreIndexedByPosition) {
    Recording r(2);  // two records a list
    CommandList l;
    for (int i = 0; i < 5; ++i) l.draw_rect({10, 20, 30, 255}, box(i * 10, 0, 5, 5));
    auto batches = r.run(std::move(l));
    ASSERT_EQ(batches.size(), 1u);
    const auto& chunks = batches[0].chunks;
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].list.commands.size(), 2u);  // exactly full
    EXPECT_EQ(chunks[1].list.commands.size(), 2u);
    EXPECT_EQ(chunks[2].list.commands.size(), 1u);
    EXPECT_EQ(chunks[1].list.commands[1].transform, 1u);
    EXPECT_EQ(chunks[2].list.commands[0].transform, 0u);
    // The record of the fourth rectangle: its translation in pixels and its colour / 256 steps.
    const float* f = reinterpret_cast<const float*>(chunks[1].list.transforms.bytes().data() + 96);
    EXPECT_FLOAT_EQ(f[0], 5.0f);
    EXPECT_FLOAT_EQ(f[12], 30.0f);
    EXPECT_FLOAT_EQ(f[19], 1.0f);
    EXPECT_FLOAT_EQ(f[16], static_cast<float>(std::trunc(10 / 255.0 * 256.0) / 256.0));
    // Bounds: the pixels and one around them.
    ASSERT_TRUE(chunks[0].list.bounds);
    EXPECT_EQ(*chunks[0].list.bounds, (PixelRect{0, 0, 16, 6}));
}

TEST(Recording, HintsShorterThanTheListGiveTheRestEverywhere) {
    Recording r;
    CommandList l;
    for (int i = 0; i < 3; ++i) l.draw_rect({0, 0, 0, 255}, box(i, 0, 1, 1));
    const std::uint8_t hints[] = {1, 0};
    RecordingSetup s = r.setup();
    s.hints = hints;
    s.has_hints = true;
    auto batches = r.run(std::move(l), s);
    ASSERT_EQ(batches[0].chunks.size(), 1u);
    EXPECT_EQ(batches[0].chunks[0].list.hints, (std::vector<std::uint8_t>{1, 0, 255}));
}

TEST(Recording, ARectOverTheWholeTargetIsBoundedByIt) {
    Recording r;
    CommandList l;
    l.draw_rect({0, 0, 0, 255}, box(-10, -10, 500, 500));
    auto batches = r.run(std::move(l));
    EXPECT_EQ(*batches[0].chunks[0].list.bounds, (PixelRect{0, 0, W, H}));
}

// A complex blend over a rectangle: its layer is grouped; the draws after it go before or after the group.
CommandList lighten(int x, int y, int w, int h) {
    CommandList inner;
    inner.draw_rect({200, 0, 0, 255}, box(x, y, w, h));
    CommandList l;
    l.blend(std::move(inner), RenderBlendMode{BlendMode::Lighten, nullptr}, twips(x, y, w, h));
    return l;
}

TEST(Recording, DrawsMeetingAGroupGoAfterItAndOthersBefore) {
    Recording r;
    CommandList l = lighten(10, 10, 20, 20);  // covers (9, 9)-(31, 31)
    // Touching the covered pixels along an edge only, then overlapping them, then far away.
    l.draw_rect({1, 0, 0, 255}, box(32, 10, 5, 5));
    l.draw_rect({2, 0, 0, 255}, box(20, 20, 5, 5));
    l.draw_rect({3, 0, 0, 255}, box(70, 60, 5, 5));
    auto batches = r.run(std::move(l));
    ASSERT_EQ(batches.size(), 1u);
    const auto& chunks = batches[0].chunks;
    ASSERT_EQ(kinds(chunks), (std::vector{Chunk::Kind::Draw, Chunk::Kind::Blends, Chunk::Kind::Draw}));
    // Edge-touching (its bounds start at pixel 31) and far rectangles go before the group.
    EXPECT_EQ(chunks[0].list.commands.size(), 2u);
    ASSERT_EQ(chunks[1].blends.size(), 1u);
    // The layer: 64 pixels on a side, from a pixel before the blend.
    EXPECT_EQ(chunks[1].blends[0].rect, (PixelRect{9, 9, 73, 73}));
    EXPECT_EQ(chunks[2].list.commands.size(), 1u);
}

TEST(Recording, RectanglesSharingOnlyAnEdgeDoNotMeet) {
    EXPECT_FALSE(rects_meet({0, 0, 10, 10}, {10, 0, 20, 10}));
    EXPECT_FALSE(rects_meet({0, 0, 10, 10}, {0, 10, 10, 20}));
    EXPECT_TRUE(rects_meet({0, 0, 10, 10}, {9, 9, 20, 20}));
    EXPECT_FALSE(rects_meet({0, 0, 0, 10}, {0, 0, 10, 10}));  // empty
}

TEST(Recording, InsideMasksDrawsKeepTheirOrderAfterTheNewestGroup) {
    Recording r;
    CommandList l = lighten(10, 10, 10, 10);
    l.push_mask();
    l.draw_rect({0, 0, 0, 255}, box(70, 60, 5, 5));  // far away, but inside a mask
    l.activate_mask();
    l.pop_mask();
    auto batches = r.run(std::move(l));
    const auto& chunks = batches[0].chunks;
    ASSERT_EQ(kinds(chunks), (std::vector{Chunk::Kind::Blends, Chunk::Kind::Draw}));
    EXPECT_TRUE(chunks[1].needs_stencil);
    EXPECT_EQ(chunks[1].list.commands.size(), 4u);
}

TEST(Recording, AlphaAndEraseAreNeverGrouped) {
    Recording r;
    CommandList inner;
    inner.draw_rect({0, 0, 0, 255}, box(10, 10, 10, 10));
    CommandList l = lighten(50, 50, 10, 10);
    l.blend(std::move(inner), RenderBlendMode{BlendMode::Alpha, nullptr}, twips(10, 10, 10, 10));
    auto batches = r.run(std::move(l));
    EXPECT_EQ(kinds(batches[0].chunks), (std::vector{Chunk::Kind::Blends, Chunk::Kind::Blend}));
}

TEST(Recording, MultiplyIsAPipelineBlendOnlyOnAnOpaqueTarget) {
    for (bool opaque : {true, false}) {
        Recording r;
        RecordingSetup s = r.setup();
        s.opaque_target = opaque;
        CommandList inner;
        inner.draw_rect({200, 0, 0, 255}, box(10, 10, 10, 10));
        CommandList l;
        l.blend(std::move(inner), RenderBlendMode{BlendMode::Multiply, nullptr}, twips(10, 10, 10, 10));
        auto batches = r.run(std::move(l), s);
        const auto& chunks = batches[0].chunks;
        if (opaque) {
            // One draw: drawn straight onto the target with the pipeline's multiply.
            ASSERT_EQ(kinds(chunks), (std::vector{Chunk::Kind::Draw}));
            EXPECT_EQ(chunks[0].list.commands[0].kind, DrawKind::Rect);
            EXPECT_EQ(chunks[0].list.commands[0].blend_index, static_cast<std::uint8_t>(TrivialBlend::Multiply));
            EXPECT_EQ(r.layers.layers, 0);
        } else {
            ASSERT_EQ(kinds(chunks), (std::vector{Chunk::Kind::Blends}));
            EXPECT_EQ(chunks[0].blends[0].mode, static_cast<std::uint8_t>(ComplexBlend::Multiply));
        }
    }
}

TEST(Recording, LayersPastThePoolsLimitDrawTheChunksEarly) {
    // Each layer is 64 x 64 pixels of 4 bytes (16384 bytes); the limit lets two pass.
    Recording r(200, 40000);
    CommandList l;
    for (int i = 0; i < 5; ++i) {
        CommandList more = lighten(i * 15, 0, 10, 10);
        for (auto& c : more.commands()) l.commands().push_back(std::move(c));
    }
    l.push_mask();
    l.draw_rect({0, 0, 0, 255}, box(0, 0, 5, 5));
    auto batches = r.run(std::move(l));
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_FALSE(batches[0].last);
    EXPECT_TRUE(batches[1].last);
    // The third layer went over the limit: three grouped blends, then the other two.
    ASSERT_EQ(kinds(batches[0].chunks), (std::vector{Chunk::Kind::Blends}));
    EXPECT_EQ(batches[0].chunks[0].blends.size(), 3u);
    ASSERT_EQ(kinds(batches[1].chunks), (std::vector{Chunk::Kind::Blends, Chunk::Kind::Draw}));
    EXPECT_EQ(batches[1].chunks[0].blends.size(), 2u);
    EXPECT_TRUE(batches[1].chunks[1].needs_stencil);
}

TEST(Recording, ABlendWithHintZeroOnlyCountsItsLayer) {
    Recording r(200, 20000);  // the two layers' 16384 bytes each pass it together
    CommandList l = lighten(0, 0, 10, 10);
    CommandList second = lighten(20, 0, 10, 10);
    for (auto& c : second.commands()) l.commands().push_back(std::move(c));
    const std::uint8_t hints[] = {0, 0};
    RecordingSetup s = r.setup();
    s.hints = hints;
    s.has_hints = true;
    auto batches = r.run(std::move(l), s);
    EXPECT_EQ(r.layers.layers, 0);
    ASSERT_EQ(batches.size(), 2u);  // the second layer's bytes went over the limit
    EXPECT_TRUE(batches[0].chunks.empty());
}

// The grouping rules, each from a fresh handler.
struct GroupCase {
    const char* name;
    std::vector<std::optional<PixelRect>> blends;
    std::vector<std::size_t> groups;  // the group each blend joins
};

TEST(BlendGroupRules, TheGroupABlendJoins) {
    const GroupCase cases[] = {
        {"apart, apart, meeting the first",
         {PixelRect{0, 0, 10, 10}, PixelRect{20, 0, 30, 10}, PixelRect{5, 5, 15, 15}},
         {0, 0, 1}},
        {"no rectangle joins the oldest", {PixelRect{0, 0, 10, 10}, PixelRect{5, 5, 15, 15}, std::nullopt}, {0, 1, 0}},
        {"meeting only the oldest of three joins the second",
         {PixelRect{0, 0, 10, 10}, PixelRect{5, 5, 15, 15}, PixelRect{12, 12, 20, 20}, PixelRect{0, 0, 3, 3}},
         {0, 1, 2, 1}},
    };
    for (const GroupCase& c : cases) {
        DynamicTransforms dt(200 * 96, 16000);
        RecordingSetup s;
        s.width = W;
        s.height = H;
        GpuCommandHandler h(s, dt, nullptr, nullptr);
        std::vector<std::size_t> got;
        for (const auto& b : c.blends) got.push_back(h.group_for(b));
        EXPECT_EQ(got, c.groups) << c.name;
    }
}

TEST(BlendGroupRules, The257thCoveredRectangleCollapsesTheList) {
    DynamicTransforms dt(200 * 96, 16000);
    BlendGroup g(dt);
    for (std::uint32_t i = 0; i < 256; ++i) g.cover({i, 0, i + 1, 1});
    EXPECT_EQ(g.covered.size(), 256u);
    g.cover({300, 5, 301, 6});
    ASSERT_EQ(g.covered.size(), 1u);
    EXPECT_EQ(g.covered[0], (PixelRect{0, 0, 301, 6}));
    g.cover({400, 0, 401, 1});
    EXPECT_EQ(g.covered.size(), 2u);
    EXPECT_EQ(*g.bounds, (PixelRect{0, 0, 401, 6}));
}

TEST(BlendGroupRules, TheSeventeenthGroupClosesTheOldest) {
    Recording r;
    std::vector<Batch> batches;
    GpuCommandHandler h(r.setup(), r.dt, &r.layers, [&](std::vector<Chunk>& chunks, bool last) {
        batches.push_back({std::move(chunks), last});
    });
    // Each blend meets the one before: a new group each time. The oldest gets a draw over its
    // pixels (drawn after it), and a draw apart from every group is recorded beside them.
    EXPECT_EQ(h.group_for(PixelRect{0, 0, 2, 2}), 0u);
    h.draw_rect({255, 0, 0, 255}, box(0, 0, 1, 1));
    ASSERT_EQ(h.group(0).after.commands.size(), 1u);
    h.draw_rect({0, 255, 0, 255}, box(80, 60, 4, 4));
    EXPECT_EQ(h.current().commands.size(), 1u);
    for (std::uint32_t i = 1; i < 16; ++i) EXPECT_EQ(h.group_for(PixelRect{i, i, i + 2, i + 2}), i);
    EXPECT_EQ(h.open_groups(), 16u);
    const auto second_bounds = h.group(1).bounds;
    EXPECT_EQ(h.group_for(PixelRect{16, 16, 18, 18}), 15u);
    EXPECT_EQ(h.open_groups(), 16u);
    // The oldest went first: what was beside it, then it, and its after list goes on as the current one.
    EXPECT_EQ(h.group(0).bounds, second_bounds);
    EXPECT_EQ(h.current().commands.size(), 1u);
    h.draw_chunks(true);
    ASSERT_EQ(batches.size(), 1u);
    std::vector<Chunk::Kind> kinds;
    for (const Chunk& c : batches[0].chunks) kinds.push_back(c.kind);
    std::vector<Chunk::Kind> want = {Chunk::Kind::Draw, Chunk::Kind::Blends, Chunk::Kind::Draw};
    want.insert(want.end(), 16, Chunk::Kind::Blends);  // every group a Blends chunk, blends or none
    EXPECT_EQ(kinds, want);
}

TEST(SpareLists, TrimmingDropsAQuarterOfWhatNobodyTook) {
    DynamicTransforms dt(96, 16000);
    auto& s = dt.spares();
    for (int i = 0; i < 7; ++i) s.hints.give(std::vector<std::uint8_t>(8));
    dt.end_frame();  // mark was 0: nothing idle yet
    EXPECT_EQ(s.hints.entries.size(), 7u);
    dt.end_frame();
    EXPECT_EQ(s.hints.entries.size(), 5u);
    EXPECT_EQ(s.hints.mark, 5u);
    for (int i = 0; i < 4; ++i) (void)s.hints.take();
    for (int i = 0; i < 4; ++i) s.hints.give(std::vector<std::uint8_t>(8));
    EXPECT_EQ(s.hints.mark, 1u);
    dt.end_frame();
    EXPECT_EQ(s.hints.entries.size(), 4u);
}

TEST(SpareLists, SteadyRecordingAllocatesNoListStorage) {
    if (!RECORDING_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizers' allocator is not counted";
    // Drawing a list gives its vectors back, as the render passes do.
    auto record = [](DynamicTransforms& dt, int draws) {
        RecordingSetup s;
        s.width = W;
        s.height = H;
        std::uint64_t news = 0;
        std::size_t lists = 0;
        CommandList l;
        for (int i = 0; i < draws; ++i) l.draw_rect({0, 0, 0, 255}, box(i % 90, i % 70, 3, 3));
        GpuCommandHandler h(s, dt, nullptr, [&](std::vector<Chunk>& chunks, bool) {
            for (Chunk& c : chunks) c.list.give_back(dt);
            lists += chunks.size();
        });
        g_news = 0;
        g_count_news = true;
        h.run(std::move(l));
        g_count_news = false;
        news = g_news;
        return std::pair{news, lists};
    };
    for (int draws : {150, 2000}) {
        DynamicTransforms dt(200 * 96, 16000);
        const auto [first, lists] = record(dt, draws);
        const auto [second, again] = record(dt, draws);
        EXPECT_EQ(lists, again);
        // The first frame grows four vectors per list; a steady one reuses them all. What is left is
        // the handler's own (its group queue and its chunk vector's growth), not per draw or per list.
        EXPECT_GE(first, 4 * lists) << draws;
        EXPECT_LE(second, 12u) << draws << " draws in " << lists << " lists";
    }
}

}  // namespace
}  // namespace pennon_render_gpu
