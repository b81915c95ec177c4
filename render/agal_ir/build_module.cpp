/*
 * Turns a token list into GLSL text in a single pass. For a typical token, load builds expression
 * text for the sources, evaluate_expr puts the result in a local, and store appends assignments to
 * the block that current picks from a stack of open ifs. The register helpers collect declarations
 * at first use while the body grows, so print must run after the last token, when those lists are
 * complete. The first error ends the pass, and the caller gets that error instead of a partial
 * module.
 */
#include "render/agal_ir/build_module.hpp"

#include "render/agal_ir/shader_ir.hpp"

#include <fmt/format.h>

#include "base/try.hpp"

namespace agal_ir {
namespace {

using Result = std::expected<Expr, Error>;

// Returning the bare unexpected lets one helper serve functions with different success types,
// since it converts to any expected whose error type is Error.
std::unexpected<Error> unimplemented(std::string message) {
    return std::unexpected(Error{Error::Kind::Unimplemented, {}, std::move(message)});
}

// Size is the component count and isn't checked: it must lie in 0 to 4. Slot 0 only fills the
// table so that 1 to 4 index it directly.
const char* type_name(int size) {
    static const char* const NAMES[] = {"float", "float", "vec2", "vec3", "vec4"};
    return NAMES[size];
}

const char COMPONENT[] = "xyzw";

// One level of nesting. The bottom entry is normal and gathers the body of main in after_if; each
// entry above it is an if still waiting for its eif, with in_after_if telling which branch
// receives statements.
struct Entry {
    bool normal = true;
    Block after_if, after_else;
    bool in_after_if = true;
    std::string condition;
};

std::string entry_debug_text(const Entry& e) {
    if (e.normal) return "Normal";
    return fmt::format("IfElse {{ in_after_if: {}, condition: {} }}", e.in_after_if, e.condition);
}

class Builder {
public:
    // Program and formats are kept by reference and must outlive the builder. Members initialize
    // in declaration order, so vertex_ has to stay declared ahead of constants_, which reads it.
    Builder(const AgalProgram& program, const AttributeFormats& formats)
        : program_(program),
          formats_(formats),
          vertex_(program.shader_type == ShaderType::Vertex),
          temporaries_(program.version == 2 ? 26 : 8),
          varyings_(program.version == 2 ? 10 : 8),
          constants_(vertex_ ? VERTEX_CONSTANTS : FRAGMENT_CONSTANTS) {
        module_.stage = program.shader_type;
        // The bottom entry must exist before the first token: current, els and eif all read
        // stack_.back() without testing for an empty stack.
        stack_.emplace_back();
    }

    // Good for one call, since the module is moved out at the end. print reads the module's
    // varyings, so it has to come before that move.
    std::expected<AgalModule, Error> run() {
        for (const Token& t : program_.tokens) PENNON_TRY_VOID(token(t));
        // More than one entry means an if without its eif. Its statements sit in that entry and
        // not yet in the enclosing block, so printing now would lose them.
        if (stack_.size() > 1) return unimplemented("Unfinished if statement: " + entry_debug_text(stack_.back()));
        module_.glsl = print();
        return std::move(module_);
    }

private:
    // The reference points into the top stack entry, so take it afresh after a push or pop instead
    // of keeping it.
    Block& current() {
        Entry& top = stack_.back();
        if (top.normal || top.in_after_if) return top.after_if;
        return top.after_else;
    }

    // Emits a computed value into a local of its own, so each is evaluated once.
    Expr evaluate_expr(std::string text, int size, const char* type = nullptr) {
        // The counter runs across the whole shader, so names stay distinct in nested blocks too. A
        // call with size 3 as the fifth value declares "vec3 value4". Because the result is fixed
        // here, an add whose destination is also a source is computed in full before store changes
        // any component.
        std::string name = fmt::format("value{}", next_value_++);
        current().stmts.push_back(store_stmt(std::string(type ? type : type_name(size)) + " " + name, std::move(text)));
        return Expr{name, size};
    }

