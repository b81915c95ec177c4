// The Stage3D natives' shared records, name parsers and errors.
#include "core/avm2/flash/display3D/objects.hpp"

#include <array>
#include <cstring>

#include "core/avm2/allocators.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash::s3d {

using pennon_wstr::WStr;

// Wraps Stage3D records in script objects and supplies the helpers the natives share for sending
// commands, reporting errors and stubs, and translating names and numbers. make_object finds a
// builtin class by index, gets its class object in the builtin domain, and allocates a
// garbage-collected payload that takes over the record. A failure in either lookup is returned
// before anything is allocated here. The kind and the record type must belong together, because
// record_of is later asked for the record by both.
template <class R>
Result<Object> make_object(Context& cx, std::uint32_t class_index, avm2::ObjectKind kind, R record) {
    auto cls = PENNON_TRY(avm2::load_class(cx, cx.machine->builtin_unit, class_index));
    auto class_object = PENNON_TRY(class_object_in(*cx.machine, cx.builtin_domain, cls));
    const auto o =
        pennon_gc::Gc<avm2::PayloadObjectData<R>>::make(cx.mc(), avm2::base_parts(class_object), std::move(record));
    return Object{kind, o};
}
// The template body lives in this source file, so other files can link only against the record
// types instantiated here. A new kind of record passed to make_object needs its own line.
template Result<Object> make_object(Context&, std::uint32_t, avm2::ObjectKind, Context3DRecord);
template Result<Object> make_object(Context&, std::uint32_t, avm2::ObjectKind, IndexBufferRecord);
template Result<Object> make_object(Context&, std::uint32_t, avm2::ObjectKind, VertexBufferRecord);
template Result<Object> make_object(Context&, std::uint32_t, avm2::ObjectKind, ProgramRecord);
template Result<Object> make_object(Context&, std::uint32_t, avm2::ObjectKind, TextureRecord);

// Receives its class from the caller, so it needs no lookup and has no error path of its own. The
// object starts with a default Stage3DRecord.
Result<Object> stage3d_allocator(Context& cx, avm2::ClassObject cls) {
    const auto o =
        pennon_gc::Gc<avm2::PayloadObjectData<Stage3DRecord>>::make(cx.mc(), avm2::base_parts(cls), Stage3DRecord{});
    return Object{avm2::ObjectKind::Stage3DObject, o};
}

// Runs one command on the context's backend. An error from with_backend goes back to the caller;
// otherwise the result is undefined, which lets natives return this call directly. The lambda
// captures command by reference, so it has to run before this function returns.
Result<Value> send(Context& cx, Object context, pr::Context3DCommand command) {
    PENNON_TRY_VOID(with_backend(cx, context, [&](pr::Context3D& c) { c.process_command(command); }));
    return Value::undefined();
}

// Builds the error without raising it; the caller wraps it in avm2::fail. The argument's name is
// passed as the message parameter, so it should be spelled as the script knows it.
avm2::Error null_argument(std::string_view name) {
    return avm2::Error::make(avm2::ErrorClass::TypeError, 2007, {WStr::from_latin1(name)});
}
// Built like null_argument, but as an ArgumentError, for a value that was given and is not
// acceptable.
avm2::Error bad_value(std::string_view name) {
    return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2008, {WStr::from_latin1(name)});
}
// Takes no message parameters. The index uploads use it when start plus count passes the end of
// the buffer.
avm2::Error bad_input_size() { return avm2::Error::make(avm2::ErrorClass::Error, 3669, {}); }
// Used when the source bytes run out, as opposed to the target buffer being too small.
avm2::Error end_of_file() { return avm2::Error::make(avm2::ErrorClass::EOFError, 2030, {}); }

// Notes that a script reached a partly supported member. It returns nothing and does not end the
// native, so the caller decides whether to carry on or return. detail narrows the entry to one
// case, such as "with async".
void stub(Context& cx, std::string_view cls, std::string_view member, std::optional<std::string_view> detail) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_method(cls, member, detail));
}

namespace {

// Scans the table from the front and returns the value of the first equal name. An unknown name
// gives nullopt, not an error, which leaves the choice of error to the caller. The linear search
// is cheap, as the largest table here has ten rows.
template <class E, std::size_t N>
std::optional<E> find_name(WStr s, const std::array<std::pair<const char*, E>, N>& names) {
    for (const auto& [name, value] : names)
        if (s == WStr::from_latin1(name)) return value;
    return std::nullopt;
}

}  // namespace

