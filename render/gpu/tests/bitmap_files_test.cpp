// Pictures no one here drew, through the GPU renderer: the JPEG frames of a movie
// ffmpeg wrote, uploaded, read back and drawn through the movie's own shape; and
// an ImageMagick picture larger than the texture side, drawn at its reduction.
#include "base/tests/capture.hpp"
#include "render/bitmap_decode.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/shape_distill.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/bitmap.hpp"
#include "swf/types/shape.hpp"

#include <fstream>
#include <iterator>

namespace pennon_render_gpu::bitmap_files_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;

// Loads fixture files made by other tools, turns them into bitmaps and checks the GPU renderer's
// bytes against known pixels. Both tests take the same road: a backend is created at the size of
// the picture, a bitmap is registered with it, a command list is drawn into an offscreen texture,
// and the sync handle is resolved into tightly packed RGBA rows. The JPEG test also reads the
// uploaded texture back without drawing it and repeats the draw on the CPU renderer. Helpers
// report failure softly and return something empty, so the tests check sizes and pointers before
// they use a result.
std::vector<std::uint8_t> fixture(const char* name) {
    std::ifstream f(std::string(GPU_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(f) << name;
    return {std::istreambuf_iterator<char>(f), {}};
}

// Gives null both when no device was opened and when creation fails, so a caller needs a single
// ASSERT before using the backend.
std::unique_ptr<Backend> make_backend(std::shared_ptr<Descriptors> d, std::uint32_t w, std::uint32_t h) {
    if (!d) return nullptr;
    auto made =
        Backend::create(d, PictureTarget(w, h, pennon_webgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    return made ? std::move(*made) : nullptr;
}

// Reads back w x h pixels of what `sync` finished, tightly packed.
std::vector<std::uint8_t> read(RenderBackend& b, std::unique_ptr<SyncHandle> sync, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(sync);
    // EXPECT_TRUE does not leave the function, so a null handle has to return here before it is
    // moved into the resolve call.
    if (!sync) return out;
    auto done = b.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
        for (std::uint32_t y = 0; y < h; ++y)
            out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + w * 4);
    });
    EXPECT_TRUE(done.has_value());
    return out;
}

std::vector<std::uint8_t> draw(RenderBackend& b, CommandList commands, std::uint32_t w, std::uint32_t h) {
    auto target = b.create_empty_texture(w, h);
    EXPECT_TRUE(target.has_value());
    if (!target) return {};
    return read(b, b.render_offscreen(*target, std::move(commands), StageQuality::High, {0, 0, w, h}), w, h);
}

int largest_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    // Sizes that differ start at 256, one more than two bytes can differ by, so no tolerance lets
    // a short or empty picture pass.
    int worst = a.size() == b.size() ? 0 : 256;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    return worst;
}

struct JpegMovie {
    swf::SwfBuf buf;
    // Stays empty until a DefineShape tag parses; the first one that does is kept.
    std::optional<swf::types::Shape> shape;
    std::vector<Bitmap> frames;  // decoded
};

// Returns whatever was gathered before a failure, so the caller checks the shape and the number of
// frames itself.
JpegMovie open_jpeg_movie() {
    JpegMovie m;
    pennon::testing::ScopedCapture quiet;  // the walker notes tags it doesn't know
    auto buf = swf::read::decompress_swf(fixture("jpeg.swf"));
    EXPECT_TRUE(buf);
    if (!buf) return m;
    m.buf = std::move(*buf);
    swf::read::Reader r(m.buf.data, m.buf.header.header.version);
    auto walked = swf::tag_utils::decode_tags(r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) {
        using swf::tag_utils::ControlFlow;
        if (code == swf::TagCode::DefineShape && !m.shape) {
            if (auto s = body.read_define_shape(1)) m.shape = std::move(*s);
        } else if (code == swf::TagCode::DefineBitsJpeg2) {
            auto bits = body.read_define_bits_jpeg_2();
            EXPECT_TRUE(bits);
            if (!bits) return swf::tag_utils::HandlerResult(ControlFlow::Exit);
            auto decoded = pennon_render::utils::decode_define_bits_jpeg_sized(bits->jpeg_data, std::nullopt);
            EXPECT_TRUE(decoded);
            // A picture that fails to decode is reported and skipped while the walk goes on; the
            // frame count then comes out short.
            if (decoded) {
                // Readback gives RGBA, so the frames are converted here to be comparable byte for
                // byte.
                decoded->to_rgba();
                m.frames.push_back(std::move(*decoded));
            }
        }
        return swf::tag_utils::HandlerResult(code == swf::TagCode::End ? ControlFlow::Exit : ControlFlow::Continue);
    });
    EXPECT_TRUE(walked && *walked);
    return m;
}

