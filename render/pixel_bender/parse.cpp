/*
 * Turns a stream of opcode-led records into a PixelBenderShader in a single forward pass.
 * parse_shader reads one opcode at a time and pulls the record's fields through Reader, which
 * holds the position and the first error; the register helpers then unpack those fields into
 * PixelBenderReg values. Metadata waits in a pending list until apply_metadata hands it to the
 * parameter before it, or to the shader itself. An error ends the loop and the partly built shader
 * is dropped, so callers get either a whole kernel or one error.
 */
#include "render/pixel_bender/parse.hpp"

#include <bit>
#include <cstring>
#include <optional>

namespace pennon_pixel_bender {
namespace {

using K = PixelBenderParsingError::Kind;
using Err = PixelBenderParsingError;

// Cursor with a sticky error. A read past the end gives 0 or an empty string, so a caller can read
// several fields in a row and check error once, before using them. at must stay within
// bytes.size(), or the subtractions in need and skip would wrap.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    std::optional<Err> error;

    bool need(std::size_t n) {
        if (bytes.size() - at >= n) return true;
        // Jumping to the end makes the following reads fail as well, so a short record can't be
        // read as a different one.
        at = bytes.size();
        if (!error) error = Err{K::Io, "failed to fill whole buffer"};
        return false;
    }
    std::uint8_t u8() { return need(1) ? bytes[at++] : 0; }
    // Integers are little-endian: the bytes 01 80 give 0x8001.
    std::uint16_t u16() {
        if (!need(2)) return 0;
        std::uint16_t v = std::uint16_t(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return v;
    }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        std::uint32_t v = std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                          std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
        at += 4;
        return v;
    }
    // Floats are big-endian, unlike the integers: 3F 80 00 00 gives 0x3F800000, which is 1.0.
    float f32_be() {
        if (!need(4)) return 0;
        std::uint32_t v = std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                          std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
        at += 4;
        return std::bit_cast<float>(v);
    }
    // Stops at the end of the data without setting an error, so the last record may lack its
    // trailing padding.
    void skip(std::size_t n) { at += std::min(n, bytes.size() - at); }
    // Bytes are Latin-1 code points, kept as UTF-8.
    std::string string() {
        std::string out;
        while (true) {
            // The text must end in a zero byte; if the data runs out first, the partial text is
            // dropped and the error is Io.
            if (!need(1)) return {};
            std::uint8_t b = bytes[at++];
            if (b == 0) return out;
            if (b < 0x80) {
                out += char(b);
            } else {
                // Two-byte UTF-8 form: 0xE9 becomes C3 (0xC0 | 3) and A9 (0x80 | 0x29).
                out += char(0xC0 | b >> 6);
                out += char(0x80 | (b & 0x3F));
            }
        }
    }
    // Keeps an earlier error, so a complaint about zero-filled fields can't hide the short read
    // that caused them.
    void fail(K kind, std::string detail = {}) {
        if (!error) error = Err{kind, std::move(detail)};
    }
};

// A source register as stored, three bytes: a field with the register number and kind, then the
// swizzle.
struct Operand {
    std::uint16_t field = 0;
    std::uint8_t swizzle = 0;
};

Operand operand(Reader& r) {
    Operand o;
    o.field = r.u16();
    o.swizzle = r.u8();
    return o;
}

// Bit 15 picks the register file and the low 15 bits are the index: 0x8003 is int register 3,
// 0x0003 float register 3.
PixelBenderRegKind kind_of(std::uint16_t field) {
    return field & 0x8000 ? PixelBenderRegKind::Int : PixelBenderRegKind::Float;
}

// The swizzle holds four 2-bit channel numbers, first channel in the top bits. 0x1B is 00 01 10
// 11, so a count of 4 gives R, G, B, A and a count of 2 gives R, G. Channels may repeat or come in
// any order. count must be 1 to 4, or the shift goes negative.
PixelBenderReg src_reg(Operand o, int count) {
    PixelBenderReg reg{std::uint32_t(o.field & 0x7FFF), {}, kind_of(o.field)};
    for (int k = 0; k < count; ++k) reg.channels.push_back(PixelBenderRegChannel((o.swizzle >> (6 - 2 * k)) & 3));
    return reg;
}

bool valid_utf8(const std::string& s, std::string& why) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = std::uint8_t(s[i]);
        // n is the number of continuation bytes the lead byte calls for; -1 marks a byte that
        // can't lead, such as a stray 0x80 or 0xF8 and up.
        int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        std::uint32_t cp = n == 0 ? b : n == 1 ? b & 0x1F : n == 2 ? b & 0x0F : b & 0x07;
        if (n < 0) {
            why = "invalid utf-8 sequence of 1 bytes from index " + std::to_string(i);
            return false;
        }
        // Checked before the loop below, which indexes up to i + n. E2 82 at the end of the string
        // has n = 2 but one byte left, so it is incomplete.
        if (i + std::size_t(n) >= s.size()) {
            why = "incomplete utf-8 byte sequence from index " + std::to_string(i);
            return false;
        }
        for (int k = 1; k <= n; ++k) {
            auto c = std::uint8_t(s[i + std::size_t(k)]);
            if ((c & 0xC0) != 0x80) {
                why = "invalid utf-8 sequence of " + std::to_string(k) + " bytes from index " + std::to_string(i);
                return false;
            }
            cp = cp << 6 | (c & 0x3F);
        }
        static const std::uint32_t MIN[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, surrogates and values past the Unicode range. C0 80 decodes to
        // 0, below the 0x80 minimum for two bytes; ED A0 80 decodes to the surrogate 0xD800.
        if (cp < MIN[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            why = "invalid utf-8 sequence of 1 bytes from index " + std::to_string(i);
            return false;
        }
        i += std::size_t(n) + 1;
    }
    return true;
}

// Reads the payload for a type code, one element at a time in stored order. A short read still
// returns a value, partly zero, so callers must check r.error; none comes back only for a code
// outside 1 to 16.
std::optional<PixelBenderType> read_value(Reader& r, std::uint8_t type) {
    auto floats = [&](auto value) {
        for (auto& f : value.v) f = r.f32_be();
        return PixelBenderType(value);
    };
    auto shorts = [&](auto value) {
        for (auto& s : value.v) s = std::int16_t(r.u16());
        return PixelBenderType(value);
    };
    switch (type) {
        case 1: return floats(TFloat{});
        case 2: return floats(TFloat2{});
        case 3: return floats(TFloat3{});
        case 4: return floats(TFloat4{});
        case 5: return floats(TFloat2x2{});
        case 6: return floats(TFloat3x3{});
        case 7: return floats(TFloat4x4{});
        case 8: return shorts(TInt{});
        case 9: return shorts(TInt2{});
        case 10: return shorts(TInt3{});
        case 11: return shorts(TInt4{});
        case 12: return PixelBenderType(TString{r.string()});
        case 13: return shorts(TBool{});
        // Bools are stored as 16-bit values like ints, one per component.
        case 14: return shorts(TBool2{});
        case 15: return shorts(TBool3{});
        case 16: return shorts(TBool4{});
        default: return std::nullopt;
    }
}

// Metadata follows the parameter it describes, and what comes before the first parameter belongs
// to the shader. For meta A, param p, meta B, param q, meta C: A goes to the shader, B to p and C
// to q. Texture parameters can't hold metadata, so a non-empty list after one is an error.
void apply_metadata(Reader& r, PixelBenderShader& shader, std::vector<PixelBenderMetadata>& pending) {
    std::vector<PixelBenderMetadata> taken = std::move(pending);
    // A moved-from vector has no promised contents; clearing it makes sure the next parameter
    // starts with none.
    pending.clear();
    if (shader.params.empty()) {
        shader.metadata = std::move(taken);
    } else if (auto* normal = std::get_if<NormalParam>(&shader.params.back())) {
        normal->metadata = std::move(taken);
    } else if (!taken.empty()) {
        r.fail(K::Malformed,
               "Tried to apply metadata to texture parameter " + std::get<TextureParam>(shader.params.back()).name);
    }
}

// Opcodes that share the one-source, one-destination layout. The gap from 0x30 to 0x36 holds
// sampling, loads, select and branches, which have layouts of their own.
bool is_normal(std::uint8_t op) { return (op >= 0x01 && op <= 0x2f) || (op >= 0x37 && op <= 0x3e); }

}  // namespace

