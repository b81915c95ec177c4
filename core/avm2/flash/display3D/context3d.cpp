// flash.display3D.Context3D: render state, constants, samplers, scissor,
// targets and drawing, each member one command to the backend context.
#include <cmath>
#include <cstring>
#include <limits>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/display3D/objects.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/player/update_context.hpp"
#include "swf/value_types.hpp"

namespace pennon_avm2_flash {
namespace {

using namespace s3d;
namespace c3d = pr::c3d;
constexpr auto kContext = avm2::ObjectKind::Context3DObject;

// Accepts a value just when it carries a Context3D record, and then returns the object rather than
// the record, since send and with_backend take the object.
std::optional<Object> context_of(Value self) {
    if (!record_of<Context3DRecord>(self, kContext)) return std::nullopt;
    return self.as_object();
}

// Opens the members below: it declares an optional object under the given name and leaves with
// undefined if the receiver is no Context3D. It expects a parameter called self, and a function
// whose return type accepts a Value. It expands to two statements, so it cannot be the unbraced
// body of an if. The closing semicolon comes from the place of use.
#define C3D_RECEIVER(name)              \
    const auto name = context_of(self); \
    if (!name) return Value::undefined()

// The arguments follow the ActionScript order: red, green, blue, alpha and depth as Numbers, then
// stencil and mask as unsigned integers.
Result<Value> c3d_clear(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    return send(
        cx, *c,
        c3d::Clear{p.get_f64(0), p.get_f64(1), p.get_f64(2), p.get_f64(3), p.get_f64(4), p.get_u32(5), p.get_u32(6)});
}

// Validates the size by the rules of the calling movie's SWF version, then sends a single command.
// A refused size sends nothing, so the back buffer stays as it was configured before.
Result<Value> c3d_configure_back_buffer(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    const std::uint32_t width = p.get_u32(0), height = p.get_u32(1), anti_alias = p.get_u32(2);
    const bool depth = p.get_bool(3), best = p.get_bool(4), best_zoom = p.get_bool(5);
    // Both ends are included: 32 and 16384 pass, 31 and 16385 do not.
    const auto in_range = [](std::uint32_t v) { return v >= 32 && v <= 16384; };
    // From version 30 on, width and height have errors of their own, 3780 and 3781, which carry
    // the allowed limits. Width is tested first, so when both are wrong script sees 3780.
    if (calling_swf_version(cx) >= 30) {
        using pennon_wstr::WStr;
        if (!in_range(width))
            return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 3780,
                                                {WStr::from_latin1("32"), WStr::from_latin1("16384")}));
        if (!in_range(height))
            return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 3781,
                                                {WStr::from_latin1("32"), WStr::from_latin1("16384")}));
    } else {
        // Older movies may pass 0, 0, 0 without depth, and the call is then ignored. This has to
        // come before the range check, which would refuse the zeros. With depth set to true the
        // same zeros do reach that check and fail.
        if (width == 0 && height == 0 && anti_alias == 0 && !depth) return Value::undefined();
        if (!in_range(width) || !in_range(height)) return avm2::fail(bad_input_size());
    }
    // The two resolution wishes are reported as stubs, yet they still travel with the command.
    if (best) stub(cx, "flash.display3D.Context3D", "configureBackBuffer", "wantsBestResolution");
    if (best_zoom) stub(cx, "flash.display3D.Context3D", "configureBackBuffer", "wantsBestResolutionOnBrowserZoom");
    return send(cx, *c, c3d::ConfigureBackBuffer{width, height, anti_alias, depth, best, best_zoom});
}

