/*
 * Decodes AGAL bytecode into a list of typed tokens and stops at the first error. The header is
 * checked first and gives the shader type, which later decides whether indirect operands are
 * allowed. Each token is then decoded field by field and, once its fields are known to be well
 * formed, held against the register rules of its opcode. Errors inside a token carry its number
 * and the shader type; header and length errors carry just their kind.
 */
#include "render/agal_ir/parse.hpp"

#include <optional>

#include "base/try.hpp"

namespace agal_ir {
namespace {

// One byte 0xA0, four of version, one byte 0xA1 and one of shader type.
constexpr std::size_t HEADER = 7;
// Four bytes of opcode, four of destination and eight for each of the two sources.
constexpr std::size_t TOKEN = 24;

using K = AgalError::Kind;

// Reads little-endian at any alignment. The caller must have checked that four bytes remain. Each
// byte is widened before its shift, so a high top byte does not reach the sign bit of an int.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint64_t u64_at(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint64_t(u32_at(b, at)) | std::uint64_t(u32_at(b, at + 4)) << 32;
}

// Accepts 0 to 0x2D except 0x22 to 0x26 and 0x2B, which makes the later cast to Opcode meaningful.
bool known_opcode(std::uint32_t op) { return op <= 0x2D && !(op >= 0x22 && op <= 0x26) && op != 0x2B; }

std::optional<RegisterType> register_type(std::uint64_t code) {
    if (code > 6) return std::nullopt;
    return RegisterType(code);
}

struct Reader {
    std::size_t token;
    ShaderType shader_type;

    AgalError error(K kind, std::uint8_t operand = 0) const { return AgalError{kind, operand, token, shader_type, 0}; }

    // The number is in bits 0 to 15, the mask in 16 to 19 and the type in 24 to 27: 0x020F0001 is
    // type 2, mask 0xF, register 1.
    std::expected<DestField, AgalError> dest(std::uint32_t bits) const {
        auto type = register_type((bits >> 24) & 0xF);
        if (!type) return std::unexpected(error(K::InvalidRegisterType));
        return DestField{*type, Mask{std::uint8_t((bits >> 16) & 0xF)}, std::uint16_t(bits & 0xFFFF)};
    }

    std::expected<SourceField, AgalError> source(std::uint64_t bits) const {
        auto type = register_type((bits >> 32) & 0xF);
        auto index = register_type((bits >> 40) & 0xF);
        // The index type is checked even for a direct operand, so a bad code there refuses the
        // token although no index is used.
        if (!type || !index) return std::unexpected(error(K::InvalidRegisterType));
        SourceField f;
        f.reg_num = std::uint16_t(bits & 0xFFFF);
        f.indirect_offset = std::uint8_t(bits >> 16);
        f.swizzle = std::uint8_t(bits >> 24);
        f.register_type = *type;
        f.index_type = *index;
        f.index_select = std::uint8_t((bits >> 48) & 3);
        f.indirect = (bits >> 63) & 1;
        return f;
    }

    std::expected<SamplerField, AgalError> sampler(std::uint64_t bits) const {
        auto type = register_type((bits >> 32) & 0xF);
        if (!type) return std::unexpected(error(K::InvalidRegisterType));
        unsigned dimension = (bits >> 44) & 0xF, wrapping = (bits >> 52) & 0xF, mipmap = (bits >> 56) & 0xF,
                 filter = (bits >> 60) & 0xF;
        // These limits must match the enums, because the casts below and the name tables in
        // debug_text rely on them.
        if (dimension > 1 || wrapping > 3 || mipmap > 2 || filter > 5)
            return std::unexpected(error(K::InvalidSamplerField));
        SamplerField f;
        f.reg_num = std::uint16_t(bits & 0xFFFF);
        // The byte is signed: 0xFF becomes -1.
        f.texture_lod_bias = std::int8_t(std::uint8_t(bits >> 16));
        f.reg_type = *type;
        f.dimension = Dimension(dimension);
        f.special.ignore_sampler = (bits >> 50) & 1;
        f.wrapping = Wrapping(wrapping);
        f.mipmap = Mipmap(mipmap);
        f.filter = Filter(filter);
        return f;
    }

