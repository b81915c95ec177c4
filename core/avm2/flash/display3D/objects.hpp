#pragma once
// What the Stage3D natives share: the records of the Stage3D, Context3D and
// resource objects, their making (no AS3 constructor runs), the one-call
// loan of a context's backend, the parsers of the constant names and the
// errors the natives raise.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/service_allocators.hpp"
#include "render/backend.hpp"
#include "render/context3d.hpp"

namespace pennon_avm2_flash::s3d {

namespace pr = pennon_render;
using avm2::Object;

enum class ContextState : std::uint8_t { None, Requested, HasContext };

struct Stage3DRecord {
    ContextState state = ContextState::None;
    pr::Stage3DProfile profile = pr::Stage3DProfile::Baseline;
    std::optional<Object> context;  // the Context3D object while has-context
    double x = 0, y = 0;
    bool visible = true;
    void trace(pennon_gc::Tracer& t) const { t.visit(context); }
};

struct Context3DRecord {
    // Empty only while a native uses it.
    std::unique_ptr<pr::Context3D> backend;
    std::optional<Object> stage3d;
    void trace(pennon_gc::Tracer& t) const { t.visit(stage3d); }
};

struct IndexBufferRecord {
    pr::IndexBuffer3D buffer;
    std::uint64_t count = 0;  // set by uploadFromVector
    std::uint32_t size = 0;   // indices the buffer was made with
    std::optional<Object> context;
    void trace(pennon_gc::Tracer& t) const { t.visit(context); }
};

struct VertexBufferRecord {
    pr::VertexBuffer3D buffer;
    std::uint8_t data32_per_vertex = 0;
    std::uint32_t num_vertices = 0;
    std::optional<Object> context;
    void trace(pennon_gc::Tracer& t) const { t.visit(context); }
};

struct ProgramRecord {
    pr::Program3D module;  // none until an upload succeeds
    std::optional<Object> context;
    void trace(pennon_gc::Tracer& t) const { t.visit(context); }
};

enum class TextureClass : std::uint8_t { Flat, Cube, Rectangle };

struct TextureRecord {
    pr::Texture3D texture;
    pr::Context3DTextureFormat format = pr::Context3DTextureFormat::Bgra;
    TextureClass cls = TextureClass::Flat;
    std::uint32_t width = 0, height = 0;
    std::optional<Object> context;
    void trace(pennon_gc::Tracer& t) const { t.visit(context); }
};

template <class R>
R* record_of(Value v, avm2::ObjectKind kind) {
    if (!v.is_object() || v.as_object().kind != kind) return nullptr;
    return const_cast<R*>(&avm2::payload_of<R>(v.as_object()));
}
template <class R>
R& record_mut(Context& cx, Object o) {
    return static_cast<avm2::PayloadObjectData<R>&>(o.ptr.write(cx.mc())).payload;
}

// A new object of a builtin class around the record; its AS3 constructor does not run.
template <class R>
Result<Object> make_object(Context& cx, std::uint32_t class_index, avm2::ObjectKind kind, R record);

// The Stage3D allocator (objects the stage makes, four of them).
Result<Object> stage3d_allocator(Context& cx, avm2::ClassObject cls);

// Runs `f` on the Context3D object's backend, taken out for the call and put
// back after; an uncatchable failure when it is missing.
template <class F>
auto with_backend(Context& cx, Object context, F&& f) -> Result<decltype(f(std::declval<pr::Context3D&>()))> {
    auto& rec = record_mut<Context3DRecord>(cx, context);
    std::unique_ptr<pr::Context3D> backend = std::move(rec.backend);
    if (!backend) return avm2::fail(avm2::Error::host("Context3D is missing or already in use"));
    if constexpr (std::is_void_v<decltype(f(*backend))>) {
        f(*backend);
        record_mut<Context3DRecord>(cx, context).backend = std::move(backend);
        return {};
    } else {
        auto r = f(*backend);
        record_mut<Context3DRecord>(cx, context).backend = std::move(backend);
        return r;
    }
}
// One command sent to the receiver's context.
Result<Value> send(Context& cx, Object context, pr::Context3DCommand command);

// The errors of these classes, with Flash's numbers and texts.
avm2::Error null_argument(std::string_view name);  // TypeError #2007
avm2::Error bad_value(std::string_view name);      // ArgumentError #2008
avm2::Error bad_input_size();                      // Error #3669
avm2::Error end_of_file();                         // EOFError #2030
void stub(Context& cx, std::string_view cls, std::string_view member,
          std::optional<std::string_view> detail = std::nullopt);

// The constant names, exactly as the constant classes spell them.
std::optional<pr::Context3DTriangleFace> parse_face(pennon_wstr::WStr s);
std::optional<pr::Context3DCompareMode> parse_compare(pennon_wstr::WStr s);
std::optional<pr::Context3DBlendFactor> parse_blend(pennon_wstr::WStr s);
std::optional<pr::Context3DStencilAction> parse_stencil_action(pennon_wstr::WStr s);
std::optional<pr::ProgramType> parse_program_type(pennon_wstr::WStr s);
std::optional<pr::Context3DVertexBufferFormat> parse_vertex_format(pennon_wstr::WStr s);
std::optional<pr::Context3DWrapMode> parse_wrap(pennon_wstr::WStr s);
std::optional<pr::Context3DTextureFilter> parse_filter(pennon_wstr::WStr s);
std::optional<pr::Context3DMipFilter> parse_mip_filter(pennon_wstr::WStr s);
std::optional<pr::Context3DTextureFormat> parse_texture_format(pennon_wstr::WStr s);
std::optional<pr::Stage3DProfile> parse_profile(pennon_wstr::WStr s);
const char* profile_name(pr::Stage3DProfile p);
const char* texture_format_debug(pr::Context3DTextureFormat f);

// An enumeration argument: null is TypeError #2007, an unknown name ArgumentError #2008.
template <class E>
Result<E> enum_arg(const ParametersExt& p, std::size_t i, std::string_view name,
                   std::optional<E> (*parse)(pennon_wstr::WStr)) {
    const auto s = p.try_get_string(i);
    if (!s) return avm2::fail(null_argument(name));
    const auto e = parse(s->as_wstr());
    if (!e) return avm2::fail(bad_value(name));
    return *e;
}

// Numbers of a Vector (Number, int or uint elements) as 32-bit floats, little-endian.
void append_floats_le(std::vector<std::uint8_t>& out, std::span<const Value> values);
float value_float(const Value& v);

}  // namespace pennon_avm2_flash::s3d