// Binds a vertex buffer to an attribute index, or clears the binding when the buffer is null. In
// the null case the command is still sent, with buffer and format left at their defaults, and the
// format string is not looked at.
Result<Value> c3d_set_vertex_buffer_at(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    c3d::SetVertexBufferAt op;
    op.index = p.get_u32(0);
    op.buffer_offset = p.get_u32(2);
    if (const auto b = p.try_get_object(1)) {
        const auto* rec = record_of<VertexBufferRecord>(Value::object(*b), avm2::ObjectKind::VertexBuffer3DObject);
        // An object of another kind ends the call quietly, and the earlier binding remains.
        if (!rec) return Value::undefined();
        const auto format = parse_vertex_format(p.get_string(cx, 3).as_wstr());
        // The format string is checked after the buffer, so a bad format is reported solely for a
        // real vertex buffer.
        if (!format) return avm2::fail(bad_value("vertexStreamFormat"));
        op.buffer = rec->buffer;
        op.format = *format;
    }
    return send(cx, *c, std::move(op));
}

// Null, or an object that is not a Program3D, leaves op.program at its default. The command is
// sent either way, so such a call replaces the current program and is not ignored.
Result<Value> c3d_set_program(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    c3d::SetShaders op;
    if (const auto program = ParametersExt(args).try_get_object(0))
        if (const auto* rec = record_of<ProgramRecord>(Value::object(*program), avm2::ObjectKind::Program3DObject))
            op.program = rec->module;
    return send(cx, *c, std::move(op));
}

// The range is checked here before the draw is sent: first index plus three per triangle may not
// pass the size of the buffer. With a size of 12 and a first index of 6, two triangles end at
// exactly 12 and are drawn, while three would end at 15 and are refused.
Result<Value> c3d_draw_triangles(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    const auto ib = p.try_get_object(0);
    if (!ib) return avm2::fail(null_argument("indexBuffer"));
    const auto* rec = record_of<IndexBufferRecord>(Value::object(*ib), avm2::ObjectKind::IndexBuffer3DObject);
    if (!rec) return Value::undefined();
    const std::uint32_t first = p.get_u32(1);
    // The count is read as unsigned and then taken as signed, so the ActionScript default of -1
    // survives. Other counts with the top bit set come out negative and are refused below.
    std::int32_t triangles = static_cast<std::int32_t>(p.get_u32(2));
    // -1 means as many whole triangles as the buffer's count allows: 10 indices give 3, and the
    // odd one is left out. The limit of INT32_MAX keeps the cast from overflowing.
    if (triangles == -1) triangles = static_cast<std::int32_t>(std::min<std::uint64_t>(rec->count / 3, INT32_MAX));
    // Only what the buffer was made with is drawn.
    if (triangles < 0 || std::uint64_t{first} + std::uint64_t(triangles) * 3 > rec->size)
        return avm2::fail(bad_input_size());
    return send(cx, *c, c3d::DrawTriangles{rec->buffer, first, triangles});
}

Result<Value> c3d_present(Context& cx, Value self, Args) {
    C3D_RECEIVER(c);
    // Calls the backend directly through with_backend, where most members build a command for
    // send. A failure to reach the backend is passed on to script.
    PENNON_TRY_VOID(with_backend(cx, *c, [](pr::Context3D& b) { b.present(); }));
    return Value::undefined();
}

Result<Value> c3d_set_culling(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    // An unknown face name returns its error from here, before any command is sent. The other
    // members with string arguments use enum_arg in the same way.
    auto face = PENNON_TRY(enum_arg(ParametersExt(args), 0, "triangleFaceToCull", &parse_face));
    return send(cx, *c, c3d::SetCulling{face});
}

// The constants' registers must lie inside the context's file for the type.
Result<Value> send_constants(Context& cx, Object c, pr::ProgramType type, std::uint32_t first,
                             std::vector<float> values) {
    // Rounds up to whole registers of four floats: 16 values take 4 registers, and 5 values take
    // 2.
    const std::uint64_t registers = (values.size() + 3) / 4;
    // The sum is made in 64 bits. In 32 bits a first register near the top of the range would wrap
    // to a small number and pass. The backend is asked for the limit because it depends on the
    // program type.
    auto fits = PENNON_TRY(with_backend(
        cx, c, [&](pr::Context3D& b) { return std::uint64_t{first} + registers <= b.constant_registers(type); }));
    if (!fits) return avm2::fail(bad_input_size());
    // Reached by all three constant setters, which differ in where they find the floats but share
    // this command and the register check.
    return send(cx, c, c3d::SetProgramConstantsFromVector{type, first, std::move(values)});
}

