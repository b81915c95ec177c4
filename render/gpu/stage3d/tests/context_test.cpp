// The Stage3D context on Mesa's software driver: command sequences read back
// from the front bitmap against pictures drawn by hand, and the refusals of
// malformed commands with the validation layer silent.
#include "render/gpu/stage3d/context.hpp"
#include "render/agal_ir/parse.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "swfbuild/agal_assembler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>

namespace context_test {

namespace {

using namespace pennon_gpu_stage3d;
using namespace agal_test;
namespace wgpu = pennon_webgpu;
namespace c3d = pennon_render::c3d;
using R = agal_ir::RegisterType;
using O = agal_ir::Opcode;
using Pixel = std::array<std::uint8_t, 4>;

// Small enough to check every pixel, and even, so that the half at 4 falls on a pixel edge. A row
// is 32 bytes, well inside the 256 that read() lays out per row.
constexpr std::uint32_t SIDE = 8;

// A request goes down to the largest count that both masks offer: 7 gives 4 and 1000 gives 16.
// Taking 16 out of either the colour or the depth mask alone is enough to bring a request for 16
// down to 8.
TEST(Stage3DSampleCount, FitsTheRequestToTheAdapter) {
    // In these masks the bit with value n means that n samples are offered. `layer` leaves out 2,
    // so a request for 3 goes past the missing 2 and ends at 1.
    const std::uint32_t all = 1 | 2 | 4 | 8 | 16, no16 = 1 | 2 | 4 | 8, layer = 1 | 4;
    struct Case {
        std::uint32_t anti_alias, colour, depth, want;
    } cases[] = {{0, all, all, 1},     {1, all, all, 1},      {3, all, all, 2},    {5, all, all, 4},
                 {7, all, all, 4},     {16, no16, all, 8},    {16, all, no16, 8},  {3, layer, layer, 1},
                 {4, layer, layer, 4}, {16, layer, layer, 4}, {1000, all, all, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(fit_sample_count(c.anti_alias, c.colour, c.depth), c.want) << c.anti_alias << " " << c.colour;
}

TEST(Stage3DResources, IndexWindowsRowsAndSamplerSettings) {
    // Start 2 rounds down to 0. The end, 2 + 4 = 6, rounds up to 8. In the next line the start 4
    // is already aligned and the end, also 6, again becomes 8.
    EXPECT_EQ(index_upload_window(2, 4), (std::pair<std::uint64_t, std::uint64_t>{0, 8}));
    EXPECT_EQ(index_upload_window(4, 2), (std::pair<std::uint64_t, std::uint64_t>{4, 8}));
    // Widths on both sides of the step: 16 texels of 4 bytes are 64 bytes and are padded to 256,
    // 64 texels are exactly 256 and gain nothing, and 65 texels are 260 bytes and need 512.
    EXPECT_EQ(source_rows(16, 2, 4).pitch, 256u);
    EXPECT_EQ(source_rows(64, 2, 4).pitch, 256u);
    EXPECT_EQ(source_rows(65, 2, 4).pitch, 512u);

    // Two texture instructions that read sampler 0 and differ at most in the filter, so any
    // conflict can come only from the filter. Filter 1 is the one that comes back as Linear below.
    auto fragment = [](unsigned filter_a, unsigned filter_b) {
        Program p(agal_ir::ShaderType::Fragment);
        p.op(O::Tex, dest(R::Temporary, 0), src(R::Varying, 0), sampler(0, 0, filter_a))
            .op(O::Tex, dest(R::Temporary, 1), src(R::Varying, 0), sampler(0, 0, filter_b))
            .op(O::Mov, dest(R::Output, 0), src(R::Temporary, 0));
        return *agal_ir::parse_bytecode(p.bytes);
    };
    auto same = sampler_settings(fragment(1, 1));
    ASSERT_TRUE(same.has_value());
    ASSERT_TRUE((*same)[0].has_value());
    EXPECT_EQ((*same)[0]->filter, agal_ir::Filter::Linear);
    // Register 1 is not sampled, so its slot stays empty instead of holding a default setting.
    EXPECT_FALSE((*same)[1].has_value());
    auto mismatch = sampler_settings(fragment(0, 1));
    ASSERT_FALSE(mismatch.has_value());
    EXPECT_EQ(mismatch.error().kind, agal_ir::AgalError::Kind::SamplerConfigMismatch);
    // The first instruction fills the slot with filter 0. The second, at index 1, disagrees and is
    // reported as token 2.
    EXPECT_EQ(mismatch.error().token, 2u);
}

// Each test gets a new context, so the refusal and pipeline counts it reads at the end are its
// own. Tests send commands through run(), as a movie's commands would arrive, and look at the
// result with read().
class Stage3DContext : public ::testing::Test {
protected:
    void SetUp() override {
        d_ = pennon_render_gpu::testing::open_descriptors();
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // with a null device.
        ASSERT_TRUE(d_);
        cx_ = std::make_unique<GpuContext3D>(d_, pennon_render::Stage3DProfile::Baseline);
    }

    // Copies the texture behind a bitmap into a mappable buffer and returns its pixels row by row
    // from the top, so pixel (x, y) is at y * width + x. The result is empty when the handle holds
    // another kind of bitmap or the mapping fails.
    std::vector<Pixel> read(const pennon_render::BitmapHandle& bitmap) {
        auto* t = dynamic_cast<pennon_render_gpu::Texture*>(bitmap.get());
        EXPECT_TRUE(t);
        if (!t) return {};
        const auto& desc = wgpu::texture_descriptor(t->texture);
        const std::uint32_t w = desc.size.width, h = desc.size.height;
        // Rows are laid out 256 bytes apart because a texture-to-buffer copy needs a row pitch
        // that is a multiple of 256. At 4 bytes a pixel this has room for textures up to 64 pixels
        // wide.
        auto buffer =
            d_->device.create_buffer({"readback", 256ull * h, wgpu::BufferMapRead | wgpu::BufferCopyDst, false});
        auto encoder = d_->device.create_command_encoder();
        encoder.copy_texture_to_buffer({t->texture, 0, {}}, {buffer, {0, 256, h}}, {w, h, 1});
        bool mapped = false;
        // The mapping is tied to this encoder's submission, so it follows the copy. The callback
        // writes to a local by reference and so has to run while this function is still waiting,
        // which is what the poll below is for.
        encoder.map_buffer_on_submit(buffer, wgpu::MapMode::Read,
                                     [&](wgpu::MapResult r) { mapped = r == wgpu::MapResult::Success; });
        auto index = d_->queue.submit({encoder.finish()});
        EXPECT_EQ(d_->device.poll(true, index, 60'000'000'000ull), wgpu::PollStatus::Complete);
        std::vector<Pixel> out;
        if (!mapped) return out;
        auto bytes = wgpu::buffer_mapped_range(buffer, 0, 256ull * h);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                Pixel p;
                // Steps by the padded pitch, not by the width: pixel (3, 2) starts at byte 2 * 256
                // + 3 * 4 = 524.
                std::memcpy(p.data(), bytes.data() + y * 256 + x * 4, 4);
                out.push_back(p);
            }
        // The mapped range ends here. The pixels were copied out of it before, so the returned
        // vector does not depend on the buffer.
        wgpu::buffer_unmap(buffer);
        return out;
    }

    void run(const pennon_render::Context3DCommand& c) { cx_->process_command(c); }

    // A quad over the whole target: va0 the corner, va1 its texture coordinate.
    std::shared_ptr<VertexBufferWrapper> quad() {
        auto vb = cx_->create_vertex_buffer(4, 4);
        // Four floats per vertex: x, y, u, v. The bottom corners have v = 1 and the top ones v =
        // 0, so the first row of a texture comes out at the top of the target.
        const float v[] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0};
        run(c3d::UploadToVertexBuffer{vb, 0, 4, bytes_of(v, sizeof v)});
        run(c3d::SetVertexBufferAt{0, vb, 0, pennon_render::Context3DVertexBufferFormat::Float2});
        // Offsets are counted in 32-bit words, not bytes: the texture coordinate begins after the
        // two words of the corner.
        run(c3d::SetVertexBufferAt{1, vb, 2, pennon_render::Context3DVertexBufferFormat::Float2});
        return vb;
    }
    std::shared_ptr<IndexBufferWrapper> quad_indices() {
        auto ib = cx_->create_index_buffer(6);
        // Both triangles wind counter-clockwise with y up, which the context takes for back faces.
        // The stencil test depends on this, and changing the order here would change what it
        // proves.
        const std::uint16_t i[] = {0, 1, 2, 2, 1, 3};
        run(c3d::UploadToIndexBuffer{ib, 0, bytes_of(i, sizeof i)});
        return ib;
    }
    // Copies the object's memory as it lies, so `n` is a size in bytes: callers pass sizeof for
    // arrays and the element count times 4 for vectors of floats.
    static std::vector<std::uint8_t> bytes_of(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        return {b, b + n};
    }
    // Pairs the fragment program with a fixed vertex program that passes va0 on as the position
    // and va1 as v0. Both attributes must therefore be bound before a draw, even when the fragment
    // program ignores v0.
    std::shared_ptr<ShaderPairAgal> program(const Program& fragment) {
        Program vertex(agal_ir::ShaderType::Vertex);
        vertex.op(O::Mov, dest(R::Output, 0), src(R::Attribute, 0))
            .op(O::Mov, dest(R::Varying, 0), src(R::Attribute, 1));
        auto p = cx_->upload_shaders(vertex.bytes, fragment.bytes);
        // ASSERT macros return void and cannot be used in a function with a result, so a failed
        // upload is recorded here and a null program is returned.
        EXPECT_TRUE(p.has_value());
        return p ? *p : nullptr;
    }
    // The colour is read from fragment constant 0 at the draw, so a test changes it with
    // colour_constant() between draws and keeps the same program.
    std::shared_ptr<ShaderPairAgal> constant_colour() {
        Program f(agal_ir::ShaderType::Fragment);
        f.op(O::Mov, dest(R::Output, 0), src(R::Constant, 0));
        return program(f);
    }
    void colour_constant(float r, float g, float b, float a) {
        run(c3d::SetProgramConstantsFromVector{pennon_render::ProgramType::Fragment, 0, {r, g, b, a}});
    }

    // Declared before the context, so the context is destroyed first, while this reference to the
    // device is still held.
    std::shared_ptr<pennon_render_gpu::Descriptors> d_;
    std::unique_ptr<GpuContext3D> cx_;
};

TEST_F(Stage3DContext, ClearDrawAndPresent) {
    // Until a back buffer is configured there is nothing to show and no handle to give out.
    EXPECT_FALSE(cx_->should_render());
    EXPECT_FALSE(cx_->back_buffer_handle().has_value());
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    EXPECT_TRUE(cx_->should_render());
    EXPECT_EQ(cx_->back_buffer_sample_count(), 1u);
    auto vb = quad();
    auto ib = quad_indices();
    run(c3d::SetShaders{constant_colour()});
    colour_constant(0, 1, 0, 1);
    // The fields are red, green, blue, alpha, depth, stencil and the mask of what to clear. Mask 1
    // takes in the colour.
    run(c3d::Clear{1, 0, 0, 1, 1, 0, 1});
    EXPECT_TRUE(cx_->buffers_cleared());
    // The left half only: the clear shows on the right.
    run(c3d::SetScissorRectangle{c3d::ScissorRect{0, int(SIDE / 2) * 20, 0, int(SIDE) * 20}});
    // Starts at index 0 and draws two triangles, which is the whole quad. The scissor then cuts it
    // to the left half.
    run(c3d::DrawTriangles{ib, 0, 2});
    // Taken before the present, which makes the back buffer the front one. Asked for afterwards,
    // the handle would no longer have to be the bitmap that was drawn.
    auto drawn_bitmap = cx_->back_buffer_handle();
    cx_->present();
    EXPECT_FALSE(cx_->buffers_cleared());
    EXPECT_EQ(cx_->bitmap_handle(), *drawn_bitmap);  // the front is what was drawn
    auto pixels = read(cx_->bitmap_handle());
    ASSERT_EQ(pixels.size(), std::size_t(SIDE * SIDE));
    // The scissor is in twentieths of a pixel, given as x from, x to, y from, y to: 4 * 20 = 80
    // ends it at x = 4. Columns 0 to 3 are green and columns 4 to 7 keep the red clear.
    for (std::uint32_t y = 0; y < SIDE; ++y)
        for (std::uint32_t x = 0; x < SIDE; ++x)
            EXPECT_EQ(pixels[y * SIDE + x], (x < SIDE / 2 ? Pixel{0, 255, 0, 255} : Pixel{255, 0, 0, 255}))
                << x << "," << y;

    // A clear with no draw before the present is carried out alone: the
    // other buffer, never drawn, shows it.
    run(c3d::Clear{0, 0, 1, 1, 1, 0, 1});
    cx_->present();
    for (const Pixel& p : read(cx_->bitmap_handle())) ASSERT_EQ(p, (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// Both attributes come from one buffer, bound once; a later draw reading the
// colour at another offset of that buffer gets a pipeline of its own.
TEST_F(Stage3DContext, AttributesOfOneBufferAtTheirOffsets) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    // Per vertex: the corner, then a red and a green colour.
    auto vb = cx_->create_vertex_buffer(4, 10);
    std::vector<float> v;
    // Ten words per vertex: the corner in words 0 and 1, red in 2 to 5 and green in 6 to 9. These
    // are the two offsets that the loop below binds.
    for (const auto& [x, y] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}})
        v.insert(v.end(), {x, y, 1, 0, 0, 1, 0, 1, 0, 1});
    run(c3d::UploadToVertexBuffer{vb, 0, 10, bytes_of(v.data(), v.size() * 4)});
    auto ib = quad_indices();
    Program f(agal_ir::ShaderType::Fragment);
    f.op(O::Mov, dest(R::Output, 0), src(R::Varying, 0));
    run(c3d::SetShaders{program(f)});
    run(c3d::SetVertexBufferAt{0, vb, 0, pennon_render::Context3DVertexBufferFormat::Float2});
    for (const auto& [offset, want] : {std::pair{2u, Pixel{255, 0, 0, 255}}, {6u, Pixel{0, 255, 0, 255}}}) {
        // Only attribute 1 is bound anew. The program, the buffer and attribute 0 stay as they
        // were, so a pipeline picked without regard to the offset would show red twice.
        run(c3d::SetVertexBufferAt{1, vb, offset, pennon_render::Context3DVertexBufferFormat::Float4});
        // Clears to transparent black, a colour neither pass expects, so a draw that did not
        // happen cannot pass on the pixels of the one before.
        run(c3d::Clear{0, 0, 0, 0, 1, 0, 1});
        run(c3d::DrawTriangles{ib, 0, 2});
        cx_->present();
        for (const Pixel& p : read(cx_->bitmap_handle())) ASSERT_EQ(p, want) << "colour at word " << offset;
    }
    EXPECT_EQ(cx_->pipeline_count(), 2u);
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// Each draw is submitted with the uploads made before it: an upload between
// two draws of one frame reaches the second only.
TEST_F(Stage3DContext, UploadsBetweenDrawsReachTheLaterOnly) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto vb = cx_->create_vertex_buffer(4, 6);
    // Overwrites the whole vertex buffer, giving the four corners one colour, so each call
    // replaces all that the previous one uploaded.
    auto corners = [&](float r, float g, float b) {
        std::vector<float> v;
        for (const auto& [x, y] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}})
            v.insert(v.end(), {x, y, r, g, b, 1});
        run(c3d::UploadToVertexBuffer{vb, 0, 6, bytes_of(v.data(), v.size() * 4)});
    };
    auto ib = quad_indices();
    Program f(agal_ir::ShaderType::Fragment);
    f.op(O::Mov, dest(R::Output, 0), src(R::Varying, 0));
    run(c3d::SetShaders{program(f)});
    run(c3d::SetVertexBufferAt{0, vb, 0, pennon_render::Context3DVertexBufferFormat::Float2});
    run(c3d::SetVertexBufferAt{1, vb, 2, pennon_render::Context3DVertexBufferFormat::Float4});
    run(c3d::Clear{0, 0, 0, 0, 1, 0, 1});
    // Scissor bounds in twentieths of a pixel: 80 and 160.
    const int half = int(SIDE / 2) * 20, whole = int(SIDE) * 20;
    corners(1, 0, 0);
    run(c3d::SetScissorRectangle{c3d::ScissorRect{0, half, 0, whole}});
    run(c3d::DrawTriangles{ib, 0, 2});
    // Replaces the red vertices after the first draw was recorded. If both uploads ran ahead of
    // both draws, the left half would come out blue as well.
    corners(0, 0, 1);
    // The second draw is kept to the right half, so the first one's pixels remain to be checked.
    run(c3d::SetScissorRectangle{c3d::ScissorRect{half, whole, 0, whole}});
    run(c3d::DrawTriangles{ib, 0, 2});
    cx_->present();
    auto pixels = read(cx_->bitmap_handle());
    ASSERT_EQ(pixels.size(), std::size_t(SIDE * SIDE));
    for (std::uint32_t y = 0; y < SIDE; ++y)
        for (std::uint32_t x = 0; x < SIDE; ++x)
            ASSERT_EQ(pixels[y * SIDE + x], (x < SIDE / 2 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255}))
                << x << "," << y;
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// A multisampled back buffer with depth and stencil is drawn into and
// resolved: the front bitmap shows the draw.
TEST_F(Stage3DContext, MultisampledBackBufferIsResolved) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 4, true});
    // A fatal check, because on a single-sampled buffer the rest would pass without resolving
    // anything.
    ASSERT_EQ(cx_->back_buffer_sample_count(), 4u);
    auto vb = quad();
    auto ib = quad_indices();
    run(c3d::SetShaders{constant_colour()});
    colour_constant(0, 0, 1, 1);
    run(c3d::Clear{1, 0, 0, 1, 1, 0, 7});
    // The edge at x = 4 lies between two pixels, so the four samples of a pixel agree and the
    // resolved colours can be compared exactly, with no blended column.
    run(c3d::SetScissorRectangle{c3d::ScissorRect{0, int(SIDE / 2) * 20, 0, int(SIDE) * 20}});
    run(c3d::DrawTriangles{ib, 0, 2});
    cx_->present();
    auto pixels = read(cx_->bitmap_handle());
    ASSERT_EQ(pixels.size(), std::size_t(SIDE * SIDE));
    for (std::uint32_t y = 0; y < SIDE; ++y)
        for (std::uint32_t x = 0; x < SIDE; ++x)
            ASSERT_EQ(pixels[y * SIDE + x], (x < SIDE / 2 ? Pixel{0, 0, 255, 255} : Pixel{255, 0, 0, 255}))
                << x << "," << y;
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