    std::expected<std::string, Error> temporary(unsigned n) {
        if (n >= temporaries_)
            return unimplemented(fmt::format("Temporary register {} past the {} temporaries", n, temporaries_));
        std::string name = fmt::format("temporary{}", n);
        // Bit n records that temporary n already has its declaration, so a second use adds none.
        // The limit of 26 fits the 32 bits. print declares these locals at the top of main, which
        // keeps a register first written inside an if visible after it.
        if (!(made_temps_ >> n & 1)) {
            made_temps_ |= std::uint32_t(1) << n;
            locals_.push_back(name);
        }
        return name;
    }

    // A vertex program's varying local (with its output), or a fragment program's input.
    std::expected<std::string, Error> varying(unsigned n) {
        // The number becomes a shader location: past the file it is no location a device has.
        if (n >= varyings_) return unimplemented(fmt::format("Varying register {} past the {} varyings", n, varyings_));
        std::string name = fmt::format("varying_{}", n);
        // The list doubles as the record of what is declared: a number found here has its local or
        // input already, and adding it twice would declare the same name twice.
        for (auto v : module_.varyings)
            if (v == n) return name;
        module_.varyings.push_back(std::uint16_t(n));
        // A vertex program works on a plain local and print copies it to the _out variable at the
        // end of main, so the varying can be written in parts or read back, and starts at zero.
        if (vertex_) {
            locals_.push_back(name);
            outputs_.push_back(fmt::format("layout(location = {}) out vec4 {}_out;", n, name));
        } else {
            inputs_.push_back(fmt::format("layout(location = {}) in vec4 {};", n, name));
        }
        return name;
    }

    // Names a register as an expression without emitting a statement; any declaration it needs is
    // added on first use. With widen, a short attribute is padded to four components; without it,
    // the result keeps the attribute's real size for the caller to check against.
    Result direct(RegisterType type, int n, bool widen) {
        switch (type) {
            case RegisterType::Attribute: {
                if (n >= 8) return unimplemented(fmt::format("Attribute register {} out of range", n));
                // A fragment stage has no attributes: its inputs at those locations are the varyings.
                if (!vertex_) return unimplemented(fmt::format("Attribute register {} read in a fragment program", n));
                auto format = formats_[std::size_t(n)];
                if (!format) return std::unexpected(Error{Error::Kind::MissingVertexAttributeData, {}, {}});
                // Float1 to Float4 are numbered 0 to 3, so adding one gives the component count.
                // Bytes4 is 4 and would come out as 5, hence its own case.
                int size = *format == VertexAttributeFormat::Bytes4 ? 4 : int(*format) + 1;
                std::string name = fmt::format("attribute{}", n);
                if (!(module_.attributes_read >> n & 1)) {
                    module_.attributes_read |= std::uint8_t(1u << n);
                    inputs_.push_back(fmt::format("layout(location = {}) in {} {};", n, type_name(size), name));
                }
                if (!widen || size == 4) return Expr{name, size};
                // Indexed by size, filling y and z with 0 and w with 1: a two-float attribute 0
                // becomes vec4(attribute0, 0.0, 1.0).
                static const char* const TAILS[] = {"", ", 0.0, 0.0, 1.0", ", 0.0, 1.0", ", 1.0"};
                return Expr{fmt::format("vec4({}{})", name, TAILS[size]), 4};
            }
            case RegisterType::Constant:
                if (std::size_t(n) >= constants_)
                    return unimplemented(fmt::format("Constant register {} past the {} registers", n, constants_));
                return Expr{fmt::format("constant_registers[{}]", n), 4};
            case RegisterType::Temporary: {
                auto name = PENNON_TRY(temporary(unsigned(n)));
                return Expr{name, 4};
            }
            case RegisterType::Varying: {
                auto name = PENNON_TRY(varying(unsigned(n)));
                return Expr{name, 4};
            }
            default: return unimplemented(fmt::format("Unimplemented source reg type {}", debug_text(type)));
        }
    }

