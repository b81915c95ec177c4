/*
 * Runs the frame's submission paths and the buffer pools behind them on a device from
 * testing::open_descriptors, then checks byte counts, offsets and pixels against values worked out
 * in advance. Work is recorded into an ActiveFrame's encoder and reaches the GPU through one of
 * its submit calls or hand_over; the returned index is what waits and readbacks refer to. The
 * pools share one pattern: a resource let go of becomes reusable at a later step (a submission,
 * recycle, release_freed or end_frame), so the order of those calls is what the tests pin down.
 */
#include "render/gpu/active_frame.hpp"
#include "render/gpu/mesh.hpp"
#include "render/gpu/shape_queue.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <cstring>

namespace pennon_render_gpu::active_frame_test {
namespace {

using namespace pennon_webgpu;
// The device's texture, not pennon_render_gpu's own Texture.
using pennon_webgpu::Texture;

// The usages cover what the tests do with a target: clear it as an attachment, fill it with
// write_texture and copy it out for readback.
Texture make_target(Descriptors& d, std::uint32_t size) {
    return d.device.create_texture({"target",
                                    {size, size, 1},
                                    1,
                                    1,
                                    TextureFormat::Rgba8Unorm,
                                    TextureRenderAttachment | TextureCopySrc | TextureCopyDst});
}

// The pass holds no draws, so the clear is its whole effect. It is only recorded here; the texture
// changes once the frame is submitted or handed over.
void record_clear(ActiveFrame& frame, const Texture& target, Color colour) {
    ColorAttachment attachment;
    attachment.view = target;
    attachment.clear = colour;
    frame.encoder.begin_render_pass({"clear", {attachment}}).end();
}

// Reads the whole target back through the active frame; the colour of texel (x, y).
std::vector<std::uint8_t> read_target(Descriptors& d, ActiveFrame& frame, const Texture& target, std::uint32_t size) {
    // Declared before the target, so the pooled buffer inside `t` is destroyed before this handle
    // to its pool.
    auto pool = ReadbackPool::create();
    TextureTarget t;
    t.texture = target;
    t.size = {size, size, 1};
    t.x1 = t.y1 = size;
    auto dims = BufferDimensions::make(size, size, 4);
    t.readback = pool->take(d, dims);
    // The copy is submitted along with whatever the frame has already recorded, so a clear
    // recorded earlier shows in the bytes read.
    auto index = frame.submit_for_target(d, t);
    std::vector<std::uint8_t> out;
    auto& pooled = std::get<std::unique_ptr<PooledReadback>>(t.readback);
    bool read =
        utils::capture_image(d, pooled->item().buffer, dims.padded_bytes_per_row, index,
                             [&](std::span<const std::uint8_t> bytes, std::uint32_t row) {
                                 // Buffer rows lie `row` bytes apart, which can be more than the
                                 // colour in them: a 16-texel row has 64 bytes of it. Copying row
                                 // by row drops the padding, so `out` is tightly packed.
                                 for (std::uint32_t y = 0; y < size; ++y)
                                     out.insert(out.end(), bytes.begin() + y * row, bytes.begin() + y * row + size * 4);
                             });
    EXPECT_TRUE(read);
    return out;
}

TEST(ActiveFrame, BeltChunksComeBackOnlyAfterTheirSubmissionIsDone) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    ActiveFrame frame(*d);
    EXPECT_EQ(frame.transforms.transforms_size(), 200u * 96);
    EXPECT_EQ(frame.transforms.vertices_size(), 16000u);
    EXPECT_FALSE(frame.write_belt);  // Vulkan writes go straight to the queue
    auto target = d->device.create_buffer({"vertices", 1024, BufferVertex | BufferCopyDst, false});
    // The span returned is the staging memory for the write, as long as the size asked for. Its
    // contents don't matter here, only which chunk it came from.
    auto bytes = frame.belt.write_buffer(frame.encoder, target, 0, 256);
    ASSERT_EQ(bytes.size(), 256u);
    auto index = frame.submit_direct(*d);
    // Submitting parks the chunk as waiting instead of free, since the GPU may still be reading
    // from it.
    EXPECT_EQ(frame.belt.chunks_free(), 0u);
    EXPECT_EQ(frame.belt.chunks_waiting(), 1u);
    // A write before the GPU is done takes a new chunk.
    frame.belt.write_buffer(frame.encoder, target, 256, 256);
    EXPECT_EQ(frame.belt.chunks_made(), 2u);
    auto second = frame.submit_direct(*d);
    // Waiting for the later index covers the earlier submission too, so both chunks are free
    // afterwards.
    ASSERT_TRUE(waits::wait_on_gpu(*d, second));
    EXPECT_GT(second, index);
    EXPECT_EQ(frame.belt.chunks_free(), 2u);
    frame.belt.write_buffer(frame.encoder, target, 512, 256);
    EXPECT_EQ(frame.belt.chunks_made(), 2u);  // reused
    EXPECT_EQ(frame.caches_since_submit, 0u);
    frame.submit_direct(*d);
    ASSERT_TRUE(waits::wait_on_gpu(*d, std::nullopt));
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(ActiveFrame, TargetSubmissionReadsBackExactlyItsRectangle) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    ActiveFrame frame(*d);
    constexpr std::uint32_t size = 64;
    auto texture = make_target(*d, size);
    std::vector<std::uint8_t> pattern(size * size * 4);
    // The i / 251 term keeps rows apart. A row is 64 * 4 = 256 bytes, so i * 7 alone, cut to 8
    // bits, would repeat identically in every row and a copy from the wrong y would go unnoticed.
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    d->queue.write_texture({texture, 0, {}}, pattern, {0, size * 4, size}, {size, size, 1});
    auto pool = ReadbackPool::create();
    TextureTarget target;
    target.texture = texture;
    target.size = {size, size, 1};
    // The far edges are exclusive: 8 to 40 is 32 texels and 4 to 20 is 16 rows, which must agree
    // with the dimensions made below. The 32 * 4 = 128 bytes of a row are padded to 256.
    target.x0 = 8, target.y0 = 4, target.x1 = 40, target.y1 = 20;
    auto dims = BufferDimensions::make(32, 16, 4);
    EXPECT_EQ(dims.padded_bytes_per_row, 256u);
    target.readback = pool->take(*d, dims);
    auto index = frame.submit_for_target(*d, target);
    std::uint32_t wrong = 0;
    const auto& buffer = std::get<std::unique_ptr<PooledReadback>>(target.readback)->item().buffer;
    // Buffer row y is compared with pattern row 4 + y from texel 8 on; for y = 0 that is byte (4 *
    // 64 + 8) * 4 = 1056. Only the 128 colour bytes count, not the padding.
    ASSERT_TRUE(utils::capture_image(
        *d, buffer, dims.padded_bytes_per_row, index, [&](std::span<const std::uint8_t> bytes, std::uint32_t row) {
            for (std::uint32_t y = 0; y < 16; ++y)
                if (std::memcmp(bytes.data() + y * row, pattern.data() + ((4 + y) * size + 8) * 4, 32 * 4) != 0)
                    ++wrong;
        }));
    EXPECT_EQ(wrong, 0u);
    // Replacing the variant's value destroys the pooled readback, which hands its buffer back.
    // `buffer` refers into that object and must not be used from here on.
    target.readback = std::monostate{};
    EXPECT_EQ(pool->idle(), 1u);  // the buffer went back to the pool
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(ReadbackPool, ABestFitBufferIsCopiedIntoAndReadWithTheRequestsRows) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    ActiveFrame frame(*d);
    auto pool = ReadbackPool::create();
    {
        // Both are held at the same time, so the second take can't be served with the first one's
        // buffer. Leaving the block returns both, 4,096 and 2,816 bytes.
        auto wide = pool->take(*d, BufferDimensions::make(128, 8, 4));  // 512 x 8 bytes
        auto tall = pool->take(*d, BufferDimensions::make(64, 11, 4));  // 256 x 11
    }
    ASSERT_EQ(pool->idle(), 2u);
    const auto dims = BufferDimensions::make(64, 10, 4);  // 2,560 bytes: the tall one spares least
    // The tall buffer would leave 256 bytes over and the wide one 1,536, so the tall one is
    // picked.
    auto reused = pool->take(*d, dims);
    EXPECT_EQ(buffer_size(reused->item().buffer), 256u * 11);
    // The buffer keeps its own size, but the dimensions are those of this request; readers must
    // take the row length from here and not from the buffer's first use.
    EXPECT_EQ(reused->dimensions(), dims);
    EXPECT_EQ(pool->idle(), 1u);
    {
        // 5,120 bytes are more than the idle wide buffer's 4,096, so a new buffer is made and the
        // idle count stays at 1.
        auto fresh = pool->take(*d, BufferDimensions::make(64, 20, 4));  // fits neither
        EXPECT_EQ(buffer_size(fresh->item().buffer), 256u * 20);
        EXPECT_EQ(pool->idle(), 1u);
    }
    // The larger buffer holds the request's rows at the request's row length.
    constexpr std::uint32_t size = 64;
    auto texture = make_target(*d, size);
    std::vector<std::uint8_t> pattern(size * size * 4);
    // As in the test above, the division term makes neighbouring rows differ, since i * 13 alone
    // repeats every 256 bytes, the length of a row.
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 13 + i / 253);
    d->queue.write_texture({texture, 0, {}}, pattern, {0, size * 4, size}, {size, size, 1});
    TextureTarget target;
    target.texture = texture;
    target.size = {size, size, 1};
    // Rows 5 to 15 at full width are the 64 x 10 texels `reused` was taken for.
    target.x0 = 0, target.y0 = 5, target.x1 = 64, target.y1 = 15;
    target.readback = std::move(reused);
    auto index = frame.submit_for_target(*d, target);
    std::uint32_t wrong = 0;
    const auto& pooled = std::get<std::unique_ptr<PooledReadback>>(target.readback);
    ASSERT_TRUE(utils::capture_image(*d, pooled->item().buffer, pooled->dimensions().padded_bytes_per_row, index,
                                     [&](std::span<const std::uint8_t> bytes, std::uint32_t row) {
                                         for (std::uint32_t y = 0; y < 10; ++y)
                                             if (std::memcmp(bytes.data() + y * row,
                                                             pattern.data() + (5 + y) * size * 4, size * 4) != 0)
                                                 ++wrong;
                                     }));
    EXPECT_EQ(wrong, 0u);
    // The tall buffer joins the wide one and the 20-row one, which makes three idle.
    target.readback = std::monostate{};
    // Idle buffers go after 120 idle frames, not at 120.
    EXPECT_EQ(pool->idle(), 3u);
    pool->end_frame(120);
    EXPECT_EQ(pool->idle(), 3u);
    pool->end_frame(121);
    EXPECT_EQ(pool->idle(), 0u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(ActiveFrame, HandOverReachesTheGpuEvenAfterTheSubmitThreadEnded) {
    Descriptors::Options options;
    options.submit_thread = true;
    auto d = testing::open_descriptors(options);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->submit_thread);
    ActiveFrame frame(*d);
    auto texture = make_target(*d, 16);
    // Two different colours, so the second round can't pass on pixels left by the first.
    const Color colours[] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    for (int round = 0; round < 2; ++round) {
        // From here the hand-over has to get its commands to the GPU with the thread already
        // stopped.
        if (round == 1) d->submit_thread->stop();
        record_clear(frame, texture, colours[round]);
        // Any value but zero would do: it makes the reset by hand_over visible.
        frame.caches_since_submit = 7;
        frame.hand_over(*d);
        // hand_over leaves the recycling owed; the submission inside read_target settles it, which
        // is why the flag is clear afterwards.
        EXPECT_TRUE(frame.recycle_pending);
        EXPECT_EQ(frame.caches_since_submit, 0u);
        auto pixels = read_target(*d, frame, texture, 16);
        EXPECT_FALSE(frame.recycle_pending);
        ASSERT_EQ(pixels.size(), 16u * 16 * 4);
        const std::uint8_t want[4] = {std::uint8_t(colours[round].r * 255), 0, std::uint8_t(colours[round].b * 255),
                                      255};
        EXPECT_EQ(std::memcmp(pixels.data(), want, 4), 0) << "round " << round;
        // The last texel as well as the first, so a clear or copy that covers only part of the
        // target shows.
        EXPECT_EQ(std::memcmp(pixels.data() + pixels.size() - 4, want, 4), 0) << "round " << round;
    }
    EXPECT_EQ(d->submit_thread->in_flight(), 0u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(ActiveFrame, CheckedSubmissionsAnswerWhetherTheWorkWasValid) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    ActiveFrame frame(*d);
    auto texture = make_target(*d, 16);
    auto small = d->device.create_buffer({"small", 256, BufferCopyDst, false});
    // Two refused submissions in a row, then a valid one: a refusal must leave the frame with an
    // encoder that can still record and submit.
    for (int i = 0; i < 2; ++i) {
        frame.encoder.copy_texture_to_buffer({texture, 0, {}}, {small, {0, 256, 16}},
                                             {16, 16, 1});  // 4 KiB into 256 bytes
        EXPECT_FALSE(frame.submit_direct_checked(*d));
    }
    record_clear(frame, texture, {0, 1, 0, 1});
    EXPECT_TRUE(frame.submit_direct_checked(*d));
    ASSERT_TRUE(waits::wait_on_gpu(*d, std::nullopt));
    // The bad copies were answered through the return value and leave no validation message
    // behind.
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(ActiveFrame, FreedMeshRangesAreReusedAfterRecycling) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    ActiveFrame frame(*d);
    // Ranges are rounded up to this multiple. The 100-byte mesh is five times 20, so uploads sit
    // back to back at 0, 100 and 200.
    EXPECT_EQ(frame.geometry_pool->multiple(), 20u);  // the software driver draws with a base vertex
    std::vector<std::uint8_t> mesh(100, 1);
    auto a = frame.geometry_pool->upload(*d, mesh);
    auto b = frame.geometry_pool->upload(*d, mesh);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->start, 0u);
    EXPECT_EQ(b->start, 100u);
    // Kept as a number because the allocation itself is let go of on the next line.
    std::uint64_t a_start = a->start;
    a.reset();
    auto c = frame.geometry_pool->upload(*d, mesh);
    EXPECT_EQ(c->start, 200u);  // not before the submission that may still read it
    // The submission puts the freed range back into use, so the next upload lands at 0 instead of
    // at 300, after `c`.
    frame.submit_direct(*d);
    auto e = frame.geometry_pool->upload(*d, mesh);
    EXPECT_EQ(e->start, a_start);
    EXPECT_EQ(frame.geometry_pool->chunk_count(), 1u);
    // A mesh that does not fit in GPU memory is no allocation.
    d->device.fail_next_allocations(1);
    // The size matters: a small mesh would fit in the existing chunk and never reach the
    // allocation that is set to fail. The failure comes back as an empty result plus the device's
    // out_of_memory flag.
    std::vector<std::uint8_t> huge(20u << 20);  // past a memory block: memory of its own
    EXPECT_FALSE(frame.geometry_pool->upload(*d, huge));
    EXPECT_TRUE(d->out_of_memory.load());
    ASSERT_TRUE(waits::wait_on_gpu(*d, std::nullopt));
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(MeshPool, RangesChunksAndTheirRelease) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto pool = MeshPool::create("Mesh geometry", BufferVertex | BufferIndex | BufferCopyDst, 20);
    // Nothing still takes one unit of the alignment.
    auto empty = pool->upload(*d, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->end - empty->start, 20u);
    // Filling the 4 MiB chunk but its last 4 bytes, which no multiple of 20 reaches.
    std::vector<std::uint8_t> rest(MeshPool::kChunkBytes - 20 - 4, 7);
    auto big = pool->upload(*d, rest);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->start, 20u);
    // Free ranges are pairs of start and length. 20 + (4,194,304 - 24) ends at 4,194,300, which
    // leaves 4 bytes.
    EXPECT_EQ(pool->free_ranges(0),
              (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{MeshPool::kChunkBytes - 4, 4}}));
    // One byte is rounded up to 20, too many for the 4 left in chunk 0, so chunk 1 is opened.
    auto one = pool->upload(*d, std::vector<std::uint8_t>(1, 1));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->chunk_id, 1u);
    // Past the chunk size: a chunk of exactly that size.
    auto huge = pool->upload(*d, std::vector<std::uint8_t>(5u << 20, 2));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->chunk_id, 2u);
    EXPECT_TRUE(pool->free_ranges(2).empty());
    EXPECT_EQ(pool->chunk_count(), 3u);
    // Three ranges in chunk 1; freeing the two around a gap makes one free range.
    auto a = pool->upload(*d, std::vector<std::uint8_t>(40, 3));
    auto b = pool->upload(*d, std::vector<std::uint8_t>(40, 4));
    ASSERT_EQ(a->chunk_id, 1u);
    ASSERT_EQ(b->start, 60u);
    a.reset();
    // Dropping an allocation only marks its range as let go of; this call gives it back. Once
    // `one` follows, 0 to 20 and 20 to 60 merge into a free range of 60 bytes, while `b` keeps it
    // apart from the chunk's tail.
    pool->release_freed();
    one.reset();
    pool->release_freed();
    EXPECT_EQ(pool->free_ranges(1).front(), (std::pair<std::uint64_t, std::uint64_t>{0, 60}));
    // The chunk goes at the release after its last range was freed, not before.
    b.reset();
    EXPECT_EQ(pool->chunk_count(), 3u);
    pool->release_freed();
    EXPECT_EQ(pool->chunk_count(), 2u);
    huge.reset();
    pool->release_freed();
    // Chunk 0 remains because `empty` and `big` are still held.
    EXPECT_EQ(pool->chunk_count(), 1u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(UploadBuffers, SizeClassesAndTwoHundredFortyFramesOfIdling) {
    // Classes are powers of two with a floor of 16; an exact power stays in its own class and one
    // byte more moves up.
    EXPECT_EQ(UploadBuffers::size_class(1), 16u);
    EXPECT_EQ(UploadBuffers::size_class(16), 16u);
    EXPECT_EQ(UploadBuffers::size_class(17), 32u);
    EXPECT_EQ(UploadBuffers::size_class(4097), 8192u);
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    UploadBuffers uploads;
    std::vector<std::uint8_t> bytes(100, 1);
    auto first = uploads.upload(*d, BufferVertex, bytes);
    EXPECT_EQ(buffer_size(first), 128u);
    uploads.recycle();
    // The next frame reuses it for any size of its class.
    auto again = uploads.upload(*d, BufferVertex, std::span(bytes).first(65));
    EXPECT_EQ(again.get(), first.get());
    EXPECT_NE(uploads.upload(*d, BufferUniform, bytes).get(), first.get());  // another usage
    uploads.recycle();                                                       // used at frame 1
    EXPECT_EQ(uploads.free_count(), 2u);
    // 1 + 1 + 239 recycles give frame 241. Buffers last used at frame 1 are then 240 frames old
    // and stay; the next recycle passes the limit.
    for (int i = 0; i < 239; ++i) uploads.recycle();
    EXPECT_EQ(uploads.frames(), 241u);
    EXPECT_EQ(uploads.free_count(), 2u);  // 240 frames unused
    uploads.recycle();
    EXPECT_EQ(uploads.free_count(), 0u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(DynamicTransforms, ChunkBuffersAreLentAndTakenBackAtRecycle) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    DynamicTransforms dt(200 * 96, 16000);
    // A baseline, so that buffers the device already holds don't count towards the chunk's size.
    const std::uint64_t before = d->memory->bytes[static_cast<int>(MemoryKind::Buffers)].load();
    // Nothing to write still lends a chunk.
    auto a = dt.upload(*d, {}, {});
    ASSERT_TRUE(a && a->bind_group);
    EXPECT_EQ(dt.used_chunks(), 1u);
    // A chunk takes its full size at once, 19,200 + 16,000 = 35,200 bytes, even with nothing
    // written.
    EXPECT_EQ(d->memory->bytes[static_cast<int>(MemoryKind::Buffers)].load() - before, 200u * 96 + 16000);
    std::vector<std::uint8_t> record(96, 1);
    auto b = dt.upload(*d, record, {});
    // Each upload here gets a chunk of its own: the first isn't shared, though it has room for the
    // record.
    EXPECT_NE(a.get(), b.get());
    dt.recycle();
    EXPECT_EQ(dt.used_chunks(), 0u);
    EXPECT_EQ(dt.free_chunks(), 2u);
    dt.recycle();  // nothing used: nothing changes
    EXPECT_EQ(dt.free_chunks(), 2u);
    // The next frame reuses them: no chunk is made.
    auto c = dt.upload(*d, record, {});
    EXPECT_TRUE(c.get() == a.get() || c.get() == b.get());
    EXPECT_EQ(dt.made_chunks(), 2u);
    // The handles go first so that they don't keep the chunks alive. Then recycle takes back the
    // lent chunk and release_free drops the free ones, which brings the byte count back to the
    // baseline.
    a.reset();
    b.reset();
    c.reset();
    dt.recycle();
    dt.release_free();
    EXPECT_EQ(dt.free_chunks(), 0u);
    EXPECT_EQ(d->memory->bytes[static_cast<int>(MemoryKind::Buffers)].load(), before);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(MeshPool, AMeshKeepsTheBuffersItWasFirstGivenAndTheSecondRangesGoBack) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto pool = MeshPool::create("Mesh geometry", BufferVertex | BufferIndex | BufferCopyDst, 4);
    mesh::Mesh m;
    auto upload = [&](std::size_t draws) {
        mesh::Buffers b;
        // The number of draws only serves to tell the two uploads apart afterwards.
        b.draws.resize(draws);
        b.geometry = pool->upload(*d, std::vector<std::uint8_t>(64, 1));
        return b;
    };
    // The first call gives the mesh its buffers. The second finds them in place, so its own
    // buffers are dropped and their range is let go of.
    fill_mesh(m, upload(1), pennon_render::tessellate::Mesh{});
    fill_mesh(m, upload(2), pennon_render::tessellate::Mesh{});
    ASSERT_TRUE(m.buffers);
    EXPECT_EQ(m.buffers->draws.size(), 1u);
    EXPECT_EQ(m.buffers->geometry->start, 0u);
    // The second range (64 to 128) is free again once the pool gathers what was let go of.
    pool->release_freed();
    const auto free = pool->free_ranges(0);
    ASSERT_FALSE(free.empty());
    EXPECT_EQ(free.front().first, 64u);
}

}  // namespace
}  // namespace pennon_render_gpu::active_frame_test
