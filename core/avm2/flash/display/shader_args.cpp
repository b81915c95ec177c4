// The Pixel Bender run's arguments from a script Shader: its ShaderData's
// parameters and inputs, numbered as ShaderData numbers them.
#include "core/avm2/flash/display/shader_args.hpp"

#include <cstring>

#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/display/pixel_bender_values.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/script_object.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

namespace pb = pennon_pixel_bender;
namespace pr = pennon_render;
using avm2::Object;

// Slots: Shader's, ShaderInput's and ShaderParameter's in their declarations' order.
constexpr std::uint32_t kSjShaderDataSlot = 0;
// Slot 2, left out here, is the index that publish in shader_data.cpp writes; a run counts its
// images itself and does not read it back.
constexpr std::uint32_t kSjInputChannels = 0, kSjInputHeight = 1, kSjInputInput = 3, kSjInputWidth = 4;
constexpr std::uint32_t kSjParameterValue = 2;

// Looks at the object's own dynamic properties only, so nothing inherited can stand in for a
// parameter. Callers turn an empty result into #2004.
std::optional<Value> sj_named(Context& cx, Object o, std::string_view name) {
    return avm2::get_own_dynamic_property(o, avm2::AvmString::new_utf8(cx.mc(), name));
}

// Floats of an image input from a ByteArray (little-endian from byte 0) or
// a Vector; #2165 when fewer than width x height pixels are there.
Result<pr::FloatPixels> sj_float_input(Object input, std::uint32_t width, std::uint32_t height, std::uint8_t channels,
                                       const std::string& name) {
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and let any input pass
    // the length tests below.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    pr::FloatPixels out;
    out.width = width;
    out.height = height;
    // `channels` must be 1 to 4, which sj_image_argument has checked; the length tests also divide
    // by it.
    out.layout = static_cast<pr::FloatPixelLayout>(channels);
    const auto short_of_data = [&] {
        return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2165,
                                 {pennon_wstr::WString::from_utf8(name).as_wstr()});
    };
    if (input.kind == avm2::ObjectKind::ByteArrayObject) {
        const auto storage = avm2::byte_array_data(input).storage.borrow();
        const auto bytes = storage->bytes();
        // Counts whole pixels by dividing. A 2 x 2 input with 3 channels needs 4 pixels of 12
        // bytes: 47 bytes give 3 and fail, 48 give 4 and pass. Bytes beyond the needed ones are
        // ignored.
        if (bytes.size() / (4u * channels) < pixels) return avm2::fail(short_of_data());
        out.data.resize(static_cast<std::size_t>(pixels) * channels);
        std::memcpy(out.data.data(), bytes.data(), out.data.size() * 4);  // the host is little-endian
        return out;
    }
    // The caller lets only ByteArray and Vector objects in, so what gets here is a Vector.
    const auto storage = avm2::vector_data(input).vector.borrow();
    const auto& items = storage->storage;
    if (items.size() / channels < pixels) return avm2::fail(short_of_data());
    out.data.resize(static_cast<std::size_t>(pixels) * channels);
    for (std::size_t i = 0; i < out.data.size(); ++i) {
        const Value& v = items[i];
        // Elements are script values, so ints and Numbers are converted one by one, and an element
        // of any other kind counts as 0.
        out.data[i] = v.kind() == Value::Kind::Integer  ? static_cast<float>(v.as_integer())
                      : v.kind() == Value::Kind::Number ? static_cast<float>(v.as_number())
                                                        : 0.0f;
    }
    return out;
}

Result<pr::ImageInput> sj_image_argument(Context& cx, Object data, const pb::TextureParam& t, std::uint8_t index) {
    const auto property = sj_named(cx, data, t.name);
    // ShaderData's properties are dynamic, so a script may have replaced or removed this one; what
    // is found has to be a ShaderInput before its slots mean anything.
    if (!property || !property->is_object() ||
        !is_instance_of(cx, property->as_object(), avm2::SystemClass::flash_display_ShaderInput))
        return avm2::fail(sj_invalid_parameter());
    const Object in = property->as_object();
    const Value channels = sj_slot_at(in, kSjInputChannels);
    // The slot must hold an int equal to the kernel's own channel count, so the layout chosen
    // later fits what the kernel samples.
    if (channels.kind() != Value::Kind::Integer || channels.as_integer() != t.channels || t.channels < 1 ||
        t.channels > 4)
        return avm2::fail(sj_invalid_parameter());
    pr::ImageInput arg;
    arg.index = index;
    arg.channels = t.channels;
    arg.name = t.name;
    const Value input = sj_slot_at(in, kSjInputInput);
    // An input that was never set is no error: the argument goes on with its index, channels and
    // name but no texture.
    if (!input.is_object()) return arg;
    const Object o = input.as_object();
    if (auto bitmap = bitmap_data_of(input)) {
        // A BitmapData is passed as the renderer's handle, and the width and height slots are not
        // consulted; they matter only for raw floats below.
        if (auto handle = (*bitmap)->bitmap_handle(update_context(cx).renderer)) arg.texture = handle;
        return arg;
    }
    if (o.kind == avm2::ObjectKind::ByteArrayObject || o.kind == avm2::ObjectKind::VectorObject) {
        auto floats = PENNON_TRY(
            sj_float_input(o, sj_slot_u32(in, kSjInputWidth), sj_slot_u32(in, kSjInputHeight), t.channels, t.name));
        arg.texture = std::move(floats);
    }
    return arg;
}

