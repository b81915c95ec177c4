// flash.display3D.Program3D: the AGAL pair handed to the context, its
// validation failures raised as Flash's AGAL errors.
#include <string>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/display3D/objects.hpp"

namespace pennon_avm2_flash {
namespace {

using namespace s3d;
using pennon_wstr::WStr;
using Kind = agal_ir::AgalError::Kind;

// Turns a failure from the AGAL check into the error a script can catch. Most kinds go through
// `at`, which needs the shader type, the operand text and the token; a few have an error class or
// parameter list of their own. A ReadOutputRegister in the vertex shader with operand 1 and token
// 7 becomes 3646 with "vertex", "source operand 1" and "7".
avm2::Error agal_error(const agal_ir::AgalError& e) {
    const std::string type = e.shader_type == agal_ir::ShaderType::Vertex ? "vertex" : "fragment";
    const std::string token = std::to_string(e.token);
    const std::string source = "source operand " + std::to_string(e.operand);
    const auto at = [&](std::uint32_t code, const std::string& what) {
        return avm2::Error::make(avm2::ErrorClass::Error, code,
                                 {WStr::from_latin1(type), WStr::from_latin1(what), WStr::from_latin1(token)});
    };
    // There is no default case: the two kinds that break out at the bottom share the 2004 after
    // the switch, and a newly added kind would end there too unless it gets its own case.
    switch (e.kind) {
        case Kind::EmptyProgram:
            return avm2::Error::make(avm2::ErrorClass::ArgumentError, 3615, {WStr::from_latin1("")});
        case Kind::InvalidHeader:
        case Kind::ReadError: return avm2::Error::make(avm2::ErrorClass::ArgumentError, 3612, {});
        case Kind::InvalidShaderType:
        case Kind::InvalidVersion:
            return avm2::Error::make(avm2::ErrorClass::Error, 3615, {WStr::from_latin1("fragment")});
        case Kind::InvalidOpcode: return at(3620, std::to_string(e.value));
        case Kind::FragmentRegisterAsSource: return at(3749, source);
        case Kind::IndirectNotAllowed: return at(3639, source);
        case Kind::IndirectOnlyIntoConstants: return at(3640, source);
        case Kind::ReadOutputRegister: return at(3646, source);
        case Kind::SamplerRegisterAsSource: return at(3638, source);
        case Kind::SamplerConfigMismatch: return at(3696, "");
        case Kind::WriteAttributeRegister: return at(3651, "destination operand");
        case Kind::WriteConstantRegister: return at(3652, "destination operand");
        // Shares 3749 with FragmentRegisterAsSource above, so the operand text is what tells the
        // write from the read.
        case Kind::WriteFragmentRegister: return at(3749, "destination operand");
        case Kind::WriteSamplerRegister: return at(3649, "destination operand");
        case Kind::InvalidRegisterType:
        case Kind::InvalidSamplerField: break;
    }
    // Field codes with no meaning have no Flash error of their own.
    return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2004, {});
}

// Copies what the ByteArray holds into a vector of its own. The borrow ends on return, so the
// caller can go on to the context without holding the storage.
std::vector<std::uint8_t> whole_bytes(Object o) {
    const auto storage = avm2::byte_array_data(o).storage.borrow();
    const auto bytes = storage->bytes();
    return {bytes.begin(), bytes.end()};
}

// The checks run in a fixed order: a receiver without a context does nothing, a null vertex
// argument raises #2007 before the fragment argument is looked at, and an object that is no
// ByteArray ends the call quietly with undefined.
Result<Value> program_upload(Context& cx, Value self, Args args) {
    const auto* rec = record_of<ProgramRecord>(self, avm2::ObjectKind::Program3DObject);
    if (!rec || !rec->context) return Value::undefined();
    const ParametersExt p(args);
    const auto vertex = p.try_get_object(0);
    if (!vertex) return avm2::fail(null_argument("source_vertex"));
    const auto fragment = p.try_get_object(1);
    if (!fragment) return avm2::fail(null_argument("source_fragment"));
    if (vertex->kind != avm2::ObjectKind::ByteArrayObject || fragment->kind != avm2::ObjectKind::ByteArrayObject)
        return Value::undefined();
    const std::vector<std::uint8_t> v = whole_bytes(*vertex), f = whole_bytes(*fragment);
    // The upload works on a local `module`, and the record is assigned after success, so a program
    // that fails to validate does not replace the member set by an earlier upload.
    pr::Program3D module = rec->module;
    // Two kinds of failure can come back. PENNON_TRY leaves at once when the backend could not be
    // lent; the inner result tells whether the shaders were accepted and is still to be checked.
    auto uploaded =
        PENNON_TRY(with_backend(cx, *rec->context, [&](pr::Context3D& b) { return b.upload_shaders(module, v, f); }));
    if (!uploaded) return avm2::fail(agal_error(uploaded.error()));
    // `rec` is const, so the write goes through record_mut, which passes the collector's mutation
    // context.
    record_mut<ProgramRecord>(cx, self.as_object()).module = std::move(module);
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display3D_Program3D::allocator = &abstract_class_allocator;
const NativeMethod flash_display3D_Program3D::upload = &program_upload;
}  // namespace pennon_core::avm2::natives