// Uploads one 4 by 4 matrix as 16 floats, which fill four registers starting at the given one. An
// unknown program type is reported before a missing matrix.
Result<Value> c3d_constants_from_matrix(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    auto type = PENNON_TRY(enum_arg(p, 0, "programType", &parse_program_type));
    const std::uint32_t first = p.get_u32(1);
    const auto m = p.try_get_object(2);
    if (!m) return avm2::fail(null_argument("matrix"));
    // A wrong kind of object is ignored without an error, whereas null is refused above.
    if (m->kind != avm2::ObjectKind::Matrix3DObject) return Value::undefined();
    const auto& raw = avm2::payload_of<avm2::Matrix3DPayload>(*m).raw;
    std::vector<float> values(16);
    const bool transposed = p.get_bool(3);
    // Without the flag the 16 raw values are copied in their stored order. With it rows and
    // columns trade places, so values[1] comes from raw[4] and values[4] from raw[1].
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) values[4 * r + col] = transposed ? raw[4 * col + r] : raw[4 * r + col];
    return send_constants(cx, *c, type, first, std::move(values));
}

// Takes the constants from a Vector, either all of it or the first four items for each register
// asked for.
Result<Value> c3d_constants_from_vector(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    auto type = PENNON_TRY(enum_arg(p, 0, "programType", &parse_program_type));
    const std::uint32_t first = p.get_u32(1);
    const auto v = p.try_get_object(2);
    if (!v) return avm2::fail(null_argument("vector"));
    if (v->kind != avm2::ObjectKind::VectorObject) return Value::undefined();
    const std::int32_t num_registers = p.get_i32(3);
    const auto storage = avm2::vector_data(*v).vector.borrow();
    const auto& items = storage->storage;
    std::size_t take = items.size();
    // -1 stands for the whole vector. Otherwise the vector must hold enough items: two registers
    // need 8, so 7 items fail, and of 20 items the first 8 are used.
    if (num_registers != -1) {
        // Widening to 64 bits before multiplying prevents overflow for large counts. Other
        // negative counts become enormous when made unsigned (-2 gives -8, then a value close to
        // 2^64), so the size test refuses them.
        const auto need = static_cast<std::uint64_t>(std::int64_t{num_registers} * 4);
        if (items.size() < need) return avm2::fail(bad_input_size());
        take = static_cast<std::size_t>(need);
    }
    std::vector<float> values(take);
    for (std::size_t i = 0; i < take; ++i) values[i] = value_float(items[i]);
    return send_constants(cx, *c, type, first, std::move(values));
}