// The mask has R in its highest bit: 0b1010 gives R and B. Unlike a swizzle it can't reorder or
// repeat channels, and a mask of 0 gives a register with no channels.
PixelBenderReg read_dst_reg(std::uint16_t field, std::uint8_t mask) {
    PixelBenderReg reg{std::uint32_t(field & 0x7FFF), {}, kind_of(field)};
    if (mask & 8) reg.channels.push_back(PixelBenderRegChannel::R);
    if (mask & 4) reg.channels.push_back(PixelBenderRegChannel::G);
    if (mask & 2) reg.channels.push_back(PixelBenderRegChannel::B);
    if (mask & 1) reg.channels.push_back(PixelBenderRegChannel::A);
    return reg;
}

std::string PixelBenderParsingError::text() const {
    switch (kind) {
        case K::InvalidConditionalRegisterKind: return "Invalid conditional register kind";
        case K::IncompatibleRegisterKinds: return "Incompatible register kinds";
        case K::UnsupportedRegisterKinds: return "Unsupported register kinds for opcode";
        case K::MissingOutputParameter: return "Missing output parameter";
        case K::Io: return "IO error: " + detail;
        case K::Utf8: return "UTF-8 error: " + detail;
        case K::Malformed: return detail;
    }
    return detail;
}

std::expected<PixelBenderShader, PixelBenderParsingError> parse_shader(std::span<const std::uint8_t> bytes) {
    Reader r{bytes, 0, std::nullopt};
    PixelBenderShader shader;
    std::vector<PixelBenderMetadata> pending;
    static const PixelBenderRegChannel MATRIX[] = {PixelBenderRegChannel::M2x2, PixelBenderRegChannel::M3x3,
                                                   PixelBenderRegChannel::M4x4};
    while (!r.error && r.at < bytes.size()) {
        // This local hides the namespace op for plain uses, but op::Nop still works because lookup
        // before :: ignores variables.
        std::uint8_t op = r.u8();
        if (op == 0x00) {
            std::uint32_t a = r.u32();
            std::uint16_t b = r.u16();
            if (!r.error && (a != 0 || b != 0)) r.fail(K::Malformed, "Nop with non-zero fields");
            shader.operations.push_back(op::Nop{});
        } else if (is_normal(op)) {
            std::uint16_t dfield = r.u16();
            std::uint8_t control = r.u8();
            Operand s = operand(r);
            r.skip(1);
            if (r.error) break;
            // The control byte packs source channel count minus one (bits 0-1), matrix size (bits
            // 2-3) and destination mask (bits 4-7). 0xF3 means four source channels and all four
            // destination channels; 0x04 means a 2x2 matrix source with no mask.
            int n = control & 3, m = (control >> 2) & 3;
            std::uint8_t mask = control >> 4;
            op::Normal normal;
            normal.opcode = Opcode(op);
            if (m == 0) {
                normal.src = src_reg(s, n + 1);
                normal.dst = read_dst_reg(dfield, mask);
            } else {
                if (s.swizzle != 0 || n != 0) {
                    r.fail(K::Malformed, "Matrix operand with a swizzle or channel count");
                    break;
                }
                normal.src = PixelBenderReg{std::uint32_t(s.field & 0x7FFF), {MATRIX[m - 1]}, kind_of(s.field)};
                // An empty mask means the result is a matrix of the source's size; a set mask
                // means it is a vector, as when a matrix multiplies a vector.
                normal.dst = mask ? read_dst_reg(dfield, mask)
                                  : PixelBenderReg{std::uint32_t(dfield & 0x7FFF), {MATRIX[m - 1]}, kind_of(dfield)};
            }
            // These are Sign and Ceil, which are accepted on float registers only.
            if ((op == 0x19 || op == 0x1b) &&
                (normal.dst.kind == PixelBenderRegKind::Int || normal.src.kind == PixelBenderRegKind::Int)) {
                r.fail(K::UnsupportedRegisterKinds);
                break;
            }
            shader.operations.push_back(std::move(normal));
        } else if (op == 0x30 || op == 0x31) {
            std::uint16_t dfield = r.u16();
            std::uint8_t control = r.u8();
            Operand s = operand(r);
            std::uint8_t tf = r.u8();
            if (r.error) break;
            // The source always gives two channels, the sampling coordinates; the low nibble of
            // control is not looked at.
            PixelBenderReg dst = read_dst_reg(dfield, control >> 4), src = src_reg(s, 2);
            if (op == 0x30) shader.operations.push_back(op::SampleNearest{dst, src, tf});
            else shader.operations.push_back(op::SampleLinear{dst, src, tf});
        } else if (op == 0x32) {
            std::uint16_t dfield = r.u16();
            std::uint8_t control = r.u8();
            if (r.error) break;
            if (control & 0xF) {
                r.fail(K::Malformed, "LoadIntOrFloat control byte with a non-zero low nibble");
                break;
            }
            PixelBenderReg dst = read_dst_reg(dfield, control >> 4);
            // The destination's kind decides how the four payload bytes are read: little-endian
            // integer or big-endian float.
            if (dst.kind == PixelBenderRegKind::Int) {
                auto v = std::int32_t(r.u32());
                if (!r.error) shader.operations.push_back(op::LoadInt{dst, v});
            } else {
                float v = r.f32_be();
                if (!r.error) shader.operations.push_back(op::LoadFloat{dst, v});
            }
        } else if (op == 0x33) {
            std::uint16_t dfield = r.u16();
            std::uint8_t control = r.u8();
            // The condition comes first in the stream, then the two sources, while op::Select
            // lists it third.
            Operand c = operand(r);
            r.skip(1);
            Operand s1 = operand(r);
            r.skip(1);
            Operand s2 = operand(r);
            r.skip(1);
            if (r.error) break;
            if (control & 0xF) {
                r.fail(K::Malformed, "Select control byte with a non-zero low nibble");
                break;
            }
            op::Select sel{src_reg(s1, 1), src_reg(s2, 1), src_reg(c, 1), read_dst_reg(dfield, control >> 4)};
            if (sel.condition.kind != PixelBenderRegKind::Int) {
                r.fail(K::InvalidConditionalRegisterKind);
                break;
            }
            // Both sources must be in the destination's register file, since Select carries no
            // conversion.
            if (sel.dst.kind != sel.src1.kind || sel.dst.kind != sel.src2.kind) {
                r.fail(K::IncompatibleRegisterKinds);
                break;
            }
            shader.operations.push_back(std::move(sel));
        } else if (op == 0x34) {
            r.skip(3);
            Operand c = operand(r);
            r.skip(1);
            if (r.error) break;
            PixelBenderReg cond = src_reg(c, 1);
            if (cond.kind != PixelBenderRegKind::Int) {
                r.fail(K::InvalidConditionalRegisterKind);
                break;
            }
            shader.operations.push_back(op::If{std::move(cond)});
        } else if (op == 0x35 || op == 0x36) {
            r.skip(7);
            if (op == 0x35) shader.operations.push_back(op::Else{});
            else shader.operations.push_back(op::EndIf{});
        } else if (op == 0xa0 || op == 0xa2) {
            std::uint8_t type = r.u8();
            if (r.error) break;
            if (type < 1 || type > 16) {
                r.fail(K::Malformed, "Unexpected meta type " + std::to_string(type));
                break;
            }
            std::string key = r.string();
            // With the type checked above, read_value returns a value here, so the dereference
            // below can't meet an empty optional.
            auto value = read_value(r, type);
            if (r.error) break;
            pending.push_back({std::move(key), std::move(*value), op == 0xa2});
        } else if (op == 0xa1) {
            std::uint8_t qualifier = r.u8(), type = r.u8();
            std::uint16_t field = r.u16();
            std::uint8_t mask = r.u8();
            if (r.error) break;
            if (type < 1 || type > 16) {
                r.fail(K::Malformed, "Unexpected param type " + std::to_string(type));
                break;
            }
            NormalParam p;
            p.qualifier = qualifier == 2 ? PixelBenderParamQualifier::Output : PixelBenderParamQualifier::Input;
            p.param_type = PixelBenderTypeCode(type);
            if (type >= 5 && type <= 7) {
                // A matrix parameter stores its size in the mask: type 5 (2x2) needs 2, type 6
                // needs 3, type 7 needs 4.
                if (mask != type - 3) {
                    r.fail(K::Malformed, "Matrix parameter with a mask other than its size");
                    break;
                }
                p.reg = PixelBenderReg{field, {MATRIX[type - 5]}, PixelBenderRegKind::Float};
            } else {
                if (mask >> 4) {
                    r.fail(K::Malformed, "Parameter mask with a non-zero high nibble");
                    break;
                }
                p.reg = read_dst_reg(field, mask);
            }
            p.name = r.string();
            if (r.error) break;
            // Must run before the push: the pending metadata belongs to the parameter that is
            // still last in the list.
            apply_metadata(r, shader, pending);
            shader.params.push_back(std::move(p));
        } else if (op == 0xa3) {
            TextureParam t;
            t.index = r.u8();
            t.channels = r.u8();
            t.name = r.string();
            if (r.error) break;
            apply_metadata(r, shader, pending);
            shader.params.push_back(std::move(t));
        } else if (op == 0xa4) {
            std::uint16_t length = r.u16();
            // The name is copied straight from the buffer, not through a Reader read, so its
            // length must be checked first. It is length-prefixed UTF-8, where the other strings
            // are zero-terminated Latin-1.
            if (!r.need(length)) break;
            std::string name(reinterpret_cast<const char*>(bytes.data() + r.at), length);
            r.at += length;
            std::string why;
            if (!valid_utf8(name, why)) {
                r.fail(K::Utf8, why);
                break;
            }
            shader.name = std::move(name);
        } else if (op == 0xa5) {
            auto v = std::int32_t(r.u32());
            if (!r.error) shader.version = v;
        } else {
            // A record's length depends on its opcode, so after an unknown one there is no way to
            // find the next record.
            r.fail(K::Malformed, "Unknown opcode");
        }
    }
    // Metadata after the last parameter has no later parameter record to trigger this, so it is
    // handed over here.
    if (!r.error) apply_metadata(r, shader, pending);
    if (r.error) return std::unexpected(*r.error);
    // At least one output is required, so empty input ends in MissingOutputParameter too.
    for (const auto& p : shader.params)
        if (auto* n = std::get_if<NormalParam>(&p); n && n->qualifier == PixelBenderParamQualifier::Output)
            return shader;
    return std::unexpected(Err{K::MissingOutputParameter, {}});
}

const char* type_text(PixelBenderTypeCode code) {
    static const char* const TEXTS[] = {"float",     "float2", "float3", "float4", "matrix2x2", "matrix3x3",
                                        "matrix4x4", "int",    "int2",   "int3",   "int4",      "string",
                                        "bool",      "bool2",  "bool3",  "bool4"};
    // Type codes start at 1, hence the shift: code 8 picks TEXTS[7], "int".
    auto n = unsigned(code);
    return n >= 1 && n <= 16 ? TEXTS[n - 1] : "unknown";
}

ParsedShader::ParsedShader(PixelBenderShader shader) : shader_(std::move(shader)) {}
ParsedShader::~ParsedShader() = default;
const PixelBenderShader& ParsedShader::parsed_shader() const { return shader_; }

}  // namespace pennon_pixel_bender