// Hands out one frame for every bitmap id the shape asks for.
class Frame final : public BitmapSource {
public:
    Frame(BitmapHandle handle, std::uint32_t w, std::uint32_t h) : handle_(std::move(handle)), w_(w), h_(h) {}
    std::optional<BitmapExtent> bitmap_size(std::uint16_t) override { return BitmapExtent{w_, h_}; }
    // The backend argument is ignored, so a Frame may only be used with the backend that
    // registered its handle.
    std::optional<BitmapHandle> bitmap_handle(std::uint16_t, BitmapBackend&) override { return handle_; }

private:
    BitmapHandle handle_;
    std::uint32_t w_, h_;
};

TEST(BitmapFiles, JpegFramesOfAnFfmpegMovieUploadReadBackAndDrawExactly) {
    const JpegMovie movie = open_jpeg_movie();
    ASSERT_TRUE(movie.shape);
    ASSERT_EQ(movie.frames.size(), 3u);
    const std::uint32_t w = movie.frames[0].width, h = movie.frames[0].height;
    // The first frame's size serves for the targets, shape sources and readbacks of all the frames
    // below.
    ASSERT_EQ(std::pair(w, h), std::pair(80u, 60u));
    auto gpu = make_backend(testing::open_descriptors(), w, h);
    ASSERT_TRUE(gpu);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(w, h);
    const DistilledShape shape = DistilledShape::from(*movie.shape);
    // The movie places its shape scaled by 20: one bitmap pixel a pixel.
    Transform placed;
    // Twenty twips make a pixel: a shape 80 twips wide covers 4 pixels unscaled and 80 under this
    // matrix.
    placed.matrix.a = placed.matrix.d = 20;

    for (std::size_t i = 0; i < movie.frames.size(); ++i) {
        const Bitmap& frame = movie.frames[i];
        ASSERT_EQ(frame.format, BitmapFormat::Rgba);
        auto on_gpu = gpu->register_bitmap(frame);
        auto on_cpu = cpu->register_bitmap(frame);
        ASSERT_TRUE(on_gpu && on_cpu);
        // No draw lies between upload and readback here, so a mismatch points at those two and not
        // at shape rendering.
        EXPECT_EQ(read(*gpu, gpu->make_queue_sync_handle(TextureTarget{}, std::nullopt, *on_gpu, {0, 0, w, h}), w, h),
                  frame.data)
            << "frame " << i;

        Frame gpu_source(*on_gpu, w, h), cpu_source(*on_cpu, w, h);
        CommandList gl, cl;
        // The shape is registered again for each frame because its bitmap fill is looked up
        // through the source passed in.
        gl.render_shape(gpu->register_shape(shape, gpu_source), placed);
        cl.render_shape(cpu->register_shape(shape, cpu_source), placed);
        const auto g = draw(*gpu, std::move(gl), w, h);
        // With one texel to a pixel there is nothing to filter or round, so not even one level of
        // difference is allowed.
        EXPECT_EQ(largest_difference(g, frame.data), 0) << "frame " << i << " drawn by the GPU";
        EXPECT_EQ(largest_difference(g, draw(*cpu, std::move(cl), w, h)), 0) << "frame " << i;
    }
    // The frames differ (ffmpeg's test picture moves), so each upload was its own.
    EXPECT_NE(movie.frames[0].data, movie.frames[1].data);
}

// Past the device's side a bitmap is reduced by Catmull-Rom; drawn unsmoothed at the
// reduced size it shows ImageMagick's Catrom resize of the same picture.
TEST(BitmapFiles, ABitmapPastTheTextureSideDrawsAsImageMagicksCatromResize) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    // Lowered before the backend is made from these descriptors. The 200 x 120 picture must then
    // shrink to 64 wide, and 120 * 64 / 200 = 38.4 gives the 38 rows of H.
    d->limits.max_texture_dimension_2d = 64;
    constexpr std::uint32_t W = 64, H = 38;
    auto gpu = make_backend(d, W, H);
    ASSERT_TRUE(gpu);
    auto big = fixture("big.rgba");
    ASSERT_EQ(big.size(), 200u * 120 * 4);
    auto handle = gpu->register_bitmap(Bitmap::make(200, 120, BitmapFormat::Rgba, std::move(big)));
    ASSERT_TRUE(handle);
    const auto want = fixture("big_catrom.rgba");
    ASSERT_EQ(want.size(), std::size_t{W} * H * 4);
    // At the reduced size texels fall on pixels one to one, so smoothing must not change the
    // result.
    for (bool smoothing : {false, true}) {
        CommandList l;
        Transform t;
        // Matrix and region speak of the original 200 x 120 size, not the reduced one: 200 * 0.32
        // = 64 pixels across.
        t.matrix.a = float(W) / 200;
        t.matrix.d = float(H) / 120;
        l.render_bitmap(*handle, t, smoothing, PixelSnapping::Never, PixelRegion::for_whole_size(200, 120));
        // Two separate resamplers need not round alike, hence up to 2 levels in a channel.
        EXPECT_LE(largest_difference(draw(*gpu, std::move(l), W, H), want), 2) << "smoothing " << smoothing;
    }
}

}  // namespace
}  // namespace pennon_render_gpu::bitmap_files_test