// Takes the constants from raw bytes, starting at a byte offset. Here the register count has to be
// given: -1 has no special meaning and is refused like other negative numbers.
Result<Value> c3d_constants_from_byte_array(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    auto type = PENNON_TRY(enum_arg(p, 0, "programType", &parse_program_type));
    const std::uint32_t first = p.get_u32(1);
    const std::int32_t num_registers = p.get_i32(2);
    const auto bytes_object = p.try_get_object(3);
    if (!bytes_object) return avm2::fail(null_argument("data"));
    if (bytes_object->kind != avm2::ObjectKind::ByteArrayObject) return Value::undefined();
    const std::uint32_t offset = p.get_u32(4);
    // Declared outside the block so that the floats outlive the borrow of the byte storage, which
    // ends with the block before the constants are sent.
    std::vector<float> values;
    {
        const auto storage = avm2::byte_array_data(*bytes_object).storage.borrow();
        const auto bytes = storage->bytes();
        // The order of the tests matters. A negative count must be caught before the cast to
        // unsigned, and an offset past the end before the subtraction, which would otherwise wrap.
        // For two registers at offset 4 in 36 bytes, (36 - 4) / 4 is 8 floats, exactly the 8
        // needed.
        if (num_registers < 0 || offset > bytes.size() ||
            (bytes.size() - offset) / 4 < std::uint64_t(num_registers) * 4)
            return avm2::fail(bad_input_size());
        values.resize(std::size_t(num_registers) * 4);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The four bytes are put together as little-endian whatever the host's byte order is,
            // and the ByteArray's own endian setting is not consulted. The bytes 00 00 80 3F
            // become 0x3F800000, which is 1.0.
            const std::uint8_t* b = bytes.data() + offset + i * 4;
            const std::uint32_t bits =
                std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
            // Moves the bit pattern into the float unchanged; an assignment would convert the
            // integer's value instead.
            std::memcpy(&values[i], &bits, 4);
        }
    }
    return send_constants(cx, *c, type, first, std::move(values));
}

Result<Value> c3d_set_color_mask(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    return send(cx, *c, c3d::SetColorMask{p.get_bool(0), p.get_bool(1), p.get_bool(2), p.get_bool(3)});
}

// The compare mode is the second argument but is parsed first, so a bad name stops the call before
// the depth mask flag is read.
Result<Value> c3d_set_depth_test(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    auto mode = PENNON_TRY(enum_arg(p, 1, "passCompareMode", &parse_compare));
    return send(cx, *c, c3d::SetDepthTest{p.get_bool(0), mode});
}

// Twips are twentieths of a pixel, so 10 pixels become 200.
std::int32_t scissor_twips(double px) { return swf::Twips::from_pixels(px).get(); }

// A null rectangle is a valid call: op.rect stays empty and the command is sent all the same,
// which takes the place of an earlier scissor rectangle.
Result<Value> c3d_set_scissor_rectangle(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    c3d::SetScissorRectangle op;
    if (const auto rect = ParametersExt(args).try_get_object(0)) {
        const api::PixelRect r = object_to_pixel_rect(*rect);
        // The fields run left, right, top, bottom, not x, y, width, height. Far edges are added up
        // in pixels and then converted: x 10 with width 5 gives 200 and 300.
        op.rect = c3d::ScissorRect{scissor_twips(r.x), scissor_twips(r.x + r.width), scissor_twips(r.y),
                                   scissor_twips(r.y + r.height)};
    }
    return send(cx, *c, std::move(op));
}

Result<Value> c3d_set_render_to_back_buffer(Context& cx, Value self, Args) {
    C3D_RECEIVER(c);
    return send(cx, *c, c3d::SetRenderToBackBuffer{});
}

// Makes a texture the render target. The surface number is checked against the class of texture
// first, and the target stays as it was if the check fails.
Result<Value> c3d_set_render_to_texture(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    const auto t = p.try_get_object(0);
    if (!t) return avm2::fail(null_argument("texture"));
    const auto* rec = record_of<TextureRecord>(Value::object(*t), avm2::ObjectKind::TextureObject);
    if (!rec) return Value::undefined();
    const bool depth = p.get_bool(1);
    const std::uint32_t anti_alias = p.get_u32(2), surface = p.get_u32(3), colour_output = p.get_u32(4);
    // A cube texture has six faces, numbered 0 to 5, while the other two classes have just surface
    // 0. Each class reports a bad number with its own error: 3772 for cube, 3773 for rectangle and
    // 3771 for flat.
    switch (rec->cls) {
        case TextureClass::Cube:
            if (surface > 5) return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 3772, {}));
            break;
        case TextureClass::Rectangle:
            if (surface != 0) return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 3773, {}));
            break;
        case TextureClass::Flat:
            if (surface != 0) return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 3771, {}));
            break;
    }
    // A nonzero antialias value is reported as a stub but still passed on.
    if (anti_alias != 0) stub(cx, "flash.display3D.Context3D", "setRenderToTexture", "antiAlias != 0");
    // The colour output index is not part of the command, so whatever index was given, the same
    // command is sent.
    if (colour_output != 0) stub(cx, "flash.display3D.Context3D", "setRenderToTexture", "colorOutputIndex != 0");
    return send(cx, *c, c3d::SetRenderToTexture{rec->texture, depth, anti_alias, surface});
}

