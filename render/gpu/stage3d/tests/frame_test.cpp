// A Stage3D picture drawn in a frame: the context's front bitmap placed by
// RenderStage3D's transform, pixel for pixel, over what the frame drew before.
#include "render/agal_ir/parse.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/stage3d/context.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "swfbuild/agal_assembler.hpp"

#include <gtest/gtest.h>

namespace frame_test {

namespace {

using namespace agal_test;
using namespace pennon_gpu_stage3d;
namespace c3d = pennon_render::c3d;
using R = agal_ir::RegisterType;
using O = agal_ir::Opcode;
using Backend = pennon_render_gpu::GpuRenderBackend<pennon_render_gpu::PictureTarget>;

// A row of the frame is 32 * 4 = 128 bytes, while rows come back at a stride the backend picks, so
// the readback below must not assume they are packed.
constexpr std::uint32_t FRAME_W = 32, FRAME_H = 24, PICTURE = 8;

TEST(Stage3DFrame, TheFrontBitmapIsDrawnWhereTheTransformPutsIt) {
    auto d = pennon_render_gpu::testing::open_descriptors();
    ASSERT_TRUE(d);
    auto made =
        Backend::create(d, pennon_render_gpu::PictureTarget(FRAME_W, FRAME_H, pennon_webgpu::TextureFormat::Rgba8Unorm),
                        pennon_render_gpu::testing::fake_env({}));
    ASSERT_TRUE(made.has_value());
    auto& backend = **made;

    // The context draws a green square with a blue clear around its left half.
    GpuContext3D cx(d, pennon_render::Stage3DProfile::Baseline);
    cx.process_command(c3d::ConfigureBackBuffer{PICTURE, PICTURE, 0, false});
    // Four vertices of two floats each, matching the Float2 format bound to attribute 0 further
    // down.
    auto vb = cx.create_vertex_buffer(4, 2);
    // Clip-space corners with x from -1 to 0, the left half of the 8-pixel buffer: columns 0 to 3
    // become green and 4 to 7 keep the clear colour.
    const float corners[] = {-1, -1, 0, -1, -1, 1, 0, 1};
    cx.process_command(c3d::UploadToVertexBuffer{vb,
                                                 0,
                                                 2,
                                                 {reinterpret_cast<const std::uint8_t*>(corners),
                                                  reinterpret_cast<const std::uint8_t*>(corners) + sizeof corners}});
    auto ib = cx.create_index_buffer(6);
    // Two triangles that share the edge between vertices 1 and 2, so together they fill the
    // rectangle without a gap.
    const std::uint16_t idx[] = {0, 1, 2, 2, 1, 3};
    cx.process_command(c3d::UploadToIndexBuffer{
        ib, 0, {reinterpret_cast<const std::uint8_t*>(idx), reinterpret_cast<const std::uint8_t*>(idx) + sizeof idx}});
    Program vertex(agal_ir::ShaderType::Vertex), fragment(agal_ir::ShaderType::Fragment);
    // The vertex program passes the position through unchanged and the fragment program writes
    // constant 0, so the colour drawn is exactly the constant set below.
    vertex.op(O::Mov, dest(R::Output, 0), src(R::Attribute, 0));
    fragment.op(O::Mov, dest(R::Output, 0), src(R::Constant, 0));
    auto program = cx.upload_shaders(vertex.bytes, fragment.bytes);
    ASSERT_TRUE(program.has_value());
    cx.process_command(c3d::SetShaders{*program});
    cx.process_command(c3d::SetVertexBufferAt{0, vb, 0, pennon_render::Context3DVertexBufferFormat::Float2});
    cx.process_command(c3d::SetProgramConstantsFromVector{pennon_render::ProgramType::Fragment, 0, {0, 1, 0, 1}});
    cx.process_command(c3d::Clear{0, 0, 1, 1, 1, 0, 1});
    cx.process_command(c3d::DrawTriangles{ib, 0, 2});
    // The draw has to be presented before the frame is recorded, because the frame takes the
    // context's front bitmap.
    cx.present();

    // The frame: a red backdrop, then the picture moved to (10, 6) pixels.
    pennon_render::CommandList list;
    pennon_render::Matrix whole;
    // draw_rect fills the unit square as its matrix places it, so scaling by 32 and 24 covers the
    // whole frame.
    whole.a = float(FRAME_W);
    whole.d = float(FRAME_H);
    list.draw_rect({255, 0, 0, 255}, whole);
    pennon_render::Transform placed;
    // Translations are in twips, 20 to a pixel: 200 and 120 stand for 10 and 6 pixels.
    placed.matrix.tx.value = 10 * 20;
    placed.matrix.ty.value = 6 * 20;
    list.render_stage3d(cx.bitmap_handle(), placed);
    auto target = backend.create_empty_texture(FRAME_W, FRAME_H);
    ASSERT_TRUE(target.has_value());
    auto sync =
        backend.render_offscreen(*target, std::move(list), pennon_render::StageQuality::High, {0, 0, FRAME_W, FRAME_H});
    ASSERT_TRUE(sync);
    std::vector<std::uint8_t> pixels;
    auto done =
        backend.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
            // Takes 128 bytes from the start of each row and skips whatever padding the stride
            // adds, leaving 32 * 24 * 4 = 3072 tightly packed bytes.
            for (std::uint32_t y = 0; y < FRAME_H; ++y)
                pixels.insert(pixels.end(), rows.begin() + std::size_t(y) * row,
                              rows.begin() + std::size_t(y) * row + FRAME_W * 4);
        });
    ASSERT_TRUE(done.has_value());
    ASSERT_EQ(pixels.size(), std::size_t(FRAME_W) * FRAME_H * 4);
    for (std::uint32_t y = 0; y < FRAME_H; ++y)
        for (std::uint32_t x = 0; x < FRAME_W; ++x) {
            std::array<std::uint8_t, 4> want{255, 0, 0, 255};
            // The picture spans x 10 to 17 and y 6 to 13. Columns 10 to 13 are expected green, 14
            // to 17 blue, and everything around them the red backdrop.
            if (x >= 10 && x < 10 + PICTURE && y >= 6 && y < 6 + PICTURE)
                want = x < 10 + PICTURE / 2 ? std::array<std::uint8_t, 4>{0, 255, 0, 255}
                                            : std::array<std::uint8_t, 4>{0, 0, 255, 255};
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(pixels[(std::size_t(y) * FRAME_W + x) * 4 + c], want[c]) << x << "," << y << " channel " << c;
        }
    // Matching pixels are not enough: the graphics API must not have reported a misuse on the way.
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace

}  // namespace frame_test
