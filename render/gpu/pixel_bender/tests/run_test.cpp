// Kernels compiled and run on Mesa's software driver: values reach the slots
// of the parameters their indices name and images the bindings of their
// texture inputs, in any argument order; byte jobs keep the output's channels;
// malformed runs are refused before any GPU work.
#include "render/gpu/pixel_bender/run.hpp"
#include "render/gpu/pixel_bender/job.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/pixel_bender/parse.hpp"
#include "swfbuild/pbj_assembler.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace run_test {

namespace {

using namespace pbj_asm;
using namespace pennon_gpu_pixel_bender;
namespace wgpu = pennon_webgpu;
namespace pb = pennon_pixel_bender;

// Copies rather than casts, since a byte vector isn't an array of floats.
std::vector<float> floats_of(const std::vector<std::uint8_t>& bytes) {
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

// Opens descriptors before each test; a failed open ends that test before its body runs.
class PixelBenderRun : public ::testing::Test {
protected:
    void SetUp() override {
        d_ = pennon_render_gpu::testing::open_descriptors();
        ASSERT_TRUE(d_);
    }

    // Returns null after recording the failure, because a fatal assertion can't be used in a
    // function that returns a value. Callers must assert on the result before using it.
    std::shared_ptr<PixelBenderGpuShader> compile(const Kernel& k) {
        auto parsed = pb::parse_shader(k.bytes);
        EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().text());
        if (!parsed) return nullptr;
        auto made = PixelBenderGpuShader::make(*d_, *parsed);
        EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message);
        return made ? *made : nullptr;
    }

    std::shared_ptr<pennon_render_gpu::Descriptors> d_;
};

// out = (a, m[2].z, b.w, float(i.y)): a float, a 3x3 matrix, a float4 and an int2.
Kernel slots_kernel() {
    // The matrix starts at register 4 and takes one register per column, so its third column is
    // register 6, the one the second instruction reads.
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst")
        .param(1, Float, freg(1), R, "a")
        .param(1, Float2, freg(2), RG, "_OutCoord")
        .param(1, Float3x3, freg(4), 3, "m")
        .param(1, Float4, freg(3), RGBA, "b")
        .param(1, Int2, ireg(1), RG, "i");
    // Each instruction fills one channel of dst from a different parameter, so a value in the
    // wrong slot shows up in its own channel.
    k.op(0x1d, freg(0), R, freg(1), swz(0), 1)
        .op(0x1d, freg(0), G, freg(6), swz(2), 1)
        .op(0x1d, freg(0), B, freg(3), swz(3), 1)
        .op(0x1f, freg(0), A, ireg(1), swz(1), 1);
    return k;
}