// Both names are parsed before the command is built, so an error in the second does not leave the
// first factor applied on its own.
Result<Value> c3d_set_blend_factors(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    auto source = PENNON_TRY(enum_arg(p, 0, "sourceFactor", &parse_blend));
    auto destination = PENNON_TRY(enum_arg(p, 1, "destinationFactor", &parse_blend));
    return send(cx, *c, c3d::SetBlendFactors{source, destination});
}

// A sampler number the context has.
Result<bool> sampler_fits(Context& cx, Object c, std::uint32_t sampler) {
    // Sampler numbers start at 0, so the count itself is already out of range. The limit is asked
    // of the backend, and failing to reach it is an error, not false.
    return with_backend(cx, c, [&](pr::Context3D& b) { return sampler < b.sampler_count(); });
}

// Binds a texture to a sampler. A null texture still sends the command, with op.texture left
// empty, and so clears the sampler.
Result<Value> c3d_set_texture_at(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    // A negative number turns into a very large unsigned one (-1 becomes 4294967295) and is then
    // refused by sampler_fits, so no separate test for it is needed.
    const auto sampler = static_cast<std::uint32_t>(p.get_i32(0));
    auto fits = PENNON_TRY(sampler_fits(cx, *c, sampler));
    if (!fits) return avm2::fail(bad_input_size());
    c3d::SetTextureAt op;
    op.sampler = sampler;
    if (const auto t = p.try_get_object(1)) {
        const auto* rec = record_of<TextureRecord>(Value::object(*t), avm2::ObjectKind::TextureObject);
        // Something other than a texture is ignored quietly, and the sampler keeps what it had.
        if (!rec) return Value::undefined();
        op.texture = rec->texture;
        // The command says whether the texture is a cube; flat and rectangle textures are not told
        // apart here.
        op.cube = rec->cls == TextureClass::Cube;
    }
    return send(cx, *c, std::move(op));
}

// All three names and the sampler number are checked before the single command is sent, so a
// sampler is never left with half of its new state. A bad name is reported ahead of a bad sampler
// number.
Result<Value> c3d_set_sampler_state_at(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    const auto sampler = static_cast<std::uint32_t>(p.get_i32(0));
    auto wrap = PENNON_TRY(enum_arg(p, 1, "wrap", &parse_wrap));
    auto filter = PENNON_TRY(enum_arg(p, 2, "filter", &parse_filter));
    auto mip = PENNON_TRY(enum_arg(p, 3, "mipfilter", &parse_mip_filter));
    auto fits = PENNON_TRY(sampler_fits(cx, *c, sampler));
    if (!fits) return avm2::fail(bad_input_size());
    using F = pr::Context3DTextureFilter;
    // The anisotropic filters are reported as stubs, but the chosen one is still put into the
    // command.
    if (filter == F::Anisotropic2x || filter == F::Anisotropic4x || filter == F::Anisotropic8x ||
        filter == F::Anisotropic16x)
        stub(cx, "flash.display3D.Context3D", "setSamplerStateAt", "filter == 'anisotropic'");
    c3d::SetSamplerStateAt op;
    op.sampler = sampler;
    op.wrap = wrap;
    op.filter = filter;
    op.mip_filter = mip;
    return send(cx, *c, op);
}