    std::optional<AgalError> dest_rule(const DestField& d) const {
        switch (d.register_type) {
            case RegisterType::Attribute: return error(K::WriteAttributeRegister);
            case RegisterType::Constant: return error(K::WriteConstantRegister);
            case RegisterType::Sampler: return error(K::WriteSamplerRegister);
            case RegisterType::FragmentRegister: return error(K::WriteFragmentRegister);
            default: return std::nullopt;
        }
    }

    std::optional<AgalError> source_rule(const SourceField& s, std::uint8_t operand) const {
        switch (s.register_type) {
            case RegisterType::Output: return error(K::ReadOutputRegister, operand);
            case RegisterType::Sampler: return error(K::SamplerRegisterAsSource, operand);
            case RegisterType::FragmentRegister: return error(K::FragmentRegisterAsSource, operand);
            default: break;
        }
        if (s.indirect) {
            // Tested before the register type, so a fragment program gets IndirectNotAllowed
            // whatever register it indexes.
            if (shader_type == ShaderType::Fragment) return error(K::IndirectNotAllowed, operand);
            if (s.register_type != RegisterType::Constant) return error(K::IndirectOnlyIntoConstants, operand);
        }
        return std::nullopt;
    }
};

}  // namespace

std::expected<AgalProgram, AgalError> parse_bytecode(std::span<const std::uint8_t> bytes) {
    auto fail = [](K kind) { return std::unexpected(AgalError{kind}); };
    if (bytes.empty()) return fail(K::EmptyProgram);
    if (bytes.size() < HEADER) return fail(K::ReadError);
    if (bytes[0] != 0xA0) return fail(K::InvalidHeader);
    AgalProgram program;
    program.version = u32_at(bytes, 1);
    if (program.version != 1 && program.version != 2) return fail(K::InvalidVersion);
    if (bytes[5] != 0xA1) return fail(K::InvalidHeader);
    if (bytes[6] >= 2) return fail(K::InvalidShaderType);
    program.shader_type = ShaderType(bytes[6]);

    std::size_t at = HEADER;
    // Tokens count from 1 in errors. Seven bytes alone skip the loop and give a program with no
    // tokens.
    for (std::size_t number = 1; at < bytes.size(); ++number, at += TOKEN) {
        // Guards all the reads below, the last of which ends at at + 24. A partial token at the
        // end is a ReadError.
        if (bytes.size() - at < TOKEN) return fail(K::ReadError);
        Reader r{number, program.shader_type};
        std::uint32_t op = u32_at(bytes, at);
        if (!known_opcode(op)) {
            AgalError e = r.error(K::InvalidOpcode);
            e.value = op;
            return std::unexpected(e);
        }
        Token t;
        t.opcode = Opcode(op);
        auto dest = PENNON_TRY(r.dest(u32_at(bytes, at + 4)));
        auto s1 = PENNON_TRY(r.source(u64_at(bytes, at + 8)));
        t.dest = dest;
        t.source1 = s1;
        std::uint64_t second = u64_at(bytes, at + 16);
        // Tex holds a sampler in its second source; the rules below may call std::get<SourceField>
        // just for the other opcodes.
        if (t.opcode == Opcode::Tex) {
            auto s = PENNON_TRY(r.sampler(second));
            t.source2 = s;
        } else {
            auto s = PENNON_TRY(r.source(second));
            t.source2 = s;
        }
        std::optional<AgalError> bad;
        // Rules cover the operands an opcode uses, in the order destination, first source, second
        // source, and the first breach is the one reported. For els and eif none apply.
        switch (t.opcode) {
            case Opcode::Els:
            case Opcode::Eif: break;
            case Opcode::Ife:
            case Opcode::Ine:
            case Opcode::Ifg:
            case Opcode::Ifl:
                if (!(bad = r.source_rule(t.source1, 1))) bad = r.source_rule(std::get<SourceField>(t.source2), 2);
                break;
            case Opcode::Kil: bad = r.source_rule(t.source1, 1); break;
            case Opcode::Tex:
                if (!(bad = r.dest_rule(t.dest))) bad = r.source_rule(t.source1, 1);
                break;
            default:
                if (!(bad = r.dest_rule(t.dest)) && !(bad = r.source_rule(t.source1, 1)))
                    bad = r.source_rule(std::get<SourceField>(t.source2), 2);
                break;
        }
        if (bad) return std::unexpected(*bad);
        program.tokens.push_back(t);
    }
    return program;
}

}  // namespace agal_ir