    // Loads a source operand; `row` selects the following registers of a matrix.
    Result load(const SourceField& f, bool widen, int size, int row = 0) {
        Expr value;
        if (!f.indirect) {
            // The row is added before the range check, so a matrix starting at the last constant
            // fails on its second row instead of reading past the array.
            auto v = direct(f.register_type, f.reg_num + row, widen);
            if (!v) return v;
            value = *v;
        } else {
            if (f.register_type != RegisterType::Constant)
                return unimplemented(
                    fmt::format("Unimplemented register type in indirect mode {}", debug_text(f.register_type)));
            // Not widened, so the index register's size is the one its format gives, and a
            // single-float attribute is used without a component selector.
            auto index = direct(f.index_type, f.reg_num, false);
            if (!index) return index;
            std::string i = index->size == 1 ? index->text : index->text + "." + COMPONENT[f.index_select];
            if (index->size > 1 && f.index_select >= index->size)
                return unimplemented("Index component past the index register's value");
            uses_indirect_ = true;
            // The row joins the constant offset: temporary 0, component 2, offset 5 and row 1 give
            // agal_constant(temporary0.z, 6u). The index is known only when the shader runs, so
            // the range test lies in that GLSL function, which print adds when the flag is set.
            value = evaluate_expr(fmt::format("agal_constant({}, {}u)", i, f.indirect_offset + row), 4);
        }
        // A full vector in its own order needs no selector, which keeps the plain register name as
        // the text.
        if (f.swizzle == 0xE4 && size == 4 && value.size == 4) return value;
        std::string selectors;
        for (int c = 0; c < size; ++c) {
            // Takes the low pair first. 0x39 is 00 11 10 01, so the selectors come out as yzwx, or
            // yzw when size is 3.
            int from = (f.swizzle >> (2 * c)) & 3;
            // Reached by attributes loaded without widening: a two-float attribute read as xyz
            // stops here at component 2.
            if (from >= value.size)
                return unimplemented(
                    fmt::format("Swizzle reads component {} of a {}-component value", from, value.size));
            selectors += COMPONENT[from];
        }
        // The check above leaves only component 0 for a scalar, so a constructor that repeats it,
        // such as vec3(attribute0), gives the same result as the swizzle.
        if (value.size == 1) return Expr{fmt::format("{}({})", type_name(size), value.text), size};
        return Expr{value.text + "." + selectors, size};
    }

    // For opcodes whose second source is a register. std::get throws std::bad_variant_access if
    // the token holds a SamplerField instead.
    Result load2(const Token& t, bool widen, int size) { return load(std::get<SourceField>(t.source2), widen, size); }

