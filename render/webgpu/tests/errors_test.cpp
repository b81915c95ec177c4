// Calls WebGPU refuses never reach the driver: each raises a validation error
// in the current scope; running out of memory raises an out-of-memory error.
#include "render/webgpu/tests/gpu_fixture.hpp"

#include <functional>
#include <vector>

namespace pennon_webgpu::errors_test {
namespace {

using testing::Gpu;
using testing::open_gpu;

// Each case in the table runs in a validation scope of its own and is also held to a count of
// issued commands, so an error raised after work has already gone out still fails.
TEST(Errors, RefusedCallsRaiseValidationErrorsAndIssueNothing) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    const Device& device = gpu.device;
    auto texture =
        device.create_texture({"t", {64, 64, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureCopyDst | TextureCopySrc});
    // Lacks the copy destination usage; its case is otherwise a well-formed write.
    auto sampled_only = device.create_texture({"s", {8, 8, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureBinding});
    auto drawn = device.create_texture({"d", {32, 16, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment});
    // The cases are measured against the 32 by 16 attachment: 8 + 25 = 33 runs past the right
    // edge, 15 + 2 = 17 past the bottom, and a width of 0 is empty. The helper goes on through
    // finish and submit, so an error held back during recording is still raised inside the case's
    // scope.
    auto viewport = [&](std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
        auto encoder = device.create_command_encoder();
        ColorAttachment color;
        color.view = drawn;
        color.load = LoadOp::Clear;
        color.store = true;
        RenderPass pass = encoder.begin_render_pass({"viewport", {color}, std::nullopt});
        pass.set_viewport(x, y, w, h);
        pass.end();
        gpu.queue.submit({encoder.finish()});
    };
    auto buffer = device.create_buffer({"b", 1024, BufferCopyDst | BufferCopySrc, false});
    // Exactly 64 rows of 256 bytes, 16384 in all, so a full copy of the texture fits only at
    // offset 0.
    auto readback = device.create_buffer({"r", 256 * 64, BufferMapRead | BufferCopyDst, false});
    // Enough for the whole 64 by 64 texture, so the data runs short only in the case that cuts the
    // span down.
    std::vector<std::uint8_t> bytes(64 * 64 * 4);
    // Anything the setup left pending goes out here, before the loop starts to compare command
    // counts.
    gpu.queue.submit({});
    testing::settle(gpu);

    // The name is printed when a case fails; without it a failure in the loop wouldn't say which
    // call went wrong.
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // The numbers sit just outside what is allowed, with the rest of the call kept valid. In the
    // buffer writes, 1020 + 8 = 1028 passes the end at 1024, and offset 2 is not a multiple of 4.
    const Case cases[] = {
        {"texture write past the right edge",
         [&] {
             // 60 + 8 = 68 passes the width of 64.
             gpu.queue.write_texture({texture, 0, {60, 0, 0}}, bytes, {0, 256, 8}, {8, 8, 1});
         }},
        {"texture write past the bottom",
         [&] {
             // 63 + 2 = 65 passes the height of 64.
             gpu.queue.write_texture({texture, 0, {0, 63, 0}}, bytes, {0, 256, 2}, {8, 2, 1});
         }},
        {"texture write with too little data",
         [&] {
             // 100 bytes are given where 64 rows of 256 need 16384.
             gpu.queue.write_texture({texture, 0, {}}, std::span(bytes).first(100), {0, 256, 64}, {64, 64, 1});
         }},
        {"texture write to a texture not made as a copy destination",
         [&] {
             // Eight texels take 32 bytes, so the layout is tight and correct. Queue writes don't
             // need rows of 256 bytes, which leaves the usage as the only reason to refuse.
             gpu.queue.write_texture({sampled_only, 0, {}}, bytes, {0, 32, 8}, {8, 8, 1});
         }},
        {"buffer write past the end", [&] { gpu.queue.write_buffer(buffer, 1020, std::span(bytes).first(8)); }},
        {"buffer write misaligned", [&] { gpu.queue.write_buffer(buffer, 2, std::span(bytes).first(4)); }},
        {"texture larger than the device allows",
         [&] {
             device.create_texture({"big",
                                    {device.limits().max_texture_dimension_2d + 1, 1, 1},
                                    1,
                                    1,
                                    TextureFormat::Rgba8Unorm,
                                    TextureCopyDst});
         }},
        {"buffer over maxBufferSize",
         [&] {
             // Adding 4 and not 1 keeps a multiple of four as one, so the size is refused for the
             // limit and not for its alignment.
             device.create_buffer({"huge", device.limits().max_buffer_size + 4, BufferCopyDst, false});
         }},
        {"copy with rows not a multiple of 256 bytes",
         [&] {
             auto encoder = device.create_command_encoder();
             // A row of 8 texels needs only 32 bytes and fits in 100, so only the alignment of the
             // row is wrong.
             encoder.copy_texture_to_buffer({texture, 0, {}}, {readback, {0, 100, 64}}, {8, 8, 1});
             gpu.queue.submit({encoder.finish()});
         }},
        {"copy past the end of the buffer",
         [&] {
             auto encoder = device.create_command_encoder();
             // 256 + 64 * 256 = 16640 passes the buffer's 16384 bytes by just the starting offset.
             encoder.copy_texture_to_buffer({texture, 0, {}}, {readback, {256, 256, 64}}, {64, 64, 1});
             gpu.queue.submit({encoder.finish()});
         }},
        {"viewport past the attachment's right edge", [&] { viewport(8, 0, 25, 16); }},
        {"viewport past the bottom", [&] { viewport(0, 15, 32, 2); }},
        {"empty viewport", [&] { viewport(0, 0, 0, 16); }},
        {"map for writing of a buffer made for reading",
         [&] { buffer_map_async(readback, MapMode::Write, 0, 256, nullptr); }},
    };
    for (const auto& c : cases) {
        // Taken again for each case, so that the one signal a refused submission may issue doesn't
        // add up over the table.
        std::uint64_t issued = device.issued_commands();
        device.push_error_scope(ErrorFilter::Validation);
        c.call();
        auto popped = device.pop_error_scope();
        // Two levels are checked in order: a scope was popped, and it holds an error. Both must
        // hold before the kind can be read below.
        ASSERT_TRUE(popped.has_value()) << c.name;
        ASSERT_TRUE(popped->has_value()) << c.name;
        EXPECT_EQ((*popped)->kind, ErrorKind::Validation) << c.name;
        // A refused command buffer still lets the submission signal its index, nothing more.
        EXPECT_LE(device.issued_commands() - issued, 1u) << c.name;
    }
    testing::settle(gpu);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

// The out-of-memory scope is the inner one, so the validation error has to pass through it to
// reach the outer scope.
TEST(Errors, ScopesCatchOnlyTheirKindAndNest) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    const Device& device = gpu.device;
    std::vector<std::string> uncaptured;
    device.on_uncaptured_error([&](const GpuError& e) { uncaptured.push_back(e.message); });
    device.push_error_scope(ErrorFilter::Validation);
    device.push_error_scope(ErrorFilter::OutOfMemory);
    device.create_buffer({"bad", 16, 0, false});  // no usage
    // Scopes pop in the reverse order of pushing, so the first result belongs to the out-of-memory
    // filter.
    auto inner = device.pop_error_scope();
    auto outer = device.pop_error_scope();
    ASSERT_TRUE(inner && outer);
    EXPECT_FALSE(inner->has_value());
    ASSERT_TRUE(outer->has_value());
    EXPECT_EQ((*outer)->kind, ErrorKind::Validation);
    EXPECT_TRUE(uncaptured.empty());
    // The same bad call with no scope open: this time the error goes to the handler, and exactly
    // once. The empty list before it shows that a captured error isn't also reported there.
    device.create_buffer({"bad", 16, 0, false});
    EXPECT_EQ(uncaptured.size(), 1u);
    EXPECT_FALSE(device.pop_error_scope().has_value());  // nothing left to pop
}

TEST(Errors, FailedAllocationsAreOutOfMemoryAndTheObjectIsUnusable) {
    Gpu gpu = open_gpu();
    ASSERT_TRUE(gpu.device);
    const Device& device = gpu.device;
    // Only one allocation is made to fail, which lets the identical request further down succeed.
    device.fail_next_allocations(1);
    // The validation scope goes underneath because it must still be open for the write to the
    // failed buffer, after the out-of-memory scope is popped.
    device.push_error_scope(ErrorFilter::Validation);
    device.push_error_scope(ErrorFilter::OutOfMemory);
    // Larger than a block: memory of its own, so an allocation is certainly asked for.
    auto buffer = device.create_buffer({"big", 32u << 20, BufferVertex | BufferCopyDst, false});
    auto oom = device.pop_error_scope();
    ASSERT_TRUE(oom && oom->has_value());
    EXPECT_EQ((*oom)->kind, ErrorKind::OutOfMemory);
    // Using the failed buffer is a validation error of its own.
    std::uint8_t four[4] = {};
    // Offset, length and usage are all valid for the descriptor, so the failed creation is the
    // only ground for refusing this.
    gpu.queue.write_buffer(buffer, 0, four);
    auto validation = device.pop_error_scope();
    ASSERT_TRUE(validation && validation->has_value());
    // The failed request must leave no memory held by the allocator.
    EXPECT_EQ(device.allocator_report().reserved, 0u);
    // The next allocation goes through.
    device.push_error_scope(ErrorFilter::OutOfMemory);
    // The same descriptor as the failed one, so a difference in outcome can't come from the
    // request.
    auto again = device.create_buffer({"big", 32u << 20, BufferVertex | BufferCopyDst, false});
    auto none = device.pop_error_scope();
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    // At least 32 MiB, or 33554432 bytes; the allocator may reserve more than was asked for.
    EXPECT_GE(device.allocator_report().reserved, 32u << 20);
    testing::settle(gpu);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

// The variable belongs to the whole process, so it is pointed at a working driver again before the
// test ends. The check in between is an EXPECT, which lets the test go on to that line even when
// it fails.
TEST(Errors, NoAdapterWithoutADriver) {
    ::setenv("VK_ICD_FILENAMES", "/nonexistent", 1);
    InstanceDescriptor desc;
    desc.backends = api_bit(Api::Vulkan);
    auto instance = Instance::create(desc);
    // With no driver to load, the instance can still be made and asked; the lack shows as an empty
    // adapter.
    EXPECT_FALSE(instance.request_adapter({}));
    ::setenv("VK_ICD_FILENAMES", testing::kLavapipe, 1);
    desc.backends = api_bit(Api::Metal);  // no Vulkan asked for: none either
    EXPECT_FALSE(Instance::create(desc).request_adapter({}));
}

}  // namespace
}  // namespace pennon_webgpu::errors_test
