// ShaderJob.start: the Shader's arguments (shader_args), one run on the
// renderer, its result stored in the target (a BitmapData, a ByteArray or a
// Vector of Numbers).
#include <cstring>

#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/display/shader_args.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/script_object.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {
namespace {

namespace pb = pennon_pixel_bender;
namespace pr = pennon_render;
using avm2::Object;

constexpr const char* kShaderJobTarget = "pennon_core::shader_job";
// Slots: ShaderJob's after EventDispatcher's two.
constexpr std::uint32_t kSjShaderSlot = 2, kSjTargetSlot = 3, kSjWidthSlot = 4, kSjHeightSlot = 5;

// The job's shader and target are read from its slots when start is called, so a shader or target
// set later has no effect on this run. Setup goes shader, arguments, target, output description,
// then the channel check, and the renderer runs after all of these have passed. A missing shader
// or target object raises an invalid-parameter error, while a renderer that gives no result ends
// the call quietly with undefined.
Result<Value> shader_job_start(Context& cx, Value self, Args args) {
    // Asking for an asynchronous run is just reported as a stub. The shader still runs inside this
    // call, and its result is stored before start returns.
    if (!ParametersExt(args).get_bool(0))
        update_context(cx).stubs.encounter(
            pennon_core::Stub::avm2_method("flash.display.ShaderJob", "start", "with waitForCompletion=false"));
    if (!self.is_object()) return Value::undefined();
    const Object job = self.as_object();
    const Value shader = sj_slot_at(job, kSjShaderSlot);
    if (!shader.is_object()) return avm2::fail(sj_invalid_parameter());
    auto shader_args = PENNON_TRY(get_shader_args(cx, shader.as_object()));
    // These three are references into shader_args, which therefore has to stay alive until the run
    // is over.
    const auto& handle = shader_args.shader;
    const auto& arguments = shader_args.arguments;
    const auto& output_channels = shader_args.output_channels;

    const Value target = sj_slot_at(job, kSjTargetSlot);
    if (!target.is_object()) return avm2::fail(sj_invalid_parameter());
    auto& renderer = update_context(cx).renderer;
    const auto bitmap = bitmap_data_of(target);
    // The output starts as a plain size taken from the job's width and height slots. A BitmapData
    // target replaces it with its own texture below, so for a bitmap those two slots play no part.
    pr::PixelBenderOutput output =
        pr::PixelBenderOutputSize{sj_slot_u32(job, kSjWidthSlot), sj_slot_u32(job, kSjHeightSlot)};
    if (bitmap) {
        (*bitmap)->sync(renderer);
        (*bitmap)->update_dirty_texture(renderer);
        // The handle is fetched after the bitmap has been synced and its texture updated. Without
        // a texture the call returns undefined, and script gets no error.
        auto texture = (*bitmap)->texture_handle(renderer);
        if (!texture) return Value::undefined();
        output = *texture;
    }
    // Three or four channels suit every target, one or two suit the targets that are not bitmaps,
    // and a shader with no known output count is refused. A two-channel shader therefore passes
    // for a ByteArray but fails with error 2162 for a BitmapData.
    const bool channels_fit = output_channels && (*output_channels == 3 || *output_channels == 4 ||
                                                  (!bitmap && (*output_channels == 1 || *output_channels == 2)));
    if (!channels_fit) {
        PENNON_WARN(kShaderJobTarget, "Unsupported shader output channels {} for this target",
                    output_channels ? "Some(" + std::to_string(*output_channels) + ")" : std::string("None"));
        return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 2162, {}));
    }
    auto ran = renderer.run_pixelbender_shader(handle, arguments, output);
    if (!ran) return Value::undefined();
    // For a bitmap the pixels stay on the renderer's side: the returned sync handle goes to the
    // bitmap and its whole area is marked as changed there. Nothing is copied into CPU memory
    // here.
    if (bitmap) {
        if (auto* sync = std::get_if<std::unique_ptr<pr::SyncHandle>>(&*ran))
            (*bitmap)->set_gpu_dirty(std::move(*sync),
                                     pr::PixelRegion::for_whole_size((*bitmap)->width(), (*bitmap)->height()));
        return Value::undefined();
    }
    // Despite the name this is a vector of raw bytes, four for each float the shader wrote.
    const auto* floats = std::get_if<std::vector<std::uint8_t>>(&*ran);
    if (!floats) return Value::undefined();
    const Object out = target.as_object();
    if (out.kind == avm2::ObjectKind::ByteArrayObject) {
        auto storage = avm2::byte_array_data_mut(cx.mc(), out).storage.borrow_mut();
        // The array grows when the result is longer but is never cut down. A result of 48 bytes
        // written into a 64-byte array replaces bytes 0 to 47 and leaves the last 16 as they were.
        if (storage->length() < floats->size()) PENNON_TRY_VOID(storage->set_length(floats->size()));
        std::memcpy(storage->bytes_mut().data(), floats->data(), floats->size());
        return Value::undefined();
    }
    if (out.kind == avm2::ObjectKind::VectorObject) {
        // One Number comes from each four bytes, so 48 bytes give 12 items, and a remainder of
        // fewer than four bytes would be dropped by the division.
        std::vector<Value> items(floats->size() / 4);
        for (std::size_t i = 0; i < items.size(); ++i) {
            float f;
            // Copying the bytes out avoids reading a float through a byte pointer, which C++
            // aliasing rules do not allow.
            std::memcpy(&f, floats->data() + 4 * i, 4);
            items[i] = Value::number(f);
        }
        // The old contents are replaced as a whole, so the vector ends up with the result's length
        // whatever it held before.
        avm2::vector_data_mut(cx.mc(), out).vector.borrow_mut()->storage = std::move(items);
        return Value::undefined();
    }
    // The kind of a non-bitmap target is looked at after the run, so an object that is neither a
    // ByteArray nor a Vector gets this error once the shader has already been executed.
    return avm2::fail(sj_invalid_parameter());
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_display_ShaderJob::start = &shader_job_start;
}  // namespace pennon_core::avm2::natives