    // Writes the masked components of a result to the destination. With dot, value must be a
    // scalar, and each masked component gets the same text. An empty mask emits nothing in either
    // mode.
    std::expected<void, Error> store(const DestField& d, const Expr& value, bool dot) {
        std::string target;
        switch (d.register_type) {
            case RegisterType::Temporary: {
                auto name = PENNON_TRY(temporary(d.reg_num));
                target = name;
                break;
            }
            // Output writes go to a local that print copies to gl_Position or fragment_color as
            // the last step, so they may be partial or repeated.
            case RegisterType::Output: target = "dest_temp"; break;
            case RegisterType::Varying:
                if (!vertex_) return unimplemented(fmt::format("Fragment program writes varying {}", d.reg_num));
                if (auto name = varying(d.reg_num)) target = *name;
                else return std::unexpected(name.error());
                break;
            default: return unimplemented("Unimplemented dest reg type: " + debug_text(d));
        }
        auto put = [&](int c, std::string v) {
            current().stmts.push_back(store_stmt(target + "." + COMPONENT[c], std::move(v)));
        };
        std::uint8_t mask = d.write_mask.bits & 0xF;
        if (dot) {
            for (int c = 0; c < 4; ++c)
                if (mask >> c & 1) put(c, value.text);
            return {};
        }
        if (mask == 0xF) {
            // A three-component result can't fill four: nrm, whose result is a vec3, is refused
            // with a full mask and accepted with xyz.
            if (value.size != 4)
                return unimplemented(fmt::format("A {}-component result stored with a full write mask", value.size));
            current().stmts.push_back(store_stmt(target, value.text));
            return {};
        }
        if (mask == 1 || mask == 2 || mask == 4 || mask == 8) {
            int c = mask == 1 ? 0 : mask == 2 ? 1 : mask == 4 ? 2 : 3;
            put(c, value.size == 1 ? value.text : value.text + ".x");
            return {};
        }
        // Components keep their place: mask xyz on value2 gives .x = value2.x, .y = value2.y and
        // .z = value2.z. Assignments already appended when a later component fails do no harm, as
        // the error discards the whole module.
        for (int c = 0; c < 4; ++c) {
            if (!(mask >> c & 1)) continue;
            if (c >= value.size)
                return unimplemented(
                    fmt::format("Write mask names component {} of a {}-component result", c, value.size));
            put(c, value.text + "." + COMPONENT[c]);
        }
        return {};
    }