TEST_F(PixelBenderRun, ValuesReachTheirParametersInAnyArgumentOrder) {
    auto shader = compile(slots_kernel());
    ASSERT_TRUE(shader);
    // Five slots of 16 bytes: 1 + 3 + 1. The int2 isn't among them because it lives in the integer
    // buffer.
    EXPECT_EQ(shader->float_parameters_buffer_size, 80u);  // a, m (3 slots), b
    pb::TFloat3x3 m;
    for (int i = 0; i < 9; ++i) m.v[std::size_t(i)] = float(i + 1);  // third column: 7, 8, 9
    pb::TFloat4 b;
    b.v = {0.1f, 0.2f, 0.3f, 0.4f};
    pb::TFloat a;
    a.v = {0.75f};
    pb::TInt2 i;
    i.v = {-5, 12};
    // Value indices: a 0, m 1, b 2, i 3 (_OutCoord and the output are not counted).
    std::vector<PixelBenderShaderArgument> args = {ValueInput{3, i}, ValueInput{2, b}, ValueInput{1, m},
                                                   ValueInput{0, a}};
    auto bytes = run_to_bytes(*d_, shader, args, 2, 2);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    auto f = floats_of(*bytes);
    ASSERT_EQ(f.size(), 16u);
    // The kernel never reads the coordinate, so all four pixels must be equal. The 9 is the
    // matrix's last element and shows that its columns were spread to 16-byte slots.
    for (int p = 0; p < 4; ++p) {
        EXPECT_FLOAT_EQ(f[std::size_t(p) * 4 + 0], 0.75f);
        EXPECT_FLOAT_EQ(f[std::size_t(p) * 4 + 1], 9.0f);
        EXPECT_FLOAT_EQ(f[std::size_t(p) * 4 + 2], 0.4f);
        EXPECT_FLOAT_EQ(f[std::size_t(p) * 4 + 3], 12.0f);
    }
    // The same run reuses its pipeline; another target format makes a second.
    ASSERT_TRUE(run_to_bytes(*d_, shader, args, 3, 1).has_value());
    EXPECT_EQ(shader->pipeline_count(), 1u);
    shader->pipeline(1, wgpu::TextureFormat::Rgba8Unorm);
    EXPECT_EQ(shader->pipeline_count(), 2u);
    // Checked along with the pixels because a binding or usage mistake may raise a message and
    // still leave the right numbers.
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

// out = sample(tex3, oc) + sample(tex1, oc) * 10, nearest.
Kernel two_inputs_kernel() {
    // The texture indices, 3 then 1, run against the declaration order and leave a gap, so their
    // bindings are 9 and 7. Mixing up position and index would swap or lose an input.
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst")
        .param(1, Float2, freg(1), RG, "_OutCoord")
        .texture(3, 4, "first")
        .texture(1, 3, "second");
    k.sample(false, freg(2), RGBA, freg(1), swz(0, 1), 3)
        .sample(false, freg(3), RGBA, freg(1), swz(0, 1), 1)
        .load_float(freg(4), RGBA, 10.0f)
        .op(0x03, freg(3), RGBA, freg(4))
        .op(0x01, freg(2), RGBA, freg(3))
        .op(0x1d, freg(0), RGBA, freg(2));
    return k;
}

TEST_F(PixelBenderRun, ImagesReachTheirTextureInputsAndRgbGetsZeroAlpha) {
    auto shader = compile(two_inputs_kernel());
    ASSERT_TRUE(shader);
    FloatPixels first{2, 1, FloatPixelLayout::Rgba, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}};
    // Six floats for two pixels; the upload widens them to (1,2,3,0) and (4,5,6,0).
    FloatPixels second{2, 1, FloatPixelLayout::Rgb, {1, 2, 3, 4, 5, 6}};
    // Input 1 is the second texture input (texture index 1), given first.
    std::vector<PixelBenderShaderArgument> args = {ImageInput{1, 3, "second", second},
                                                   ImageInput{0, 4, "first", first}};
    auto bytes = run_to_bytes(*d_, shader, args, 2, 1);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    auto f = floats_of(*bytes);
    // First pixel: 0.1 + 1 * 10 = 10.1, and so on. Its alpha is 0.4 + 0 * 10 = 0.4; had the
    // widened alpha been 1, it would read 10.4.
    const float want[] = {10.1f, 20.2f, 30.3f, 0.4f, 40.5f, 50.6f, 60.7f, 0.8f};
    ASSERT_EQ(f.size(), 8u);
    // A tolerance, since tenths aren't exact in binary and the kernel multiplies and adds them.
    for (int c = 0; c < 8; ++c) EXPECT_NEAR(f[std::size_t(c)], want[c], 1e-4f) << c;
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

TEST_F(PixelBenderRun, ByteTargetsKeepTheOutputChannels) {
    // A float3 output: 3 floats a pixel; 10 pixels wide pads rows to 256 bytes.
    Kernel k;
    k.param(2, Float3, freg(0), RGB, "dst").param(1, Float2, freg(1), RG, "_OutCoord");
    // Red and green take the pixel's coordinate and blue a constant, so misplaced pixels and
    // misplaced channels can be told apart.
    k.op(0x1d, freg(0), RG, freg(1), IDENTITY, 2).load_float(freg(0), B, -1.0f);
    auto shader = compile(k);
    ASSERT_TRUE(shader);
    auto bytes = run_to_bytes(*d_, shader, {}, 10, 2);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    ASSERT_EQ(bytes->size(), 10u * 2 * 3 * 4);
    auto f = floats_of(*bytes);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x) {
            // Pixel (3, 1) starts at float (10 + 3) * 3 = 39 and must hold 3.5, 1.5, -1.
            // Coordinates are at pixel centres, and halves are exact in a float, so plain equality
            // works.
            const float* p = &f[(std::size_t(y) * 10 + x) * 3];
            EXPECT_EQ(p[0], x + 0.5f);
            EXPECT_EQ(p[1], y + 0.5f);
            EXPECT_EQ(p[2], -1.0f);
        }
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

TEST(PixelBenderJob, PackRowsAndAdmissionBytes) {
    // 16 pixels of four channels: rows of exactly 256 bytes are kept whole.
    std::vector<std::uint8_t> rows(256 * 2);
    // 7 shares no factor with 256, so no byte value repeats within a row and a byte taken from the
    // wrong column shows.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::uint8_t(i * 7);
    EXPECT_EQ(pack_rows(rows, 256, 16, 2, 4), rows);
    // 10 pixels of three channels from rows padded to 256: 120 bytes a row.
    auto packed = pack_rows(rows, 256, 10, 2, 3);
    ASSERT_EQ(packed.size(), 240u);
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 10; ++x)
            for (std::size_t b = 0; b < 12; ++b) ASSERT_EQ(packed[y * 120 + x * 12 + b], rows[y * 256 + x * 16 + b]);

    // 128 * 128 * 16 is 262,144 bytes, about 340,787 with the 30 %, which is below 1 MiB.
    EXPECT_EQ(job_admission_bytes({}, 128, 128), std::nullopt);
    // 256 * 256 * 16 = 1,048,576, and 1.3 times that is 1,363,148.8, rounded down.
    EXPECT_EQ(job_admission_bytes({}, 256, 256), std::optional<std::uint64_t>(1'363'148));
    // The input adds 1,048,576 to the target's 262,144, and 1,310,720 * 1.3 = 1,703,936. Counted
    // at its real 4 bytes a pixel, the input would leave the job under 1 MiB and give none.
    std::vector<PixelBenderShaderArgument> args = {
        ImageInput{0, 4, "in", FloatPixels{256, 256, FloatPixelLayout::R, std::vector<float>(256 * 256)}}};
    // Float inputs count 16 bytes a pixel whatever their layout.
    EXPECT_EQ(job_admission_bytes(args, 128, 128), std::optional<std::uint64_t>(1'703'936));
    // The byte count doesn't fit 64 bits. It must stick at the maximum instead of wrapping to a
    // small number, and the division by 100 for the percentage comes after that.
    EXPECT_EQ(job_admission_bytes({}, 0xFFFFFFFF, 0xFFFFFFFF),
              std::optional<std::uint64_t>(std::numeric_limits<std::uint64_t>::max() / 100));
}