TEST_F(Stage3DContext, TexturedDrawAndPremultipliedBlend) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto vb = quad();
    auto ib = quad_indices();
    auto texture = cx_->create_texture(2, 2, pennon_render::Context3DTextureFormat::Bgra, 0);
    ASSERT_TRUE(texture.has_value());
    // Red and green in the top row, blue and white in the bottom one. The bytes go in as red,
    // green, blue, alpha, the same order in which read() returns them, although the format is
    // called Bgra.
    const std::uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    run(c3d::CopyBitmapToTexture{bytes_of(texels, sizeof texels), 2, 2, *texture, 0});
    Program f(agal_ir::ShaderType::Fragment);
    f.op(O::Tex, dest(R::Temporary, 0), src(R::Varying, 0), sampler(0))
        .op(O::Mov, dest(R::Output, 0), src(R::Temporary, 0));
    run(c3d::SetShaders{program(f)});
    run(c3d::SetTextureAt{0, *texture, false});
    run(c3d::Clear{0, 0, 0, 1, 1, 0, 1});
    // A count of -1 draws all triangles from the first index on, here the two that six indices
    // make.
    run(c3d::DrawTriangles{ib, 0, -1});
    // Half-transparent white over it, premultiplied.
    run(c3d::SetShaders{constant_colour()});
    // Premultiplied, so white at half opacity is 0.5 in the colour channels too.
    colour_constant(0.5f, 0.5f, 0.5f, 0.5f);
    // The result is the source plus the destination times 1 - 0.5. The source is not multiplied by
    // its alpha again.
    run(c3d::SetBlendFactors{pennon_render::Context3DBlendFactor::One,
                             pennon_render::Context3DBlendFactor::OneMinusSourceAlpha});
    // Rows 4 to 7 only: y runs from 80 to 160 twentieths. The upper half keeps the plain texture
    // for comparison.
    run(c3d::SetScissorRectangle{c3d::ScissorRect{0, int(SIDE) * 20, int(SIDE / 2) * 20, int(SIDE) * 20}});
    run(c3d::DrawTriangles{ib, 0, 2});
    cx_->present();
    auto pixels = read(cx_->bitmap_handle());
    ASSERT_EQ(pixels.size(), std::size_t(SIDE * SIDE));
    // Each texel covers 4 x 4 pixels. Pixel (5, 2) gives (0 * 2 + 1) * 4 = byte 4, the green
    // texel.
    auto texel = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* t = texels + ((y / (SIDE / 2)) * 2 + x / (SIDE / 2)) * 4;
        return Pixel{t[0], t[1], t[2], t[3]};
    };
    for (std::uint32_t y = 0; y < SIDE; ++y)
        for (std::uint32_t x = 0; x < SIDE; ++x) {
            Pixel want = texel(x, y);
            // Half of the texel plus half of white: 255 stays 255, and 0 becomes 127.5, which
            // lround takes to 128. The GPU may round that half the other way, hence the tolerance
            // of 1.
            if (y >= SIDE / 2)
                for (int c = 0; c < 4; ++c) want[c] = std::uint8_t(std::lround(want[c] * 0.5 + 127.5));
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(pixels[y * SIDE + x][c], want[c], 1) << x << "," << y << " channel " << c;
        }
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// Sends commands that break one rule each and checks the count of their kind. The counts add up
// over the test, so every expected number includes the earlier refusals of that kind.
TEST_F(Stage3DContext, MalformedCommandsAreRefusedOnceEach) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto before = cx_->back_buffer_handle();
    const std::uint32_t limit = d_->limits.max_texture_dimension_2d;
    // An empty size and one past the device's limit. Both are turned down before the existing
    // buffers are given up.
    run(c3d::ConfigureBackBuffer{0, SIDE, 0, false});
    run(c3d::ConfigureBackBuffer{limit + 1, SIDE, 0, false});
    EXPECT_EQ(cx_->refusals(Refusal::BackBufferSize), 2u);
    EXPECT_EQ(cx_->back_buffer_handle(), before);  // the old buffers stay
    EXPECT_EQ(cx_->back_buffer_size(), (std::optional<std::pair<std::uint32_t, std::uint32_t>>{{SIDE, SIDE}}));

    auto vb = quad();
    auto ib = quad_indices();
    run(c3d::SetShaders{constant_colour()});
    const std::uint8_t eight[8] = {};
    run(c3d::UploadToVertexBuffer{vb, 4, 4, bytes_of(eight, 8)});  // starts at the end
    run(c3d::UploadToIndexBuffer{ib, 5, bytes_of(eight, 4)});      // indices 5 and 6 of 6
    EXPECT_EQ(cx_->refusals(Refusal::UploadPastEnd), 2u);
    auto texture = cx_->create_texture(4, 4, pennon_render::Context3DTextureFormat::Bgra, 0);
    ASSERT_TRUE(texture.has_value());
    // One byte short of the 64 that 4 x 4 texels need. The next source has all its bytes but is
    // larger than the texture, and is counted under the same kind.
    run(c3d::CopyBitmapToTexture{std::vector<std::uint8_t>(4 * 4 * 4 - 1), 4, 4, *texture, 0});
    run(c3d::CopyBitmapToTexture{std::vector<std::uint8_t>(8 * 8 * 4), 8, 8, *texture, 0});
    EXPECT_EQ(cx_->refusals(Refusal::ShortTextureSource), 2u);
    // Eight floats fill two registers, 27 and 28, and the fragment constants of this profile end
    // at 27. The vertex constants end at 127, so 200 is outside from the start.
    run(c3d::SetProgramConstantsFromVector{pennon_render::ProgramType::Fragment, 27, std::vector<float>(8)});
    run(c3d::SetProgramConstantsFromVector{pennon_render::ProgramType::Vertex, 200, std::vector<float>(4)});
    EXPECT_EQ(cx_->refusals(Refusal::ConstantsPastRegisters), 2u);
    // Textures and attributes have slots 0 to 7, so 8 is the first number past the end for both.
    // The sampler state uses the same slots.
    run(c3d::SetTextureAt{8, *texture, false});
    run(c3d::SetVertexBufferAt{8, vb, 0, pennon_render::Context3DVertexBufferFormat::Float2});
    run(c3d::SetSamplerStateAt{9, {}, {}});
    EXPECT_EQ(cx_->refusals(Refusal::SlotNumber), 3u);
    run(c3d::DrawTriangles{ib, 4, 1});  // indices 4-6 of 6
    // Three triangles need nine indices and the buffer holds six.
    run(c3d::DrawTriangles{ib, 0, 3});
    // An index naming a vertex past the vertex buffer.
    const std::uint16_t far[] = {0, 1, 9};
    // Overwrites indices 0 to 2 only. The vertex buffer has four vertices, so index 9 is past it
    // although the range of indices drawn is inside the index buffer.
    run(c3d::UploadToIndexBuffer{ib, 0, bytes_of(far, sizeof far)});
    run(c3d::DrawTriangles{ib, 0, 1});
    EXPECT_EQ(cx_->refusals(Refusal::IndexRange), 3u);
    // A program sampling a cube at a slot holding a square texture reads no view of it.
    Program cube(agal_ir::ShaderType::Fragment);
    // The second argument of sampler() is the texture's kind: 1 declares a cube, while the texture
    // bound below is a square one.
    cube.op(O::Tex, dest(R::Temporary, 0), src(R::Varying, 0), sampler(0, 1))
        .op(O::Mov, dest(R::Output, 0), src(R::Temporary, 0));
    run(c3d::SetShaders{program(cube)});
    run(c3d::SetTextureAt{0, *texture, false});
    // Starts at index 3 because the first three now name vertex 9. Indices 3 to 5 still hold 2, 1,
    // 3 from the quad, so the texture's kind is the one thing left to refuse.
    run(c3d::DrawTriangles{ib, 3, 1});
    EXPECT_EQ(cx_->refusals(Refusal::UnsupportedState), 1u);
    EXPECT_EQ(cx_->pipeline_count(), 0u);  // nothing reached a pipeline
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