    // Translates one token. Sources load before the destination is touched, and a failing load
    // returns from here at once through PENNON_TRY. The if opcodes change the stack, which decides
    // where the following tokens' statements go.
    std::expected<void, Error> token(const Token& t) {
        using O = Opcode;
        auto unary = [&](const char* fn) -> std::expected<void, Error> {
            auto a = PENNON_TRY(load(t.source1, true, 4));
            return store(t.dest, evaluate_expr(fmt::format("{}({})", fn, a.text), 4), false);
        };
        // Operands need no parentheses around an infix operator: load returns a name, an array
        // element, a constructor or function-style text with an optional swizzle, not an open
        // expression.
        auto binary = [&](const char* op, bool function, bool boolean = false) -> std::expected<void, Error> {
            auto a = PENNON_TRY(load(t.source1, true, 4));
            auto b = PENNON_TRY(load2(t, true, 4));
            std::string text =
                function ? fmt::format("{}({}, {})", op, a.text, b.text) : fmt::format("{} {} {}", a.text, op, b.text);
            // GLSL's vector comparisons return a bvec4; the constructor turns true into 1.0 and
            // false into 0.0, so the result can be stored in a register.
            if (boolean) text = "vec4(" + text + ")";
            return store(t.dest, evaluate_expr(std::move(text), 4), false);
        };
        switch (t.opcode) {
            case O::Mov: {
                auto a = PENNON_TRY(load(t.source1, true, 4));
                return store(t.dest, a, false);
            }
            case O::Add: return binary("+", false);
            case O::Sub: return binary("-", false);
            case O::Mul: return binary("*", false);
            case O::Div: return binary("/", false);
            case O::Rcp: {
                auto a = PENNON_TRY(load(t.source1, true, 4));
                return store(t.dest, evaluate_expr("vec4(1.0) / " + a.text, 4), false);
            }
            case O::Min: return binary("min", true);
            case O::Max: return binary("max", true);
            case O::Frc: return unary("fract");
            case O::Sqt: return unary("sqrt");
            case O::Rsq: return unary("inversesqrt");
            case O::Log: return unary("log2");
            case O::Exp: return unary("exp2");
            case O::Sin: return unary("sin");
            case O::Cos: return unary("cos");
            case O::Abs: return unary("abs");
            case O::Neg: return unary("-");
            case O::Sat: {
                auto a = PENNON_TRY(load(t.source1, true, 4));
                return store(t.dest, evaluate_expr(fmt::format("clamp({}, 0.0, 1.0)", a.text), 4), false);
            }
            case O::Pow: return binary("pow", true);
            case O::Nrm: {
                // Only three components take part in the length, so w of the source has no effect,
                // and the result is a vec3 that store won't write to w.
                auto a = PENNON_TRY(load(t.source1, true, 3));
                return store(t.dest, evaluate_expr(fmt::format("normalize({})", a.text), 3), false);
            }
            case O::Crs: {
                auto a = PENNON_TRY(load(t.source1, true, 3));
                auto b = PENNON_TRY(load2(t, true, 3));
                // cross works on vec3; the added w of 1.0 makes the result four wide, so any write
                // mask is accepted.
                return store(t.dest, evaluate_expr(fmt::format("vec4(cross({}, {}), 1.0)", a.text, b.text), 4), false);
            }
            case O::Dp3:
            case O::Dp4: {
                int n = t.opcode == O::Dp3 ? 3 : 4;
                // dp3 keeps attributes at their real size, so one too short for its swizzle is
                // reported by load. dp4 reads w, which widening supplies as 1.0 for shorter
                // attributes.
                bool widen = t.opcode == O::Dp4;
                auto a = PENNON_TRY(load(t.source1, widen, n));
                auto b = PENNON_TRY(load2(t, widen, n));
                return store(t.dest, evaluate_expr(fmt::format("dot({}, {})", a.text, b.text), 1), true);
            }
            case O::M33:
            case O::M44:
            case O::M34: {
                // rows counts the registers read and length the components used of each: m33 is 3
                // by 3, m34 is 3 by 4, m44 is 4 by 4. A matrix at constant 4 under m34 reads
                // constants 4, 5 and 6.
                int rows = t.opcode == O::M44 ? 4 : 3, length = t.opcode == O::M33 ? 3 : 4;
                const SourceField& first = std::get<SourceField>(t.source2);
                std::string matrix = t.opcode == O::M33 ? "mat3(" : t.opcode == O::M44 ? "mat4(" : "mat3x4(";
                for (int i = 0; i < rows; ++i) {
                    auto r = PENNON_TRY(load(first, false, length, i));
                    matrix += (i ? ", " : "") + r.text;
                }
                auto v = PENNON_TRY(load(t.source1, true, length));
                // GLSL constructors fill a matrix by columns, so each register becomes a column,
                // and with the vector on the left each result component is the dot product of the
                // vector and one register. Swapping the operands would transpose the matrix. The
                // closing parenthesis ends the constructor opened above.
                std::string product = fmt::format("{} * {})", v.text, matrix);
                // Three registers give a vec3; w is set to 1.0 to make up the four components
                // evaluate_expr is told of.
                if (rows == 3) product = "vec4(" + product + ", 1.0)";
                return store(t.dest, evaluate_expr(product, 4), false);
            }
            case O::Ddx:
            case O::Ddy:
                if (vertex_) return unimplemented("Derivative in a vertex program");
                return unary(t.opcode == O::Ddx ? "dFdx" : "dFdy");
            case O::Ife:
            case O::Ine:
            case O::Ifg:
            case O::Ifl: {
                static const char* const TESTS[] = {"equal", "notEqual", "greaterThan", "lessThan"};
                auto a = PENNON_TRY(load(t.source1, true, 4));
                auto b = PENNON_TRY(load2(t, true, 4));
                const char* test = TESTS[unsigned(t.opcode) - unsigned(O::Ife)];
                // The branch is taken when all four components pass. ifg is 0x1E, two past ife, so
                // its test is greaterThan. The bool is emitted before the push below, which puts
                // it in the enclosing block, where the if statement can see it.
                Expr c = evaluate_expr(fmt::format("all({}({}, {}))", test, a.text, b.text), 1, "bool");
                Entry e;
                e.normal = false;
                e.condition = c.text;
                stack_.push_back(std::move(e));
                return {};
            }
            case O::Els: {
                Entry& top = stack_.back();
                if (top.normal) return unimplemented("'els' opcode without matching 'if'");
                if (!top.in_after_if) return unimplemented("Multiple' els' opcodes for single 'if' opcode");
                // The branch filled so far stays in after_if, and from here current hands out
                // after_else.
                top.in_after_if = false;
                return {};
            }
            case O::Eif: {
                if (stack_.back().normal)
                    return unimplemented("Eif opcode without matching 'if': " + entry_debug_text(stack_.back()));
                // The entry must leave the stack before current is called, or the finished if
                // would be appended to its own branch instead of the block around it.
                Entry top = std::move(stack_.back());
                stack_.pop_back();
                current().stmts.push_back(if_stmt(top.condition, std::move(top.after_if), std::move(top.after_else)));
                return {};
            }
            case O::Kil: {
                std::uint8_t s = t.source1.swizzle;
                // These four values repeat one component: x, y, z or w in all places. That makes
                // the .x tested below the chosen component, as in temporary0.yyyy.x for 0x55.
                if (s != 0x00 && s != 0x55 && s != 0xAA && s != 0xFF)
                    return unimplemented(
                        fmt::format("Kil op with source swizzle involving multiple distinct components: {}", s));
                if (vertex_) return unimplemented("Kil op in a vertex program");
                auto a = PENNON_TRY(load(t.source1, false, 4));
                Block kill;
                kill.stmts.push_back(discard_stmt());
                current().stmts.push_back(if_stmt(a.text + ".x < 0.0", std::move(kill)));
                return {};
            }
            case O::Tex: return sample(t);
            case O::Sge: return binary("greaterThanEqual", true, true);
            case O::Slt: return binary("lessThan", true, true);
            case O::Seq: return binary("equal", true, true);
            case O::Sne: return binary("notEqual", true, true);
        }
        // Reached by a number cast to Opcode that has no enumerator, such as 0x22.
        return unimplemented(fmt::format("Unknown opcode {}", unsigned(t.opcode)));
    }

