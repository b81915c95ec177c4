// ShaderData's _setByteCode: the kernel parsed, its metadata, parameters and
// inputs published on the object, and the renderer asked to compile it.
#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/pixel_bender_values.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/player/update_context.hpp"
#include "render/backend.hpp"
#include "render/pixel_bender/parse.hpp"

namespace pennon_avm2_flash {
namespace {

namespace pb = pennon_pixel_bender;
using avm2::Object;

constexpr const char* kShaderTarget = "pennon_core::shader_data";

// Slots by their place in the classes' declarations.
constexpr std::uint32_t kInputChannels = 0, kInputIndex = 2;
// Channels and value must stay in step with kSjInputChannels and kSjParameterValue in
// shader_args.cpp, which read back what publish writes.
constexpr std::uint32_t kParameterIndex = 0, kParameterType = 1, kParameterValue = 2;

// Makes an instance of a builtin class by its index in the builtin unit, running its constructor
// without arguments. Loading, finding the class object and constructing can each fail, and the
// first error is returned.
Result<Object> new_builtin(Context& cx, std::uint32_t class_index) {
    auto cls = PENNON_TRY(avm2::load_class(cx, cx.machine->builtin_unit, class_index));
    auto class_object = PENNON_TRY(class_object_in(*cx.machine, cx.builtin_domain, cls));
    auto made = PENNON_TRY(avm2::construct_class(*cx.machine, class_object, {}));
    return made.as_object();
}

avm2::AvmString utf8_name(Context& cx, std::string_view text) { return avm2::AvmString::new_utf8(cx.mc(), text); }

// An ordinary assignment by public name, so a metadata key that matches a declared property goes
// to that property instead of adding a dynamic one, and the assignment can fail.
Result<void> set_public(Context& cx, Object o, std::string_view key, Value v) {
    const avm2::Namespace ns = avm2::Namespace::make_public(cx.mc(), cx.strings.intern_wstr(pennon_wstr::WStr()),
                                                            avm2::ApiVersion::AllVersions);
    const auto atom = cx.strings.intern_wstr(pennon_wstr::WString::from_utf8(key));
    return avm2::set_property_value(*cx.machine, Value::object(o), avm2::Multiname::plain(ns, atom), v);
}

// Properties first, so that an error leaves the handle as it was.
Result<void> publish(Context& cx, Object self, const pb::PixelBenderShader& shader) {
    // `true` shows a single TInt of the kernel's metadata as a plain int, so a value of 1 reads as
    // 1 and not as [1].
    for (const auto& m : shader.metadata)
        avm2::set_dynamic_property(cx.mc(), self, utf8_name(cx, m.key),
                                   PixelBenderTypeExt::as_avm2_value(m.value, *cx.machine, true));
    // Written after the metadata, so the kernel's own name wins over a metadata entry with the key
    // "name".
    avm2::set_dynamic_property(cx.mc(), self, utf8_name(cx, "name"), string_value(cx, std::string_view(shader.name)));
    // Inputs and value parameters are numbered apart, each from 0. get_shader_args counts in the
    // same way when it builds a run's arguments.
    std::int32_t inputs = 0, values = 0;
    for (const auto& param : shader.params) {
        Object made;
        std::string_view name;
        if (const auto* t = std::get_if<pb::TextureParam>(&param)) {
            name = t->name;
            auto input = PENNON_TRY(new_builtin(cx, avm2::builtin::class_index::flash_display_ShaderInput));
            made = input;
            if (auto r = avm2::set_slot(cx, made, kInputChannels, Value::integer(t->channels)); !r) return r;
            if (auto r = avm2::set_slot(cx, made, kInputIndex, Value::integer(inputs++)); !r) return r;
        } else {
            const auto& n = std::get<pb::NormalParam>(param);
            // Skipped before `values` advances, so neither leaves a gap in the numbering;
            // get_shader_args skips the same two.
            if (n.name == "_OutCoord" || n.qualifier == pb::PixelBenderParamQualifier::Output) continue;
            name = n.name;
            auto parameter = PENNON_TRY(new_builtin(cx, avm2::builtin::class_index::flash_display_ShaderParameter));
            made = parameter;
            if (auto r = avm2::set_slot(cx, made, kParameterIndex, Value::integer(values++)); !r) return r;
            const Value type = string_value(cx, std::string_view(pb::type_text(n.param_type)));
            if (auto r = avm2::set_slot(cx, made, kParameterType, type); !r) return r;
            for (const auto& m : n.metadata) {
                // `false` keeps a TInt as a one-element Array. The default also becomes the
                // parameter's value, and from_avm2_value reads components only from an Array: [3]
                // comes back as 3, a plain 3 would come back as 0.
                const Value v = PixelBenderTypeExt::as_avm2_value(m.value, *cx.machine, false);
                if (auto r = set_public(cx, made, m.key, v); !r) return r;
                // Besides the defaultValue property the default fills the value slot, so a run
                // started before the script sets anything uses it. Without such metadata the slot
                // stays as the constructor left it.
                if (m.key == "defaultValue")
                    if (auto r = avm2::set_slot(cx, made, kParameterValue, v); !r) return r;
            }
        }
        avm2::set_dynamic_property(cx.mc(), made, utf8_name(cx, "name"), string_value(cx, name));
        // The finished object is attached last, once its slots, metadata and name are in place.
        avm2::set_dynamic_property(cx.mc(), self, utf8_name(cx, name), Value::object(made));
    }
    return {};
}

Result<Value> set_byte_code(Context& cx, Value self, Args args) {
    const auto bytes_object = ParametersExt(args).try_get_object(0);
    // The argument is tested before the receiver: a missing or wrong bytecode object raises #2007
    // whatever `self` is, while a wrong receiver gives undefined without an error.
    if (!bytes_object || bytes_object->kind != avm2::ObjectKind::ByteArrayObject)
        return avm2::fail(
            avm2::Error::make(avm2::ErrorClass::TypeError, 2007, {pennon_wstr::WStr::from_latin1("bytecode")}));
    if (!self.is_object() || self.as_object().kind != avm2::ObjectKind::ShaderDataObject) return Value::undefined();
    const Object target = self.as_object();
    // A copy: publishing runs scripts, which may change the ByteArray.
    std::vector<std::uint8_t> bytes;
    {
        // `view` points into the ByteArray's storage, so it is copied out inside this block, and
        // the borrow ends before parsing and publishing begin.
        const auto storage = avm2::byte_array_data(*bytes_object).storage.borrow();
        const auto view = storage->bytes();
        bytes.assign(view.begin(), view.end());
    }
    auto shader = pb::parse_shader(bytes);
    if (!shader) {
        PENNON_WARN(kShaderTarget, "Failed to parse a Pixel Bender shader: {}", shader.error().text());
        // A read failure in the parser becomes EOFError #2030, any other parse error ArgumentError
        // #2004. Nothing on the ShaderData has changed at this point.
        if (shader.error().kind == pb::PixelBenderParsingError::Kind::Io)
            return avm2::fail(avm2::Error::make(avm2::ErrorClass::EOFError, 2030, {}));
        return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 2004, {}));
    }
    // Has to run while `shader` is still whole, since the fallback below moves it away.
    PENNON_TRY_VOID(publish(cx, target, *shader));
    auto compiled = update_context(cx).renderer.compile_pixelbender_shader(*shader);
    pb::PixelBenderShaderHandle handle;
    if (compiled) {
        handle = std::move(*compiled);
    } else {
        PENNON_WARN(kShaderTarget, "Couldn't compile a Pixel Bender shader, which does nothing: {}",
                    compiled.error().display());
        // A renderer that cannot compile the kernel raises no script error. The parsed form alone
        // serves as the handle, so get_shader_args still finds a kernel and its parameters.
        handle = std::make_shared<pb::ParsedShader>(std::move(*shader));
    }
    // The kind test on `self` makes this cast valid. The payload is fetched only now, so no
    // reference to it is held while publish runs scripts.
    auto& data = static_cast<avm2::PayloadObjectData<avm2::ShaderDataPayload>&>(target.ptr.write(cx.mc()));
    data.payload.shader = std::move(handle);
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// The allocator and the ShaderDataObject kind belong together: set_byte_code and get_shader_args
// test the kind and then take the payload to be a ShaderDataPayload.
const InstanceAllocator flash_display_ShaderData::allocator = &shader_data_allocator;
const NativeMethod flash_display_ShaderData::_setByteCode = &set_byte_code;
}  // namespace pennon_core::avm2::natives