TEST_F(Stage3DContext, CullingByClockwiseFrontFaces) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    // A clockwise triangle at the bottom left, a counter-clockwise one at the bottom right (y up).
    auto vb = cx_->create_vertex_buffer(6, 2);
    const float v[] = {-1, -1, -1, 1, 0, -1, 0, -1, 1, -1, 1, 1};
    run(c3d::UploadToVertexBuffer{vb, 0, 2, bytes_of(v, sizeof v)});
    run(c3d::SetVertexBufferAt{0, vb, 0, pennon_render::Context3DVertexBufferFormat::Float2});
    // The fragment program does not use it, but the shared vertex program reads attribute 1, so
    // something has to be bound there. The corner serves again.
    run(c3d::SetVertexBufferAt{1, vb, 0, pennon_render::Context3DVertexBufferFormat::Float2});
    auto ib = cx_->create_index_buffer(6);
    const std::uint16_t i[] = {0, 1, 2, 3, 4, 5};
    run(c3d::UploadToIndexBuffer{ib, 0, bytes_of(i, sizeof i)});
    run(c3d::SetShaders{constant_colour()});
    colour_constant(0, 1, 0, 1);
    using Face = pennon_render::Context3DTriangleFace;
    const Pixel green{0, 255, 0, 255}, red{255, 0, 0, 255};
    // `face` is the side that is dropped. Back removes the counter-clockwise triangle on the right
    // and Front the clockwise one on the left, where the red clear then shows.
    struct Case {
        Face face;
        Pixel left, right;
    } cases[] = {{Face::None, green, green}, {Face::Back, green, red}, {Face::Front, red, green}};
    for (const auto& c : cases) {
        run(c3d::SetCulling{c.face});
        run(c3d::Clear{1, 0, 0, 1, 1, 0, 1});
        run(c3d::DrawTriangles{ib, 0, 2});
        cx_->present();
        auto pixels = read(cx_->bitmap_handle());
        ASSERT_EQ(pixels.size(), std::size_t(SIDE * SIDE));
        // Pixel (1, 6) has its centre at (-0.625, -0.625) in clip space. At that height the left
        // triangle reaches from x = -1 to -0.1875, so the sample is well inside it. Pixel (6, 6),
        // at x = 0.625, is inside the right one, which starts at 0.1875.
        EXPECT_EQ(pixels[(SIDE - 2) * SIDE + 1], c.left) << int(c.face);
        EXPECT_EQ(pixels[(SIDE - 2) * SIDE + SIDE - 2], c.right) << int(c.face);
    }
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