    // Emits one texture lookup, declaring the texture and its sampler the first time their number
    // appears. Repeating the declarations would define the same names twice.
    std::expected<void, Error> sample(const Token& t) {
        const SamplerField& f = std::get<SamplerField>(t.source2);
        if (f.reg_type != RegisterType::Sampler) return unimplemented("Invalid sample register type " + debug_text(f));
        if (f.reg_num >= 8) return unimplemented(fmt::format("Sampler {} out of range", f.reg_num));
        // The texture's kind is fixed by the first sampling of its number; the
        // coordinates follow the texture so later samplings stay valid.
        Dimension dimension = f.dimension;
        bool found = false;
        for (const SamplerUse& u : module_.samplers)
            if (u.number == f.reg_num) dimension = u.dimension, found = true;
        if (!found) {
            module_.samplers.push_back({f.reg_num, dimension});
            const char* kind = dimension == Dimension::Cube ? "textureCube" : "texture2D";
            // The offsets follow the binding layout in the header: sampler 3 lands on binding 5
            // and texture 3 on binding 13. The limit of 8 above keeps the two ranges from meeting.
            globals_.push_back(
                fmt::format("layout(set = 0, binding = {}) uniform {} texture{};", f.reg_num + 10, kind, f.reg_num));
            globals_.push_back(
                fmt::format("layout(set = 0, binding = {}) uniform sampler sampler{};", f.reg_num + 2, f.reg_num));
        }
        auto a = PENNON_TRY(load(t.source1, false, 4));
        bool cube = dimension == Dimension::Cube;
        // Vulkan GLSL joins the separate texture and sampler at the point of use. The constructor
        // and the coordinate count must both fit the declared kind: a direction of three
        // components for a cube, two for a flat texture.
        std::string text = fmt::format("texture({}(texture{}, sampler{}), {}.{})", cube ? "samplerCube" : "sampler2D",
                                       f.reg_num, f.reg_num, a.text, cube ? "xyz" : "xy");
        return store(t.dest, evaluate_expr(std::move(text), 4), false);
    }