// The three actions are for both tests passing, for the depth test failing, and for depth passing
// while stencil fails. They share one parser, so swapping two of them would compile and go
// unnoticed.
Result<Value> c3d_set_stencil_actions(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    auto face = PENNON_TRY(enum_arg(p, 0, "triangleFace", &parse_face));
    auto compare = PENNON_TRY(enum_arg(p, 1, "compareMode", &parse_compare));
    auto both = PENNON_TRY(enum_arg(p, 2, "actionOnBothPass", &parse_stencil_action));
    auto depth_fail = PENNON_TRY(enum_arg(p, 3, "actionOnDepthFail", &parse_stencil_action));
    auto stencil_fail = PENNON_TRY(enum_arg(p, 4, "actionOnDepthPassStencilFail", &parse_stencil_action));
    return send(cx, *c, c3d::SetStencilActions{face, compare, both, depth_fail, stencil_fail});
}

// The three numbers are the reference value, the read mask and the write mask, in that order.
Result<Value> c3d_set_stencil_reference_value(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const ParametersExt p(args);
    return send(cx, *c, c3d::SetStencilReferenceValue{p.get_u32(0), p.get_u32(1), p.get_u32(2)});
}

// Draws the back buffer into a BitmapData on the renderer. All the checks come before the drawing,
// and the destination is marked as changed on the GPU once the backend has returned a sync handle.
Result<Value> c3d_draw_to_bitmap_data(Context& cx, Value self, Args args) {
    C3D_RECEIVER(c);
    const auto dest_object = ParametersExt(args).try_get_object(0);
    if (!dest_object) return avm2::fail(null_argument("destination"));
    const auto dest = bitmap_data_of(Value::object(*dest_object));
    if (!dest) return Value::undefined();
    struct BackState {
        std::optional<pr::BitmapHandle> back;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
        bool cleared = false;
    };
    // Everything needed from the backend is copied out in one visit, so the rest of the method
    // works on plain values outside the callback.
    const BackState state = PENNON_TRY(with_backend(cx, *c, [](pr::Context3D& b) {
        return BackState{b.back_buffer_handle(), b.back_buffer_size(), b.buffers_cleared()};
    }));
    // A context whose back buffer has not been set up has nothing to copy, and the call ends
    // without an error.
    if (!state.back || !state.size) return Value::undefined();
    // A back buffer that exists but has not been cleared is an error to script, number 3692.
    if (!state.cleared) return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 3692, {}));
    auto& renderer = update_context(cx).renderer;
    pr::CommandList commands;
    const std::uint32_t w = (*dest)->width(), h = (*dest)->height();
    // The back buffer at its own size: past it the destination keeps its pixels.
    commands.render_bitmap(*state.back, pr::Transform{}, false, pr::PixelSnapping::Never,
                           pr::PixelRegion::for_whole_size(state.size->first, state.size->second));
    // Without a GPU texture for the destination there is nowhere to draw, which is reported as a
    // host error and not as one of the numbered script errors.
    const pr::BitmapHandle target = (*dest)->bitmap_handle(renderer);
    if (!target) return avm2::fail(avm2::Error::host("Context3D.drawToBitmapData destination has no GPU texture"));
    (*dest)->cancel_gpu_sync();
    (*dest)->restore_pixels();
    // The region covers the destination, not the back buffer. The command list is moved in and
    // must not be used afterwards.
    auto sync = renderer.render_offscreen(target, std::move(commands), pr::StageQuality::High,
                                          pr::PixelRegion::for_whole_size(w, h));
    // An empty handle means the backend did not do the drawing, so the call fails before the
    // bitmap is marked.
    if (!sync) return avm2::fail(avm2::Error::host("Render backend does not support Context3D.drawToBitmapData"));
    (*dest)->set_gpu_dirty(std::move(sync), pr::PixelRegion::for_whole_size(w, h));
    return Value::undefined();
}