// The metadata's default, else the type's zeros (a null value reads as zeros).
Result<pb::PixelBenderType> sj_default_value(Context& cx, const pb::NormalParam& n) {
    // The first defaultValue entry wins and is returned as the kernel stores it, without a trip
    // through script values.
    for (const auto& m : n.metadata)
        if (m.key == "defaultValue") return m.value;
    return PixelBenderTypeExt::from_avm2_value(*cx.machine, Value::null(), n.param_type);
}

}  // namespace

avm2::Error sj_invalid_parameter() { return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2004, {}); }

// An index past the object's slots reads as undefined, so callers need only test the kind of what
// they get.
Value sj_slot_at(Object o, std::uint32_t i) { return i < o.ptr->slots.size() ? o.ptr->slots[i] : Value::undefined(); }

std::uint32_t sj_slot_u32(Object o, std::uint32_t i) {
    const Value v = sj_slot_at(o, i);
    // A negative int wraps, -1 becoming 4294967295; a value that is neither int nor Number reads
    // as 0.
    if (v.kind() == Value::Kind::Integer) return static_cast<std::uint32_t>(v.as_integer());
    if (v.kind() == Value::Kind::Number) return avm2::f64_to_u32(v.as_number());
    return 0;
}

Result<ShaderArgs> get_shader_args(Context& cx, Object shader) {
    // The kind is tested before payload_of, which relies on the object really carrying a
    // ShaderDataPayload.
    const Value data_value = sj_slot_at(shader, kSjShaderDataSlot);
    if (!data_value.is_object() || data_value.as_object().kind != avm2::ObjectKind::ShaderDataObject)
        return avm2::fail(sj_invalid_parameter());
    const Object data = data_value.as_object();
    ShaderArgs out;
    out.shader = avm2::payload_of<avm2::ShaderDataPayload>(data).shader;
    // The handle is empty until _setByteCode has succeeded once on this ShaderData.
    if (!out.shader) return avm2::fail(sj_invalid_parameter());
    const pb::PixelBenderShaderHandle& handle = out.shader;
    const pb::PixelBenderShader& parsed = handle->parsed_shader();

    // Values count the value parameters, images the texture inputs, as
    // ShaderData numbers them.
    auto& arguments = out.arguments;
    // Two separate counts, which must advance in the same cases as those in publish. For the
    // parameters _OutCoord, image src, float gain, output dst, float2 size, src is image 0, gain
    // value 0 and size value 1.
    std::uint8_t values = 0, images = 0;
    auto& output_channels = out.output_channels;
    for (const auto& param : parsed.params) {
        if (const auto* t = std::get_if<pb::TextureParam>(&param)) {
            auto arg = PENNON_TRY(sj_image_argument(cx, data, *t, images++));
            arguments.emplace_back(std::move(arg));
            continue;
        }
        const auto& n = std::get<pb::NormalParam>(param);
        if (n.qualifier == pb::PixelBenderParamQualifier::Output) {
            // The output is no argument: only its channel count is kept, and it takes no index.
            output_channels = n.reg.channels.size();
            continue;
        }
        // This has to come before the lookup: publish puts no _OutCoord property on ShaderData, so
        // looking for it would end in #2004.
        if (n.name == "_OutCoord") continue;
        const auto property = sj_named(cx, data, n.name);
        if (!property) return avm2::fail(sj_invalid_parameter());
        pr::ValueInput v;
        v.index = values++;
        // Unlike an image input, a property that a script replaced with something other than a
        // ShaderParameter is not refused; the kernel's default is used. Only a missing property
        // fails.
        if (property->is_object() &&
            is_instance_of(cx, property->as_object(), avm2::SystemClass::flash_display_ShaderParameter)) {
            // The value is read afresh for every run, so changes a script made since the last one
            // count. A null value becomes zeros for numeric types, and a component that is no
            // number ends the call with its error.
            auto read = PENNON_TRY(PixelBenderTypeExt::from_avm2_value(
                *cx.machine, sj_slot_at(property->as_object(), kSjParameterValue), n.param_type));
            v.value = std::move(read);
        } else {
            auto fallback = PENNON_TRY(sj_default_value(cx, n));
            v.value = std::move(fallback);
        }
        arguments.emplace_back(std::move(v));
    }

    return out;
}

}  // namespace pennon_avm2_flash