    // Joins the collected parts in the order GLSL needs, each name declared ahead of its use: the
    // constant block, then agal_constant, which reads it, then main.
    std::string print() const {
        std::string out = "#version 450\n";
        out += fmt::format(
            "layout(set = 0, binding = {}, std140) uniform ConstantRegisters {{\n"
            "    vec4 constant_registers[{}];\n}};\n",
            vertex_ ? 0 : 1, constants_);
        for (const auto& g : globals_) out += g + "\n";
        for (const auto& i : inputs_) out += i + "\n";
        if (vertex_)
            for (const auto& o : outputs_) out += o + "\n";
        else out += "layout(location = 0) out vec4 fragment_color;\n";
        // The upper clamp bounds the float before it becomes a uint, so adding the offset can't
        // wrap round. In a fragment program with 28 constants, index 27 with offset 1 gives 28,
        // fails the test and yields zeros.
        if (uses_indirect_)
            out += fmt::format(
                "// Indices outside the register file read zeros.\n"
                "vec4 agal_constant(float index, uint offset) {{\n"
                "    uint i = uint(clamp(index, 0.0, 65536.0)) + offset;\n"
                "    return i < {}u ? constant_registers[i] : vec4(0.0);\n}}\n",
                constants_);
        out += "void main() {\n    vec4 dest_temp = vec4(0.0);\n";
        for (const auto& l : locals_) out += "    vec4 " + l + " = vec4(0.0);\n";
        // Only the bottom entry is left by now, since run refuses open ifs, and its after_if holds
        // the whole body.
        print_block(stack_.front().after_if, 1, out);
        if (vertex_) {
            out += "    gl_Position = dest_temp;\n";
            // These copies come after the body so that the outputs carry the locals' final values.
            for (auto v : module_.varyings) out += fmt::format("    varying_{0}_out = varying_{0};\n", v);
        } else {
            out += "    fragment_color = dest_temp;\n";
        }
        return out + "}\n";
    }

    const AgalProgram& program_;
    const AttributeFormats& formats_;
    bool vertex_;
    unsigned temporaries_;
    unsigned varyings_;
    std::size_t constants_;
    AgalModule module_;
    std::vector<Entry> stack_;
    std::vector<std::string> globals_, inputs_, outputs_, locals_;
    // Bit n is set once temporary n is in locals_.
    std::uint32_t made_temps_ = 0;
    unsigned next_value_ = 0;
    bool uses_indirect_ = false;
};

}  // namespace

// Codes 0 to 4 match the enum's values. Any larger byte, not just 255, leaves the entry empty, and
// a program that reads that attribute then fails with MissingVertexAttributeData.
AttributeFormats attribute_formats_from_bytes(const std::array<std::uint8_t, 8>& codes) {
    AttributeFormats formats;
    for (std::size_t i = 0; i < 8; ++i)
        if (codes[i] <= 4) formats[i] = VertexAttributeFormat(codes[i]);
    return formats;
}

// The Agal kind reads the nested error and Unimplemented the message; the fields a kind doesn't
// use are left out of the text.
std::string debug_text(const Error& error) {
    switch (error.kind) {
        case Error::Kind::Agal: return "Agal(" + debug_text(error.agal) + ")";
        case Error::Kind::MissingVertexAttributeData: return "MissingVertexAttributeData";
        case Error::Kind::Unimplemented: return "Unimplemented(\"" + error.message + "\")";
    }
    return "Unknown";
}

// A new Builder per call keeps declarations and value numbers from one program out of the next.
// Its references are used only until run returns, so temporaries are fine as arguments.
std::expected<AgalModule, Error> IrBuilder::build_module(const AgalProgram& program, const AttributeFormats& formats) {
    return Builder(program, formats).run();
}

}  // namespace agal_ir