TEST_F(PixelBenderRun, MalformedRunsAreRefusedBeforeAnyWork) {
    auto slots = compile(slots_kernel());
    auto inputs = compile(two_inputs_kernel());
    ASSERT_TRUE(slots && inputs);
    const std::uint32_t limit = d_->limits.max_texture_dimension_2d;
    // Two Rgba pixels, so 8 floats: a valid input that keeps an image case from failing for any
    // reason but its own.
    FloatPixels good{2, 1, FloatPixelLayout::Rgba, std::vector<float>(8)};
    pb::TFloat4x4 big;
    pb::TFloat one;
    // The whole message is compared, so each case also pins which check refuses it. The slots
    // kernel has values 0 to 3, which makes 4 the first index that names nothing. The case with
    // three images fills both texture inputs, so just the extra one can be at fault.
    struct Case {
        const char* name;
        std::shared_ptr<PixelBenderGpuShader> shader;
        std::vector<PixelBenderShaderArgument> args;
        std::uint32_t width, height;
        std::string message;
    } cases[] = {
        {"zero width",
         slots,
         {},
         0,
         4,
         "A shader job target of 0x4 pixels (the device's limit is " + std::to_string(limit) + ")"},
        {"past the limit",
         slots,
         {},
         limit + 1,
         1,
         "A shader job target of " + std::to_string(limit + 1) + "x1 pixels (the device's limit is " +
             std::to_string(limit) + ")"},
        {"value past its slots", slots, {ValueInput{0, big}}, 1, 1, "Value input 0 doesn't fit its parameter's slots"},
        {"int value for a float",
         slots,
         {ValueInput{0, pb::TInt{}}},
         1,
         1,
         "Value input 0 doesn't fit its parameter's slots"},
        {"index naming no parameter", slots, {ValueInput{4, one}}, 1, 1, "Value input 4 names no parameter"},
        {"image index naming no input",
         inputs,
         {ImageInput{0, 4, "a", good}, ImageInput{1, 4, "b", good}, ImageInput{2, 4, "c", good}},
         1,
         1,
         "Image input 2 names no texture input"},
        {"a texture input without image",
         inputs,
         {ImageInput{0, 4, "a", good}},
         1,
         1,
         "Texture input at binding 7 has no image"},
        {"floats short of the size",
         inputs,
         {ImageInput{0, 4, "a", FloatPixels{2, 2, FloatPixelLayout::Rgba, std::vector<float>(15)}},
          ImageInput{1, 4, "b", good}},
         1,
         1,
         "A float input of 2x2 pixels with 15 floats"},
        {"floats of height 0",
         inputs,
         {ImageInput{0, 4, "a", FloatPixels{2, 0, FloatPixelLayout::Rgba, {}}}, ImageInput{1, 4, "b", good}},
         1,
         1,
         "A float input of 2x0 pixels"},
        {"an image with no texture",
         inputs,
         {ImageInput{0, 4, "a", std::nullopt}, ImageInput{1, 4, "b", good}},
         1,
         1,
         "A Pixel Bender input isn't a texture of this GPU"},
        {"a bitmap of another renderer",
         inputs,
         {ImageInput{0, 4, "a", pennon_render::BitmapHandle(std::make_shared<pennon_render::BitmapHandleImpl>())},
          ImageInput{1, 4, "b", good}},
         1,
         1,
         "A Pixel Bender input isn't a texture of this GPU"},
    };
    for (auto& c : cases) {
        // The device's command count is taken before each case and must not move, which shows that
        // the refusal came before any texture, buffer or encoder was made.
        const auto before = d_->device.issued_commands();
        auto r = run_to_bytes(*d_, c.shader, c.args, c.width, c.height);
        // Fatal, because reading the error of a result that holds a value isn't allowed.
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error().message, c.message) << c.name;
        EXPECT_EQ(d_->device.issued_commands(), before) << c.name;
    }
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