TEST_F(Stage3DContext, DepthTestsByCompareModeAndClearedDepth) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, true});
    // Two quads over the whole target, at depth 0.5 and then 0.75.
    auto vb = cx_->create_vertex_buffer(8, 3);
    std::vector<float> v;
    // Vertices 0 to 3 make the nearer quad and 4 to 7 the farther one. The z becomes the depth
    // unchanged, because a three-float attribute is widened with w = 1.
    for (float z : {0.5f, 0.75f})
        for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) v.insert(v.end(), {float(x), float(y), z});
    run(c3d::UploadToVertexBuffer{vb, 0, 3, bytes_of(v.data(), v.size() * 4)});
    run(c3d::SetVertexBufferAt{0, vb, 0, pennon_render::Context3DVertexBufferFormat::Float3});
    run(c3d::SetVertexBufferAt{1, vb, 0, pennon_render::Context3DVertexBufferFormat::Float2});
    auto ib = cx_->create_index_buffer(12);
    // The second six indices repeat the quad's pattern with 4 added, so the draw from index 6 is
    // the farther quad.
    const std::uint16_t i[] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    run(c3d::UploadToIndexBuffer{ib, 0, bytes_of(i, sizeof i)});
    run(c3d::SetShaders{constant_colour()});
    using M = pennon_render::Context3DCompareMode;
    const Pixel green{0, 255, 0, 255}, blue{0, 0, 255, 255}, red{255, 0, 0, 255};
    // Green is drawn first at 0.5, then blue at 0.75. With Less and writes on, green stores 0.5
    // and blue fails against it. With writes off, blue is compared with the cleared 1 and wins.
    // Cleared to 0.25, Less lets neither through and the red remains.
    struct Case {
        bool write;
        M compare;
        double clear_depth;
        Pixel want;
    } cases[] = {{true, M::Less, 1, green},         {false, M::Always, 1, blue}, {true, M::Greater, 0, blue},
                 {true, M::Less, 0.25, red},        {false, M::Less, 1, blue},   {true, M::Never, 1, red},
                 {true, M::GreaterEqual, 0.5, blue}};
    for (const auto& c : cases) {
        run(c3d::SetDepthTest{c.write, c.compare});
        // The clear reaches the depth even when depth writes are off. The fifth case shows it: the
        // one before left 0.25 stored, against which both quads would fail Less.
        run(c3d::Clear{1, 0, 0, 1, c.clear_depth, 0, 0xFFFFFFFF});
        colour_constant(0, 1, 0, 1);
        run(c3d::DrawTriangles{ib, 0, 2});
        // Changes the colour between two draws of one frame. The first draw has to keep the green
        // it was given.
        colour_constant(0, 0, 1, 1);
        run(c3d::DrawTriangles{ib, 6, 2});
        cx_->present();
        auto pixels = read(cx_->bitmap_handle());
        ASSERT_EQ(pixels.size(), std::size_t(SIDE * SIDE));
        for (const Pixel& p : pixels) ASSERT_EQ(p, c.want) << int(c.compare) << " write " << c.write;
    }
    EXPECT_EQ(cx_->refusals(Refusal::UnsupportedState), 0u);
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

TEST_F(Stage3DContext, StencilActionsMaskLaterDraws) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, true});
    auto vb = quad();
    auto ib = quad_indices();
    run(c3d::SetShaders{constant_colour()});
    // Turns the depth test into one that always passes and writes nothing, so that the stencil
    // alone decides what is drawn.
    run(c3d::SetDepthTest{false, pennon_render::Context3DCompareMode::Always});
    using A = pennon_render::Context3DStencilAction;
    using M = pennon_render::Context3DCompareMode;
    using Face = pennon_render::Context3DTriangleFace;
    // The mask takes in the stencil, which starts at 0 everywhere and so differs from the
    // reference 1 set next.
    run(c3d::Clear{1, 0, 0, 1, 1, 0, 0xFFFFFFFF});
    // The left half writes 1 into the stencil, the whole target then draws where it is 1.
    run(c3d::SetStencilReferenceValue{1, 0xFF, 0xFF});
    // The first of the three actions is the one for a pixel that passes. With Always, each pixel
    // inside the scissor passes and stores the reference, 1.
    run(c3d::SetStencilActions{Face::FrontAndBack, M::Always, A::Set, A::Keep, A::Keep});
    run(c3d::SetScissorRectangle{c3d::ScissorRect{0, int(SIDE / 2) * 20, 0, int(SIDE) * 20}});
    colour_constant(0, 1, 0, 1);
    run(c3d::DrawTriangles{ib, 0, 2});
    // An empty rectangle setting removes the scissor, so the blue quad is offered to the whole
    // target and only the stencil holds it back.
    run(c3d::SetScissorRectangle{std::nullopt});
    // Passes where the stored value equals the reference, which is the left half. Keep leaves the
    // mask as it is for the draw after.
    run(c3d::SetStencilActions{Face::FrontAndBack, M::Equal, A::Keep, A::Keep, A::Keep});
    colour_constant(0, 0, 1, 1);
    run(c3d::DrawTriangles{ib, 0, 2});
    // The quad winds counter-clockwise: a back face. Actions for front faces
    // only leave back faces at always / keep, so it draws everywhere.
    run(c3d::SetStencilActions{Face::Front, M::Never, A::Keep, A::Keep, A::Keep});
    colour_constant(1, 1, 1, 1);
    // One pixel row: 20 twentieths from the top.
    run(c3d::SetScissorRectangle{c3d::ScissorRect{0, int(SIDE) * 20, 0, 20}});
    run(c3d::DrawTriangles{ib, 0, 2});
    cx_->present();
    auto pixels = read(cx_->bitmap_handle());
    ASSERT_EQ(pixels.size(), std::size_t(SIDE * SIDE));
    for (std::uint32_t y = 0; y < SIDE; ++y)
        for (std::uint32_t x = 0; x < SIDE; ++x) {
            // The top row is white across its full width. On the right the stencil is still 0, so
            // white there shows that back faces no longer use the Equal test of the draw before.
            const Pixel want = y == 0         ? Pixel{255, 255, 255, 255}
                               : x < SIDE / 2 ? Pixel{0, 0, 255, 255}
                                              : Pixel{255, 0, 0, 255};
            EXPECT_EQ(pixels[y * SIDE + x], want) << x << "," << y;
        }
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

TEST_F(Stage3DContext, SamplerStateOverridesTheProgramsUntilSetShaders) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto vb = quad();
    auto ib = quad_indices();
    auto texture = cx_->create_texture(2, 1, pennon_render::Context3DTextureFormat::Bgra, 0);
    ASSERT_TRUE(texture.has_value());
    // One black and one white texel side by side, so the red channel tells directly how far a
    // sample lies between them.
    const std::uint8_t texels[] = {0, 0, 0, 255, 255, 255, 255, 255};
    run(c3d::CopyBitmapToTexture{bytes_of(texels, sizeof texels), 2, 1, *texture, 0});
    Program f(agal_ir::ShaderType::Fragment);
    f.op(O::Tex, dest(R::Temporary, 0), src(R::Varying, 0), sampler(0))
        .op(O::Mov, dest(R::Output, 0), src(R::Temporary, 0));
    auto nearest = program(f);
    run(c3d::SetTextureAt{0, *texture, false});
    // Pixel 3's centre is at u = 7/16: texel 0 when nearest, 3/8 of the way to texel 1 when linear.
    auto red_at_3 = [&] {
        // The quad covers the target and replaces what was there, so no clear is needed between
        // the calls. The index [3][0] is the red of pixel 3 in the top row.
        run(c3d::DrawTriangles{ib, 0, 2});
        cx_->present();
        return int(read(cx_->bitmap_handle())[3][0]);
    };
    run(c3d::SetShaders{nearest});
    EXPECT_EQ(red_at_3(), 0);
    run(c3d::SetSamplerStateAt{0, pennon_render::Context3DTextureFilter::Linear,
                               pennon_render::Context3DWrapMode::Clamp});
    // On a texture two texels wide, 7/16 is 0.875 texels. The centre of texel 0 is at 0.5, so the
    // weight of the white texel is 0.375, and 0.375 * 255 is 95.6.
    EXPECT_NEAR(red_at_3(), 96, 1);
    run(c3d::SetShaders{nearest});  // the program's own settings again
    EXPECT_EQ(red_at_3(), 0);
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