std::optional<pr::Context3DTriangleFace> parse_face(WStr s) {
    using F = pr::Context3DTriangleFace;
    // The size in the type must match the number of rows. Too many rows do not compile, but too
    // large a size adds entries with a null name, which find_name would pass to from_latin1. The
    // same holds for the tables below.
    static constexpr std::array<std::pair<const char*, F>, 4> names{
        {{"none", F::None}, {"back", F::Back}, {"front", F::Front}, {"frontAndBack", F::FrontAndBack}}};
    return find_name(s, names);
}
std::optional<pr::Context3DCompareMode> parse_compare(WStr s) {
    using C = pr::Context3DCompareMode;
    static constexpr std::array<std::pair<const char*, C>, 8> names{{{"never", C::Never},
                                                                     {"less", C::Less},
                                                                     {"equal", C::Equal},
                                                                     {"lessEqual", C::LessEqual},
                                                                     {"greater", C::Greater},
                                                                     {"notEqual", C::NotEqual},
                                                                     {"greaterEqual", C::GreaterEqual},
                                                                     {"always", C::Always}}};
    return find_name(s, names);
}
std::optional<pr::Context3DBlendFactor> parse_blend(WStr s) {
    using B = pr::Context3DBlendFactor;
    // Source and destination factors share this one table, so the parser cannot tell which side of
    // the blend a name was given for.
    static constexpr std::array<std::pair<const char*, B>, 10> names{
        {{"destinationAlpha", B::DestinationAlpha},
         {"destinationColor", B::DestinationColor},
         {"one", B::One},
         {"oneMinusDestinationAlpha", B::OneMinusDestinationAlpha},
         {"oneMinusDestinationColor", B::OneMinusDestinationColor},
         {"oneMinusSourceAlpha", B::OneMinusSourceAlpha},
         {"oneMinusSourceColor", B::OneMinusSourceColor},
         {"sourceAlpha", B::SourceAlpha},
         {"sourceColor", B::SourceColor},
         {"zero", B::Zero}}};
    return find_name(s, names);
}
std::optional<pr::Context3DStencilAction> parse_stencil_action(WStr s) {
    using A = pr::Context3DStencilAction;
    static constexpr std::array<std::pair<const char*, A>, 8> names{{{"decrementSaturate", A::DecrementSaturate},
                                                                     {"decrementWrap", A::DecrementWrap},
                                                                     {"incrementSaturate", A::IncrementSaturate},
                                                                     {"incrementWrap", A::IncrementWrap},
                                                                     {"invert", A::Invert},
                                                                     {"keep", A::Keep},
                                                                     {"set", A::Set},
                                                                     {"zero", A::Zero}}};
    return find_name(s, names);
}
std::optional<pr::ProgramType> parse_program_type(WStr s) {
    static constexpr std::array<std::pair<const char*, pr::ProgramType>, 2> names{
        {{"vertex", pr::ProgramType::Vertex}, {"fragment", pr::ProgramType::Fragment}}};
    return find_name(s, names);
}
std::optional<pr::Context3DVertexBufferFormat> parse_vertex_format(WStr s) {
    using V = pr::Context3DVertexBufferFormat;
    // The digit is part of the name and selects a separate enumerator: "float3" gives Float3,
    // while a bare "float" matches nothing.
    static constexpr std::array<std::pair<const char*, V>, 5> names{{{"float1", V::Float1},
                                                                     {"float2", V::Float2},
                                                                     {"float3", V::Float3},
                                                                     {"float4", V::Float4},
                                                                     {"bytes4", V::Bytes4}}};
    return find_name(s, names);
}
std::optional<pr::Context3DWrapMode> parse_wrap(WStr s) {
    using W = pr::Context3DWrapMode;
    // The two mixed modes name the behaviour of each axis, so one string sets both u and v.
    static constexpr std::array<std::pair<const char*, W>, 4> names{{{"clamp", W::Clamp},
                                                                     {"clamp_u_repeat_v", W::ClampURepeatV},
                                                                     {"repeat", W::Repeat},
                                                                     {"repeat_u_clamp_v", W::RepeatUClampV}}};
    return find_name(s, names);
}
std::optional<pr::Context3DTextureFilter> parse_filter(WStr s) {
    using F = pr::Context3DTextureFilter;
    // Holds the filters for sampling within a level. Mip names have their own table, so
    // "miplinear" gives nullopt here and must go to parse_mip_filter.
    static constexpr std::array<std::pair<const char*, F>, 6> names{{{"anisotropic16x", F::Anisotropic16x},
                                                                     {"anisotropic2x", F::Anisotropic2x},
                                                                     {"anisotropic4x", F::Anisotropic4x},
                                                                     {"anisotropic8x", F::Anisotropic8x},
                                                                     {"linear", F::Linear},
                                                                     {"nearest", F::Nearest}}};
    return find_name(s, names);
}
std::optional<pr::Context3DMipFilter> parse_mip_filter(WStr s) {
    using M = pr::Context3DMipFilter;
    static constexpr std::array<std::pair<const char*, M>, 3> names{
        {{"miplinear", M::MipLinear}, {"mipnearest", M::MipNearest}, {"mipnone", M::MipNone}}};
    return find_name(s, names);
}
// create_any_texture hands this parser to enum_arg for its format argument. Two of the results,
// BgrPacked565 and Compressed, make it record a stub as well.
std::optional<pr::Context3DTextureFormat> parse_texture_format(WStr s) {
    using T = pr::Context3DTextureFormat;
    static constexpr std::array<std::pair<const char*, T>, 6> names{{{"bgra", T::Bgra},
                                                                     {"bgraPacked4444", T::BgraPacked4444},
                                                                     {"bgrPacked565", T::BgrPacked565},
                                                                     {"compressed", T::Compressed},
                                                                     {"compressedAlpha", T::CompressedAlpha},
                                                                     {"rgbaHalfFloat", T::RgbaHalfFloat}}};
    return find_name(s, names);
}
std::optional<pr::Stage3DProfile> parse_profile(WStr s) {
    using P = pr::Stage3DProfile;
    // These spellings are repeated in profile_name, which maps the other way. A change to one
    // table needs the same change in the other, or a profile will not survive the round trip.
    static constexpr std::array<std::pair<const char*, P>, 6> names{{{"baseline", P::Baseline},
                                                                     {"baselineConstrained", P::BaselineConstrained},
                                                                     {"baselineExtended", P::BaselineExtended},
                                                                     {"standard", P::Standard},
                                                                     {"standardConstrained", P::StandardConstrained},
                                                                     {"standardExtended", P::StandardExtended}}};
    return find_name(s, names);
}
const char* profile_name(pr::Stage3DProfile p) {
    // Indexed by the enumerator's numeric value, so the names must stand in that order, starting
    // from 0. There is no bounds check: a new profile needs an entry here before it can be passed
    // in.
    static constexpr const char* names[] = {"baseline", "baselineConstrained", "baselineExtended",
                                            "standard", "standardConstrained", "standardExtended"};
    return names[static_cast<std::size_t>(p)];
}
const char* texture_format_debug(pr::Context3DTextureFormat f) {
    // Also indexed by enumerator value, with the same ordering rule. These are not the script's
    // spellings: BgraPacked4444 prints as "BgraPacked", while parse_texture_format expects
    // "bgraPacked4444". The text is therefore no use as parser input.
    static constexpr const char* names[] = {"Bgra",       "BgraPacked",      "BgrPacked",
                                            "Compressed", "CompressedAlpha", "RgbaHalfFloat"};
    return names[static_cast<std::size_t>(f)];
}