// Works on the Stage3D that owns this context: its state goes back to None and it lets go of the
// context. The receiver's own record is not changed here, and the call is also reported as a stub.
Result<Value> c3d_dispose(Context& cx, Value self, Args) {
    C3D_RECEIVER(c);
    stub(cx, "flash.display3D.Context3D", "dispose");
    const auto stage3d = avm2::payload_of<Context3DRecord>(*c).stage3d;
    // A context without a Stage3D, or linked to an object of another kind, has nothing to detach.
    if (stage3d && stage3d->kind == avm2::ObjectKind::Stage3DObject) {
        auto& r = record_mut<Stage3DRecord>(cx, *stage3d);
        r.state = ContextState::None;
        r.context.reset();
    }
    return Value::undefined();
}

// Asks the backend for the profile and turns it into its script name; a failure to reach the
// backend is returned to script.
Result<Value> c3d_get_profile(Context& cx, Value self, Args) {
    C3D_RECEIVER(c);
    auto profile = PENNON_TRY(with_backend(cx, *c, [](pr::Context3D& b) { return b.profile(); }));
    return string_value(cx, std::string_view(profile_name(profile)));
}

// A lost context reads "Disposed" until its replacement comes, as movies
// poll it to know when to wait for context3DCreate.
Result<Value> c3d_get_driver_info(Context& cx, Value self, Args) {
    C3D_RECEIVER(c);
    auto info = PENNON_TRY(
        with_backend(cx, *c, [](pr::Context3D& b) { return b.is_lost() ? std::string("Disposed") : b.driver_info(); }));
    return string_value(cx, std::string_view(info));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display3D_Context3D::allocator = &abstract_class_allocator;
const NativeMethod flash_display3D_Context3D::clear = &c3d_clear;
const NativeMethod flash_display3D_Context3D::configureBackBuffer = &c3d_configure_back_buffer;
const NativeMethod flash_display3D_Context3D::setVertexBufferAt = &c3d_set_vertex_buffer_at;
const NativeMethod flash_display3D_Context3D::setProgram = &c3d_set_program;
const NativeMethod flash_display3D_Context3D::drawTriangles = &c3d_draw_triangles;
const NativeMethod flash_display3D_Context3D::present = &c3d_present;
const NativeMethod flash_display3D_Context3D::setCulling = &c3d_set_culling;
const NativeMethod flash_display3D_Context3D::setProgramConstantsFromMatrix = &c3d_constants_from_matrix;
const NativeMethod flash_display3D_Context3D::setProgramConstantsFromVector = &c3d_constants_from_vector;
const NativeMethod flash_display3D_Context3D::setProgramConstantsFromByteArray = &c3d_constants_from_byte_array;
const NativeMethod flash_display3D_Context3D::setColorMask = &c3d_set_color_mask;
const NativeMethod flash_display3D_Context3D::setDepthTest = &c3d_set_depth_test;
const NativeMethod flash_display3D_Context3D::setScissorRectangle = &c3d_set_scissor_rectangle;
const NativeMethod flash_display3D_Context3D::setRenderToBackBuffer = &c3d_set_render_to_back_buffer;
const NativeMethod flash_display3D_Context3D::setRenderToTexture = &c3d_set_render_to_texture;
const NativeMethod flash_display3D_Context3D::setBlendFactors = &c3d_set_blend_factors;
const NativeMethod flash_display3D_Context3D::setTextureAt = &c3d_set_texture_at;
const NativeMethod flash_display3D_Context3D::setSamplerStateAt = &c3d_set_sampler_state_at;
const NativeMethod flash_display3D_Context3D::setStencilActions = &c3d_set_stencil_actions;
const NativeMethod flash_display3D_Context3D::setStencilReferenceValue = &c3d_set_stencil_reference_value;
const NativeMethod flash_display3D_Context3D::drawToBitmapData = &c3d_draw_to_bitmap_data;
const NativeMethod flash_display3D_Context3D::dispose = &c3d_dispose;
const NativeMethod flash_display3D_Context3D::get_profile = &c3d_get_profile;
const NativeMethod flash_display3D_Context3D::get_driverInfo = &c3d_get_driver_info;
}  // namespace pennon_core::avm2::natives