TEST_F(Stage3DContext, RenderToTextureThenSampleIt) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto vb = quad();
    auto ib = quad_indices();
    auto target = cx_->create_texture(SIDE, SIDE, pennon_render::Context3DTextureFormat::Bgra, 0);
    ASSERT_TRUE(target.has_value());
    // Bound on purpose before the texture becomes the target, to show that rendering into it
    // releases the slot.
    run(c3d::SetTextureAt{2, *target, false});
    run(c3d::SetRenderToTexture{*target, false, 0, 0});
    run(c3d::SetShaders{constant_colour()});
    colour_constant(0.2f, 0.4f, 0.6f, 1.0f);
    run(c3d::DrawTriangles{ib, 0, 2});
    run(c3d::SetRenderToBackBuffer{});
    Program f(agal_ir::ShaderType::Fragment);
    f.op(O::Tex, dest(R::Temporary, 0), src(R::Varying, 0), sampler(2))
        .op(O::Mov, dest(R::Output, 0), src(R::Temporary, 0));
    run(c3d::SetShaders{program(f)});
    // Binding the target at sampler 2 was undone by rendering into it.
    run(c3d::DrawTriangles{ib, 0, 2});
    // A sampler with nothing bound is counted under this kind too, and the draw is left out.
    // Binding the texture again below is enough to make the same draw work.
    EXPECT_EQ(cx_->refusals(Refusal::MissingAttribute), 1u);
    run(c3d::SetTextureAt{2, *target, false});
    run(c3d::DrawTriangles{ib, 0, 2});
    cx_->present();
    for (const Pixel& p : read(cx_->bitmap_handle())) {
        // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153: the colour written into the texture, read
        // back through a second draw.
        EXPECT_NEAR(p[0], 51, 1);
        EXPECT_NEAR(p[1], 102, 1);
        EXPECT_NEAR(p[2], 153, 1);
        EXPECT_EQ(p[3], 255);
    }
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// A clear belongs to the target it was made on, and the back buffer handed
// out for a copy holds its clear though no draw followed it.
TEST_F(Stage3DContext, ClearsStayWithTheirTargetAndReachACopy) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto vb = quad();
    auto ib = quad_indices();
    auto target = cx_->create_texture(SIDE, SIDE, pennon_render::Context3DTextureFormat::Bgra, 0);
    ASSERT_TRUE(target.has_value());
    // No draw follows on the back buffer, so this clear is still waiting when the target changes.
    // It must neither land on the texture nor be replaced by the green one.
    run(c3d::Clear{1, 0, 0, 1, 1, 0, 1});
    run(c3d::SetRenderToTexture{*target, false, 0, 0});
    run(c3d::Clear{0, 1, 0, 1, 1, 0, 1});
    run(c3d::SetShaders{constant_colour()});
    colour_constant(0, 0, 1, 1);
    run(c3d::DrawTriangles{ib, 0, 2});
    run(c3d::SetRenderToBackBuffer{});
    // Shows red only if the waiting clear was kept for the back buffer and the blue draw went to
    // the texture.
    cx_->present();
    for (const Pixel& p : read(cx_->bitmap_handle())) ASSERT_EQ(p, (Pixel{255, 0, 0, 255}));
    run(c3d::Clear{0, 0, 1, 1, 1, 0, 1});
    // Asking for the handle has to carry out the waiting clear, since the read below happens with
    // no present in between.
    const auto back = cx_->back_buffer_handle();
    ASSERT_TRUE(back.has_value());
    for (const Pixel& p : read(*back)) ASSERT_EQ(p, (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// Every factor as the source over a zero destination factor and as the
// destination under a one source factor, against the blend equation worked
// by hand: colour factors stand for their alpha in the alpha channel.
TEST_F(Stage3DContext, BlendFactorsByTheTable) {
    using F = pennon_render::Context3DBlendFactor;
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto vb = quad();
    auto ib = quad_indices();
    run(c3d::SetShaders{constant_colour()});
    // The source alpha of 0.5 equals its red, and the other values differ, so a factor that takes
    // the wrong side or the wrong channel shows in at least one of the four.
    const std::array<double, 4> src{0.5, 0.25, 0.75, 0.5}, dst{0.2, 0.4, 0.6, 0.8};
    // The expected factor for channel `c`, 0 to 2 being colour and 3 alpha. For SourceColor it
    // gives 0.25 in green but the alpha, 0.5, in channel 3.
    auto factor = [&](F f, int c) -> double {
        const bool alpha = c == 3;
        switch (f) {
            case F::One: return 1;
            case F::Zero: return 0;
            case F::SourceAlpha: return src[3];
            case F::SourceColor: return alpha ? src[3] : src[c];
            case F::OneMinusSourceAlpha: return 1 - src[3];
            case F::OneMinusSourceColor: return 1 - (alpha ? src[3] : src[c]);
            case F::DestinationAlpha: return dst[3];
            case F::DestinationColor: return alpha ? dst[3] : dst[c];
            case F::OneMinusDestinationAlpha: return 1 - dst[3];
            case F::OneMinusDestinationColor: return 1 - (alpha ? dst[3] : dst[c]);
        }
        return 0;
    };
    // Walks the factors by number, which relies on the enumeration running from 0 to 9 without
    // gaps. A factor added to it needs a case in the lambda above and a higher bound here.
    for (int n = 0; n < 10; ++n)
        for (bool as_source : {true, false}) {
            const F f = F(n);
            // With a zero destination factor only the tested source term is left. With a source
            // factor of one, the source is added in full and the tested factor weighs the
            // destination.
            const F s = as_source ? f : F::One, d = as_source ? F::Zero : f;
            run(c3d::SetBlendFactors{F::One, F::Zero});
            run(c3d::Clear{dst[0], dst[1], dst[2], dst[3], 1, 0, 1});
            colour_constant(float(src[0]), float(src[1]), float(src[2]), float(src[3]));
            run(c3d::SetBlendFactors{s, d});
            run(c3d::DrawTriangles{ib, 0, 2});
            cx_->present();
            const auto pixels = read(cx_->bitmap_handle());
            ASSERT_FALSE(pixels.empty());
            // The destination as stored: 8 bits a channel.
            for (int c = 0; c < 4; ++c) {
                // The chosen values are stored exactly, as 51, 102, 153 and 204, so the rounding
                // changes nothing here. It matters when other destinations are tried.
                const double stored = std::round(dst[c] * 255) / 255;
                // OneMinusSourceAlpha as the destination factor gives 0.5 + 0.2 * 0.5 = 0.6 in
                // red, or 153. One gives 0.75 + 0.6 in blue, and the sum is cut to 1 as the target
                // would store it.
                const double want = std::min(1.0, src[c] * factor(s, c) + stored * factor(d, c));
                EXPECT_NEAR(pixels[SIDE * SIDE / 2][c], want * 255, 1.5)
                    << (as_source ? "source " : "destination ") << n << " channel " << c;
            }
        }
    EXPECT_EQ(cx_->refusals(Refusal::UnsupportedState), 0u);
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// A cube's six faces uploaded apart and sampled by direction, one face drawn
// into as a target, and an anisotropic sampler on the same texture.
TEST_F(Stage3DContext, CubeFacesByDirectionAndAsTargets) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto vb = quad();
    auto ib = quad_indices();
    auto cube = cx_->create_cube_texture(4, pennon_render::Context3DTextureFormat::Bgra, 0);
    ASSERT_TRUE(cube.has_value());
    // Six different colours, in the order of the directions below, so that swapped faces cannot go
    // unnoticed.
    const Pixel faces[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                            {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    for (std::uint32_t face = 0; face < 6; ++face) {
        std::vector<std::uint8_t> texels;
        // Sixteen texels of one colour fill a 4 x 4 face.
        for (int i = 0; i < 16; ++i) texels.insert(texels.end(), faces[face].begin(), faces[face].end());
        run(c3d::CopyBitmapToTexture{texels, 4, 4, *cube, face});
    }
    // Faces are numbered 0 to 5. The 64 bytes are a complete source, so the face number is the
    // only thing wrong.
    run(c3d::CopyBitmapToTexture{std::vector<std::uint8_t>(64), 4, 4, *cube, 6});
    EXPECT_EQ(cx_->refusals(Refusal::SlotNumber), 1u);
    // Face 3 (-y) drawn grey as a target.
    run(c3d::SetRenderToTexture{*cube, false, 0, 3});
    run(c3d::SetShaders{constant_colour()});
    run(c3d::Clear{0, 0, 0, 1, 1, 0, 1});
    colour_constant(0.5f, 0.5f, 0.5f, 1.0f);
    run(c3d::DrawTriangles{ib, 0, 2});
    run(c3d::SetRenderToBackBuffer{});

    // The direction is fragment constant 1.
    Program f(agal_ir::ShaderType::Fragment);
    // The arguments after the register are the kind, 1 for a cube, and the filter, 1 for linear.
    f.op(O::Tex, dest(R::Temporary, 0), src(R::Constant, 1), sampler(0, 1, 1))
        .op(O::Mov, dest(R::Output, 0), src(R::Temporary, 0));
    run(c3d::SetShaders{program(f)});
    run(c3d::SetTextureAt{0, *cube, true});
    // The longest component picks the face, in the order +x, -x, +y, -y, +z, -z. The two small
    // ones move the sample off the centre but keep it inside the face.
    const float directions[6][4] = {{1, 0.1f, 0.2f, 0},  {-1, 0.1f, 0.2f, 0}, {0.1f, 1, 0.2f, 0},
                                    {0.1f, -1, 0.2f, 0}, {0.1f, 0.2f, 1, 0},  {0.1f, 0.2f, -1, 0}};
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass repeats all faces with the anisotropic filter set over the program's
        // own. It stays set because the program is not set again.
        if (pass == 1)
            run(c3d::SetSamplerStateAt{0, pennon_render::Context3DTextureFilter::Anisotropic16x,
                                       pennon_render::Context3DWrapMode::Clamp});
        for (int face = 0; face < 6; ++face) {
            run(c3d::Clear{0, 0, 0, 1, 1, 0, 1});
            const float* dir = directions[face];
            // Goes to register 1 and leaves register 0, the grey used for the face, alone.
            run(c3d::SetProgramConstantsFromVector{
                pennon_render::ProgramType::Fragment, 1, {dir[0], dir[1], dir[2], dir[3]}});
            run(c3d::DrawTriangles{ib, 0, 2});
            cx_->present();
            // Face 3 must show what was drawn into it, not its upload: 0.5 * 255 is 127.5, within
            // 1 of 128.
            const Pixel want = face == 3 ? Pixel{128, 128, 128, 255} : faces[face];
            const auto pixels = read(cx_->bitmap_handle());
            ASSERT_FALSE(pixels.empty());
            // The direction is the same for the whole quad, so one pixel near the middle, (3, 4),
            // stands for the rest.
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(pixels[SIDE * SIDE / 2 + 3][c], want[c], 1) << "pass " << pass << " face " << face;
        }
    }
    // Bound as a square texture, the cube is refused.
    run(c3d::SetTextureAt{0, *cube, false});
    // The program still samples a cube. Only the way the texture was bound has changed, and that
    // is enough for the refusal.
    run(c3d::DrawTriangles{ib, 0, 2});
    EXPECT_EQ(cx_->refusals(Refusal::UnsupportedState), 1u);
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// compressedAlpha textures hold BC3 blocks: 8 bytes of alpha (two ends and
// 3-bit indices), then 8 of colour (two RGB565 ends and 2-bit indices).
TEST_F(Stage3DContext, CompressedAlphaBlocksAreDecodedWhereSampled) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto vb = quad();
    auto ib = quad_indices();
    auto texture = cx_->create_texture(SIDE, SIDE, pennon_render::Context3DTextureFormat::CompressedAlpha, 0);
    ASSERT_TRUE(texture.has_value());
    // Every block: alpha 255 at index 0 and 0 at index 1, the top two rows of
    // texels index 0, the bottom two index 1; colour red (0xF800) at index 0
    // and blue (0x001F) at index 1, the left two columns 0, the right two 1.
    const std::uint8_t block[16] = {255,  0,    0x00, 0x00, 0x00, 0x49, 0x92, 0x24,
                                    0x00, 0xF8, 0x1F, 0x00, 0x50, 0x50, 0x50, 0x50};
    // Four blocks of 4 x 4 texels cover the 8 x 8 texture, 64 bytes in all. They are identical, so
    // the pattern repeats every four pixels both ways.
    std::vector<std::uint8_t> blocks;
    for (int i = 0; i < 4; ++i) blocks.insert(blocks.end(), block, block + 16);
    // 63 of the 64 bytes: a compressed source is measured in whole blocks, and a missing last byte
    // refuses the upload.
    run(c3d::CopyBitmapToTexture{std::vector<std::uint8_t>(blocks.begin(), blocks.end() - 1), SIDE, SIDE, *texture, 0});
    EXPECT_EQ(cx_->refusals(Refusal::ShortTextureSource), 1u);
    run(c3d::CopyBitmapToTexture{blocks, SIDE, SIDE, *texture, 0});
    Program f(agal_ir::ShaderType::Fragment);
    f.op(O::Tex, dest(R::Temporary, 0), src(R::Varying, 0), sampler(0))
        .op(O::Mov, dest(R::Output, 0), src(R::Temporary, 0));
    run(c3d::SetShaders{program(f)});
    run(c3d::SetTextureAt{0, *texture, false});
    run(c3d::Clear{0, 0, 0, 1, 1, 0, 1});
    run(c3d::DrawTriangles{ib, 0, 2});
    cx_->present();
    const auto pixels = read(cx_->bitmap_handle());
    ASSERT_EQ(pixels.size(), std::size_t(SIDE * SIDE));
    for (std::uint32_t y = 0; y < SIDE; ++y)
        for (std::uint32_t x = 0; x < SIDE; ++x) {
            // Colour and alpha are decoded independently: a texel with alpha 0 keeps its red or
            // blue, and with no blending set it arrives in the target as {255, 0, 0, 0} or {0, 0,
            // 255, 0}.
            const bool blue = x % 4 >= 2, clear = y % 4 >= 2;
            const Pixel want{std::uint8_t(blue ? 0 : 255), 0, std::uint8_t(blue ? 255 : 0),
                             std::uint8_t(clear ? 0 : 255)};
            EXPECT_EQ(pixels[y * SIDE + x], want) << x << "," << y;
        }
    // Drawn into, a compressed texture would need a format it cannot have.
    run(c3d::SetRenderToTexture{*texture, false, 0, 0});
    EXPECT_EQ(cx_->refusals(Refusal::UnsupportedState), 1u);
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// Varying numbers become shader locations: a program past the varyings is
// refused at its draw, and a draw of the last varyings still draws.
TEST_F(Stage3DContext, VaryingsPastTheFileAreRefusedAtTheDraw) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto vb = quad();
    auto ib = quad_indices();
    // Version 1 has varyings v0 to v7 and version 2 has v0 to v9. The refused cases go past the
    // end on the vertex side or the fragment side, and v9 is the last one that works.
    struct Case {
        const char* name;
        std::uint32_t version;
        std::uint16_t written, read;
        bool draws;
    } cases[] = {{"v94 written", 1, 94, 0, false},
                 {"v40 written", 2, 40, 0, false},
                 {"v1024 read", 1, 0, 1024, false},
                 {"v9 of version 2", 2, 9, 9, true}};
    // The total expected so far. The context's count is not reset between cases, so it is compared
    // with a running sum.
    std::uint32_t refused = 0;
    for (const auto& c : cases) {
        Program vertex(agal_ir::ShaderType::Vertex, c.version);
        vertex.op(O::Mov, dest(R::Output, 0), src(R::Attribute, 0))
            .op(O::Mov, dest(R::Varying, c.written), src(R::Attribute, 1));
        Program fragment(agal_ir::ShaderType::Fragment, c.version);
        fragment.op(O::Mov, dest(R::Output, 0), src(R::Varying, c.read));
        auto p = cx_->upload_shaders(vertex.bytes, fragment.bytes);
        // The upload accepts all four programs. The limit is checked at the draw, which is where
        // the refusal is counted.
        ASSERT_TRUE(p.has_value()) << c.name;
        run(c3d::SetShaders{*p});
        run(c3d::Clear{0, 0, 1, 1, 1, 0, 1});
        run(c3d::DrawTriangles{ib, 0, 2});
        cx_->present();
        refused += !c.draws;
        EXPECT_EQ(cx_->refusals(Refusal::ProgramCompile), refused) << c.name;
        // The texture coordinate passed through as the colour (blue 0), or
        // no draw: the blue clear, or nothing where a clear alone was dropped.
        for (const Pixel& p : read(cx_->bitmap_handle()))
            if (c.draws) ASSERT_TRUE(p[2] == 0 && p[3] == 255) << c.name;
            else ASSERT_TRUE(p[2] == 255 || p[3] == 0) << c.name;
    }
    // A varying the vertex program never writes reads zeros.
    Program vertex(agal_ir::ShaderType::Vertex);
    // Writes the position only, so both varyings that the fragment program adds are unwritten.
    vertex.op(O::Mov, dest(R::Output, 0), src(R::Attribute, 0));
    Program fragment(agal_ir::ShaderType::Fragment);
    fragment.op(O::Add, dest(R::Output, 0), src(R::Varying, 3), src(R::Varying, 5));
    auto p = cx_->upload_shaders(vertex.bytes, fragment.bytes);
    ASSERT_TRUE(p.has_value());
    run(c3d::SetShaders{*p});
    run(c3d::Clear{1, 0, 0, 1, 1, 0, 1});
    run(c3d::DrawTriangles{ib, 0, 2});
    cx_->present();
    // Alpha is 0 as well: an unwritten varying is zero in all four components and is not widened
    // with w = 1.
    for (const Pixel& px : read(cx_->bitmap_handle())) ASSERT_EQ(px, (Pixel{0, 0, 0, 0}));
    // One for v9 and one for the program just drawn. The three refused programs made none.
    EXPECT_EQ(cx_->pipeline_count(), 2u);
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// Per-vertex indices into the constants (bone indices): the index register is
// an attribute read in its bound format, whatever other operands read.
TEST_F(Stage3DContext, ConstantsIndexedByAnAttribute) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto ib = quad_indices();
    // Per vertex: the corner, then the index in a float4 (its x) and, from word 3, the rows of a matrix.
    auto vb = cx_->create_vertex_buffer(4, 18);
    // Eighteen words per vertex: the corner, then four groups of four that begin at words 2, 6, 10
    // and 14 and are bound as va2 to va5.
    std::vector<float> v;
    for (const auto& [x, y] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}})
        v.insert(v.end(), {x, y, 2, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0.25f, 0, 0});
    run(c3d::UploadToVertexBuffer{vb, 0, 4, bytes_of(v.data(), v.size() * 4)});
    run(c3d::SetVertexBufferAt{0, vb, 0, pennon_render::Context3DVertexBufferFormat::Float2});
    run(c3d::SetVertexBufferAt{2, vb, 2, pennon_render::Context3DVertexBufferFormat::Float4});
    run(c3d::SetVertexBufferAt{3, vb, 6, pennon_render::Context3DVertexBufferFormat::Float4});
    run(c3d::SetVertexBufferAt{4, vb, 10, pennon_render::Context3DVertexBufferFormat::Float4});
    run(c3d::SetVertexBufferAt{5, vb, 14, pennon_render::Context3DVertexBufferFormat::Float4});
    // vc1 red, vc3 green; vc0 the vector the attribute matrix multiplies.
    run(c3d::SetProgramConstantsFromVector{
        pennon_render::ProgramType::Vertex, 0, {1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1}});
    Program fragment(agal_ir::ShaderType::Fragment);
    fragment.op(O::Mov, dest(R::Output, 0), src(R::Varying, 0));
    // The constants are chosen so that a mistake has its own colour. va2.x is 2 and the offset 1,
    // so vc3 is read, green. Losing the offset would give vc2, blue, and losing the index vc1,
    // red.
    struct Case {
        const char* name;
        Program vertex;
        Pixel want;
    } cases[] = {
        // mov vt0, vc[va2.x+1]: vc3.
        {"indexed by va2.x",
         Program(agal_ir::ShaderType::Vertex)
             .op(O::Mov, dest(R::Output, 0), src(R::Attribute, 0))
             .op(O::Mov, dest(R::Temporary, 0), src_indirect(R::Attribute, 2, 0, 1))
             .op(O::Mov, dest(R::Varying, 0), src(R::Temporary, 0)),
         Pixel{0, 255, 0, 255}},
        // m33 v0.xyz, vc0, va3: rows va3-va5 give (0.5, 0, 0.25), widened with w 1.
        {"matrix of attributes",
         Program(agal_ir::ShaderType::Vertex)
             .op(O::Mov, dest(R::Output, 0), src(R::Attribute, 0))
             .op(O::M33, dest(R::Varying, 0), src(R::Constant, 0), src(R::Attribute, 3)),
         Pixel{128, 0, 64, 255}},
    };
    // For the matrix, vc0 is all ones, so each result is the sum of a row's first three
    // components: 0.5, 0 and 0.25, stored as 128, 0 and 64.
    for (const auto& c : cases) {
        auto p = cx_->upload_shaders(c.vertex.bytes, fragment.bytes);
        ASSERT_TRUE(p.has_value()) << c.name;
        run(c3d::SetShaders{*p});
        run(c3d::Clear{0, 0, 0, 0, 1, 0, 1});
        run(c3d::DrawTriangles{ib, 0, 2});
        cx_->present();
        for (const Pixel& px : read(cx_->bitmap_handle())) ASSERT_EQ(px, c.want) << c.name;
    }
    EXPECT_EQ(cx_->refusals(Refusal::ProgramCompile), 0u);
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// A texture past the device's largest is one the GPU cannot hold: out of
// memory, which the movie is told, not an unimplemented case.
TEST_F(Stage3DContext, TexturesPastTheDeviceAreOutOfMemory) {
    using pennon_render::ErrorKind;
    using F = pennon_render::Context3DTextureFormat;
    const std::uint32_t limit = d_->limits.max_texture_dimension_2d;
    // The product 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so the sides have to be
    // judged one by one. A side of 0 is a different error from one that is too large.
    struct Case {
        std::uint32_t width, height;
        ErrorKind kind;
    } cases[] = {{65536, 65536, ErrorKind::OutOfMemory},
                 {limit + 1, 4, ErrorKind::OutOfMemory},
                 {4, 0xFFFFFFFFu, ErrorKind::OutOfMemory},
                 {0, 4, ErrorKind::Unimplemented}};
    for (const auto& c : cases) {
        auto t = cx_->create_texture(c.width, c.height, F::Bgra, 0);
        ASSERT_FALSE(t.has_value()) << c.width << "x" << c.height;
        EXPECT_EQ(t.error().kind, c.kind) << c.width << "x" << c.height;
    }
    // A cube has one side length, which is held to the same limit.
    auto cube = cx_->create_cube_texture(limit + 1, F::Bgra, 0);
    ASSERT_FALSE(cube.has_value());
    EXPECT_EQ(cube.error().kind, ErrorKind::OutOfMemory);
    // The largest the device has is made.
    EXPECT_TRUE(cx_->create_texture(limit, 1, F::Bgra, 0).has_value());
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// Programs mutated field by field from the tests' programs, each drawn: the
// context refuses what it cannot draw, and the GPU sees nothing invalid.
TEST_F(Stage3DContext, MutatedProgramsDrawOrAreRefusedWithTheValidationLayerSilent) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto vb = cx_->create_vertex_buffer(4, 4);
    const float corners[] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0};
    run(c3d::UploadToVertexBuffer{vb, 0, 4, bytes_of(corners, sizeof corners)});
    // All eight attributes are bound, in two formats by turns, so a mutated register number from 0
    // to 7 still finds data and the draw gets further than the binding checks.
    for (std::uint32_t slot = 0; slot < 8; ++slot)
        run(c3d::SetVertexBufferAt{slot, vb, 0,
                                   slot % 2 ? pennon_render::Context3DVertexBufferFormat::Float4
                                            : pennon_render::Context3DVertexBufferFormat::Float2});
    auto ib = quad_indices();
    auto texture = cx_->create_texture(4, 4, pennon_render::Context3DTextureFormat::Bgra, 0);
    ASSERT_TRUE(texture.has_value());
    // Square textures in all eight slots, for the same reason: a changed sampler number does not
    // end at an empty slot.
    for (std::uint32_t slot = 0; slot < 8; ++slot) run(c3d::SetTextureAt{slot, *texture, false});
    using V = agal_ir::ShaderType;
    // Two programs of each kind, one plain and one of version 2 with matrices, an indirect
    // constant, partial write masks or branches, so that the mutations start from varied
    // instructions.
    std::vector<Program> vertices, fragments;
    vertices.push_back(Program(V::Vertex)
                           .op(O::Mov, dest(R::Output, 0), src(R::Attribute, 0))
                           .op(O::Mov, dest(R::Varying, 0), src(R::Attribute, 1)));
    vertices.push_back(Program(V::Vertex, 2)
                           .op(O::M44, dest(R::Output, 0), src(R::Attribute, 0), src(R::Constant, 0))
                           .op(O::Mov, dest(R::Temporary, 0), src_indirect(R::Attribute, 1, 0, 4))
                           .op(O::Dp3, dest(R::Varying, 1, 0x5), src(R::Temporary, 0), src(R::Constant, 4))
                           .op(O::Mov, dest(R::Varying, 0), src(R::Attribute, 3, swz(2, 1, 0, 3))));
    fragments.push_back(Program(V::Fragment)
                            .op(O::Tex, dest(R::Temporary, 0), src(R::Varying, 0), sampler(0, 0, 1))
                            .op(O::Mul, dest(R::Output, 0), src(R::Temporary, 0), src(R::Constant, 0)));
    fragments.push_back(Program(V::Fragment, 2)
                            .op(O::Ifg, 0, src(R::Varying, 0), src(R::Constant, 0))
                            .op(O::Sub, dest(R::Temporary, 0), src(R::Varying, 1), src(R::Constant, 2))
                            .op(O::Kil, 0, src(R::Temporary, 0, 0xFF))
                            .op(O::Els)
                            .op(O::M33, dest(R::Temporary, 1, 0x7), src(R::Varying, 0), src(R::Constant, 3))
                            .op(O::Eif)
                            .op(O::Add, dest(R::Output, 0), src(R::Temporary, 1), src(R::Varying, 0)));
    // The mutations: a byte of a token set anew, or a register number made small, large or huge.
    std::mt19937 random(119);
    // Takes the bytes by value, so the starting programs stay intact. The generator has a fixed
    // seed and its sequence is laid down by the standard, so a failing iteration comes back on the
    // next run.
    auto mutate = [&](std::vector<std::uint8_t> bytes) {
        // A program is a 7-byte header followed by tokens of 24 bytes. The header is left alone.
        const std::size_t tokens = (bytes.size() - 7) / 24;
        // One to three changes, which may hit the same token.
        for (unsigned n = 1 + random() % 3; n > 0; --n) {
            const std::size_t at = 7 + 24 * (random() % tokens);
            // Where the register numbers lie in a token: destination at byte 4, first source at 8,
            // second at 16.
            static const std::size_t NUMBERS[] = {4, 8, 16};
            static const std::uint16_t LARGE[] = {8, 9, 10, 40, 94, 1024, 65535};
            switch (random() % 3) {
                // Any of bytes 4 to 23. The first four, which hold the opcode, are not touched, so
                // the instructions stay what they were and only their operands change.
                case 0: bytes[at + 4 + random() % 20] = std::uint8_t(random()); break;
                case 1: bytes[at + NUMBERS[random() % 3]] = std::uint8_t(random() % 16); break;
                default: {
                    const std::uint16_t v = LARGE[random() % 7];
                    const std::size_t field = at + NUMBERS[random() % 3];
                    // Register numbers are 16 bits with the low byte first. Values such as 1024
                    // need both bytes.
                    bytes[field] = std::uint8_t(v), bytes[field + 1] = std::uint8_t(v >> 8);
                }
            }
        }
        return bytes;
    };
    int drawn = 0;
    for (int i = 0; i < 400; ++i) {
        // Goes through the four pairings of the starting programs every four iterations.
        auto vertex = vertices[i % 2].bytes, fragment = fragments[(i / 2) % 2].bytes;
        // By i % 3, both programs are mutated at 0, only the vertex program at 1 and only the
        // fragment program at 2. A fault in one stage is thus also tried against an intact other
        // stage.
        if (i % 3 != 2) vertex = mutate(vertex);
        if (i % 3 != 1) fragment = mutate(fragment);
        auto p = cx_->upload_shaders(vertex, fragment);
        // A refusal by the parser is an accepted outcome.
        if (!p) continue;
        run(c3d::SetShaders{*p});
        const auto before = cx_->pipeline_count();
        run(c3d::DrawTriangles{ib, 0, 2});
        // Counts a draw by the pipeline it made, since a refused draw leaves the count as it was.
        drawn += cx_->pipeline_count() > before;
        if (i % 50 == 49) cx_->present();
    }
    cx_->present();
    // Guards the test itself: if nearly everything were refused, the validation layer would be
    // silent without having seen anything.
    EXPECT_GT(drawn, 40);
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// A 64 x 64 texture's seven levels, each uploaded a colour of its own, on an
// 8 x 8 target: the quad's texture coordinates up to `span` set the level
// of detail (log2 of 64 * span / 8). The sampler's mip filter comes from the
// program's flag or from SetSamplerStateAt after it.
TEST_F(Stage3DContext, MipLevelsAreUploadedAndSampledByTheMipFilter) {
    const std::array<Pixel, 7> colours{Pixel{255, 0, 0, 255},    Pixel{0, 255, 0, 255},   Pixel{0, 0, 255, 255},
                                       Pixel{255, 255, 0, 255},  Pixel{255, 0, 255, 255}, Pixel{0, 255, 255, 255},
                                       Pixel{255, 255, 255, 255}};
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto texture = cx_->create_texture(64, 64, pennon_render::Context3DTextureFormat::Bgra, false, 0);
    ASSERT_TRUE(texture.has_value());
    for (std::uint32_t level = 0; level < colours.size(); ++level) {
        // 64, 32, 16 and so on down to 1 at level 6, which makes the seven levels.
        const std::uint32_t side = 64u >> level;
        std::vector<std::uint8_t> pixels;
        for (std::uint32_t i = 0; i < side * side; ++i)
            pixels.insert(pixels.end(), colours[level].begin(), colours[level].end());
        run(c3d::CopyBitmapToTexture{std::move(pixels), side, side, *texture, 0, level});
    }
    auto ib = quad_indices();
    // The colour a trilinear blend should give, `t` of the way from level `a` to level `b`.
    const auto mix = [&](std::size_t a, std::size_t b, double t) {
        Pixel p;
        for (std::size_t i = 0; i < 4; ++i)
            p[i] = std::uint8_t(std::lround(colours[a][i] * (1 - t) + colours[b][i] * t));
        return p;
    };
    using M = pennon_render::Context3DMipFilter;
    struct Case {
        const char* name;
        unsigned flag;              // the program's: 0 none, 1 nearest, 2 linear
        std::optional<M> override;  // SetSamplerStateAt after SetShaders
        float span;
        Pixel want;
        // Drivers estimate the level of detail a little apart: a blend of two
        // levels is asked within a sixteenth of the way between them.
        int tolerance = 3;
    };
    // Levels 2 and 3 are blue and yellow, so the blend at 0.585 is about (149, 149, 106). The
    // nearest filter rounds 2.585 up to 3. A span of 1 gives log2(8) = 3 and 0.5 gives log2(4) =
    // 2.
    const double lod = std::log2(64.0 * 0.75 / 8);  // 2.585: between levels 2 and 3
    const Case cases[] = {
        {"mipnone", 0, std::nullopt, 1.0f, colours[0]},
        {"mipnearest at 3", 1, std::nullopt, 1.0f, colours[3]},
        {"mipnearest at 2.585", 1, std::nullopt, 0.75f, colours[3]},
        {"miplinear at 3", 2, std::nullopt, 1.0f, colours[3]},
        {"miplinear at 2.585", 2, std::nullopt, 0.75f, mix(2, 3, lod - 2), 16},
        {"mipnone set over mipnearest", 1, M::MipNone, 1.0f, colours[0]},
        {"mipnearest set over mipnone", 0, M::MipNearest, 0.5f, colours[2]},
        {"miplinear set over mipnone", 0, M::MipLinear, 0.75f, mix(2, 3, lod - 2), 16},
    };
    for (const auto& c : cases) {
        auto vb = cx_->create_vertex_buffer(4, 4);
        const float s = c.span;
        // The quad of the fixture with its texture coordinates scaled by the span. They change
        // evenly over the target, so all pixels have the same level of detail and can share one
        // expected colour.
        const float v[] = {-1, -1, 0, s, 1, -1, s, s, -1, 1, 0, 0, 1, 1, s, 0};
        run(c3d::UploadToVertexBuffer{vb, 0, 4, bytes_of(v, sizeof v)});
        run(c3d::SetVertexBufferAt{0, vb, 0, pennon_render::Context3DVertexBufferFormat::Float2});
        run(c3d::SetVertexBufferAt{1, vb, 2, pennon_render::Context3DVertexBufferFormat::Float2});
        Program f(agal_ir::ShaderType::Fragment);
        f.op(O::Tex, dest(R::Temporary, 0), src(R::Varying, 0), sampler(0, 0, 0, c.flag))
            .op(O::Mov, dest(R::Output, 0), src(R::Temporary, 0));
        run(c3d::SetShaders{program(f)});
        // Has to follow SetShaders, which puts the program's own sampler settings back.
        if (c.override)
            run(c3d::SetSamplerStateAt{0, pennon_render::Context3DTextureFilter::Nearest,
                                       pennon_render::Context3DWrapMode::Clamp, *c.override});
        run(c3d::SetTextureAt{0, *texture, false});
        run(c3d::Clear{0, 0, 0, 1, 1, 0, 1});
        run(c3d::DrawTriangles{ib, 0, 2});
        cx_->present();
        const auto pixels = read(cx_->bitmap_handle());
        ASSERT_EQ(pixels.size(), std::size_t(SIDE * SIDE)) << c.name;
        for (const Pixel& p : pixels)
            for (std::size_t i = 0; i < 4; ++i) ASSERT_NEAR(p[i], c.want[i], c.tolerance) << c.name << " channel " << i;
    }
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// Levels past the chain, and sources larger than their level, are refused.
TEST_F(Stage3DContext, AnUploadMustFitItsMipLevel) {
    auto texture = cx_->create_texture(16, 8, pennon_render::Context3DTextureFormat::Bgra, false, 0);
    ASSERT_TRUE(texture.has_value());
    // The levels of a 16 x 8 texture are 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1: a side stops at 1
    // while the other still halves. Level 4 is the last, so 2 x 1 is too large there and level 5
    // does not exist.
    const struct {
        std::uint32_t w, h, level;
        bool made;
    } cases[] = {{16, 8, 0, true}, {8, 4, 1, true},   {1, 1, 4, true},
                 {2, 1, 4, false}, {16, 8, 1, false}, {1, 1, 5, false}};
    for (const auto& c : cases) {
        // The two kinds are added up because a source that is too large and a level past the chain
        // may be counted apart, and this test asks only whether the upload was refused.
        const auto before = cx_->refusals(Refusal::ShortTextureSource) + cx_->refusals(Refusal::SlotNumber);
        // The source has exactly the bytes its size calls for, so a refusal is due to the size or
        // the level and not to missing data.
        run(c3d::CopyBitmapToTexture{std::vector<std::uint8_t>(std::size_t{c.w} * c.h * 4, 0x80), c.w, c.h, *texture, 0,
                                     c.level});
        const auto after = cx_->refusals(Refusal::ShortTextureSource) + cx_->refusals(Refusal::SlotNumber);
        EXPECT_EQ(after == before, c.made) << c.w << "x" << c.h << " at " << c.level;
    }
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// A fragment m33 and m34 read three varying rows and an m44 four; rows the
// vertex program never writes are zeros, with the validation layer silent.
TEST_F(Stage3DContext, MatrixRowsFromUnwrittenVaryingsAreZeros) {
    run(c3d::ConfigureBackBuffer{SIDE, SIDE, 0, false});
    auto vb = quad();
    auto ib = quad_indices();
    run(c3d::SetProgramConstantsFromVector{
        pennon_render::ProgramType::Fragment, 0, {1, 1, 1, 1, 0.25f, 0.5f, 0.75f, 1}});
    // The fixture's vertex program writes v0 alone, so the rows from v1 on, up to v4 for the m44,
    // are all unwritten.
    for (const auto opcode : {O::M33, O::M34, O::M44}) {
        Program f(agal_ir::ShaderType::Fragment);
        // ft0 = (0.25, 0.5, 0.75, 1); then ft0.xyz (or all) = rows of v1.. times fc0: zeros.
        f.op(O::Mov, dest(R::Temporary, 0), src(R::Constant, 1))
            .op(opcode, dest(R::Temporary, 0, opcode == O::M44 ? XYZW : 0x7), src(R::Constant, 0), src(R::Varying, 1))
            .op(O::Mov, dest(R::Output, 0), src(R::Temporary, 0));
        run(c3d::SetShaders{program(f)});
        run(c3d::Clear{1, 0, 0, 1, 1, 0, 1});
        run(c3d::DrawTriangles{ib, 0, 2});
        cx_->present();
        // m33 and m34 write x, y and z, so the alpha keeps the 1 that the first instruction put in
        // ft0. m44 writes all four and clears the alpha too. Filling ft0 first shows that the
        // zeros were really written.
        const Pixel want = opcode == O::M44 ? Pixel{0, 0, 0, 0} : Pixel{0, 0, 0, 255};
        for (const Pixel& p : read(cx_->bitmap_handle())) ASSERT_EQ(p, want) << int(opcode);
    }
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

}  // namespace

}  // namespace context_test