TEST_F(PixelBenderRun, AnInputThatIsTheTargetIsReadFromACopy) {
    // out = sample(self) + sample(self again) + 0.25 at each pixel.
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst")
        .param(1, Float2, freg(1), RG, "_OutCoord")
        .texture(0, 4, "self")
        .texture(1, 4, "again");
    k.sample(false, freg(2), RGBA, freg(1), swz(0, 1), 0)
        .sample(false, freg(3), RGBA, freg(1), swz(0, 1), 1)
        .op(0x01, freg(2), RGBA, freg(3))
        .load_float(freg(4), RGBA, 0.25f)
        .op(0x01, freg(2), RGBA, freg(4))
        .op(0x1d, freg(0), RGBA, freg(2));
    auto shader = compile(k);
    ASSERT_TRUE(shader);
    const wgpu::Device& device = d_->device;
    // Copy source serves both the copy the run takes of its target and the readback below; texture
    // binding lets the target be named as an input; copy destination is for the starting pixels.
    auto target = device.create_texture(
        {"target",
         {4, 4, 1},
         1,
         1,
         wgpu::TextureFormat::Rgba32Float,
         wgpu::TextureRenderAttachment | wgpu::TextureBinding | wgpu::TextureCopySrc | wgpu::TextureCopyDst});
    // 4 x 4 pixels of 4 floats, uploaded in rows of 4 * 16 = 64 bytes.
    std::vector<float> start(4 * 4 * 4, 0.125f);
    d_->queue.write_texture({target, 0, {}}, {reinterpret_cast<const std::uint8_t*>(start.data()), start.size() * 4},
                            {0, 64, 4}, {4, 4, 1});
    auto encoder = device.create_command_encoder();
    RunTarget t;
    t.texture = target;
    t.attachment.view = target;
    t.attachment.load = wgpu::LoadOp::Clear;  // the pass clears; the copy was taken before it
    t.format = wgpu::TextureFormat::Rgba32Float;
    // Both inputs name the target itself, so both bindings get the run's one copy.
    std::vector<PixelBenderShaderArgument> args = {ImageInput{0, 4, "self", raw_texture_input(target)},
                                                   ImageInput{1, 4, "again", raw_texture_input(target)}};
    // Called directly, since run_to_bytes draws into a texture of its own that no argument could
    // name.
    ASSERT_TRUE(run_pixelbender_shader_impl(*d_, shader, false, args, encoder, t).has_value());
    // Each row holds 64 bytes of pixels, but a texture-to-buffer copy needs its row size to be a
    // multiple of 256.
    auto readback = device.create_buffer({"readback", 256 * 4, wgpu::BufferMapRead | wgpu::BufferCopyDst, false});
    encoder.copy_texture_to_buffer({target, 0, {}}, {readback, {0, 256, 4}}, {4, 4, 1});
    bool mapped = false;
    // Registered on the encoder before finish, as the mapping belongs to this submission. The
    // callback writes to a local, so the poll below has to complete before mapped is read.
    encoder.map_buffer_on_submit(readback, wgpu::MapMode::Read,
                                 [&](wgpu::MapResult r) { mapped = r == wgpu::MapResult::Success; });
    auto index = d_->queue.submit({encoder.finish()});
    // Waits for this submission, up to 60 seconds given in nanoseconds.
    ASSERT_EQ(device.poll(true, index, 60'000'000'000ull), wgpu::PollStatus::Complete);
    ASSERT_TRUE(mapped);
    auto bytes = wgpu::buffer_mapped_range(readback, 0, 256 * 4);
    for (int y = 0; y < 4; ++y)
        for (int c = 0; c < 16; ++c) {
            // 0.125 + 0.125 + 0.25 = 0.5 in all 16 floats of a row. Inputs read after the clear
            // would no longer hold 0.125.
            float v;
            std::memcpy(&v, bytes.data() + y * 256 + c * 4, 4);
            EXPECT_FLOAT_EQ(v, 0.5f) << y << "," << c;
        }
    // The mapped bytes may not be read past this point.
    wgpu::buffer_unmap(readback);
    EXPECT_EQ(d_->instance.validation_messages(), 0u);
}

TEST_F(PixelBenderRun, ALostDevicesShaderRunsThroughItsReplacement) {
    auto shader = compile(slots_kernel());
    ASSERT_TRUE(shader);
    pb::TFloat a;
    a.v = {0.5f};
    std::vector<PixelBenderShaderArgument> args = {ValueInput{0, a}};
    // Setting the flag stands for a real device loss: the run just asks the shader whether it is
    // lost.
    shader->lost->store(true);  // its device set is gone; a new one serves
    auto fresh = pennon_render_gpu::testing::open_descriptors();
    ASSERT_TRUE(fresh);
    auto bytes = run_to_bytes(*fresh, shader, args, 1, 1);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    // Red alone is checked because a is the one parameter given a value.
    EXPECT_FLOAT_EQ(floats_of(*bytes)[0], 0.5f);
    ASSERT_TRUE(shader->replacement);
    // Kept so that the second run can be shown to use the same object and not an equal one made
    // anew.
    auto replacement = shader->replacement;
    ASSERT_TRUE(run_to_bytes(*fresh, shader, args, 1, 1).has_value());
    EXPECT_EQ(shader->replacement, replacement);  // made once
    // Both runs drew to the same format, so the replacement built one pipeline and reused it.
    EXPECT_EQ(replacement->pipeline_count(), 1u);

    // The replacement was made from these descriptors and must now read as lost too. With no live
    // shader and no live device to make one on, the run has to be refused.
    fresh->lost->store(true);  // the new device is lost as well
    auto failed = run_to_bytes(*fresh, shader, args, 1, 1);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, "The Pixel Bender shader's device and the current one are lost");
}

TEST_F(PixelBenderRun, KernelsTheTranslatorRefusesAreCompileErrors) {
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst").op(0x13, freg(0), RGBA, freg(0));
    auto parsed = pb::parse_shader(k.bytes);
    // The bytecode itself parses; the refusal comes later, when the kernel is translated for the
    // GPU.
    ASSERT_TRUE(parsed.has_value());
    auto made = PixelBenderGpuShader::make(*d_, *parsed);
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().message, "Failed to compile shader: Unimplemented opcode Exp2");
    // A handle of another renderer is refused at run time.
    pb::PixelBenderShaderHandle foreign = std::make_shared<pb::ParsedShader>(*parsed);
    auto r = run_to_bytes(*d_, foreign, {}, 1, 1);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "The Pixel Bender shader isn't this renderer's");
}

}  // namespace

}  // namespace run_test