// Reads numeric values directly and runs no script conversion, so it cannot fail. A value of
// another kind, even a string of digits, gives 0. Narrowing to float can round: the integer
// 16777217 becomes 16777216.
float value_float(const Value& v) {
    if (v.kind() == Value::Kind::Integer) return static_cast<float>(v.as_integer());
    if (v.kind() == Value::Kind::Number) return static_cast<float>(v.as_number());
    return 0.0f;
}

// Appends four bytes for each value and leaves the existing contents of out in place, so several
// calls can build up one buffer. An empty span adds nothing.
void append_floats_le(std::vector<std::uint8_t>& out, std::span<const Value> values) {
    // The old size is saved before the resize because it marks where the new bytes begin. With 8
    // bytes present and 3 values, writing starts at 8 and the vector grows to 20.
    const std::size_t at = out.size();
    out.resize(at + values.size() * 4);
    // Taken after the resize, which may move the storage and would leave an earlier pointer
    // dangling.
    std::uint8_t* p = out.data() + at;
    for (const Value& v : values) {
        const float f = value_float(v);
        std::uint32_t bits;
        // Copies the bit pattern of the float; a cast would convert the number, and reading it
        // through an integer pointer would break the aliasing rules.
        std::memcpy(&bits, &f, 4);
        // Shifting fixes the order as low byte first whatever the host's own byte order. 1.0f has
        // the bits 0x3F800000 and is written as 00 00 80 3F.
        p[0] = static_cast<std::uint8_t>(bits);
        p[1] = static_cast<std::uint8_t>(bits >> 8);
        p[2] = static_cast<std::uint8_t>(bits >> 16);
        p[3] = static_cast<std::uint8_t>(bits >> 24);
        p += 4;
    }
}

}  // namespace pennon_avm2_flash::s3d
