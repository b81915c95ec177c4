/*
 * Translates a parsed Pixel Bender kernel into the text of a GLSL fragment shader. Registers
 * become vec4 and ivec4 locals; each operation loads its operands into fresh locals, computes a
 * value and stores it through the destination's channels. Statements gather in a stack of blocks,
 * one entry per open if, and closing an if folds its entry into the block around it. Register and
 * texture numbers are collected along the way, so the declarations can be printed only after the
 * last statement is built. The first failure ends the translation and is returned as a
 * TranslateError.
 */
#include "render/pixelbender_ir/shader_builder.hpp"

#include "render/agal_ir/shader_ir.hpp"

#include <fmt/format.h>

#include <bit>
#include <climits>
#include <map>
#include <set>

namespace pennon_pixelbender_ir {
namespace {

using namespace pennon_pixel_bender;
using agal_ir::Block;
using agal_ir::if_stmt;
using agal_ir::store_stmt;
using Channel = PixelBenderRegChannel;

// Indexed by a channel's number, R to A giving x to w; matrix channels must be filtered out before
// the lookup.
const char PB_COMPONENT[] = "xyzw";

// A computed value: its GLSL text (a local), base kind and shape.
struct Val {
    // Left empty in the shapes handed to evaluate(), which fills in the name of the new local.
    std::string text;
    char base = 'f';  // 'f' float, 'i' int, 'b' bool
    int size = 4;     // vector components (1 a scalar)
    // When this is non-zero the value is a matrix, and size is 0 and must not be used.
    int mat = 0;      // 2, 3 or 4 for a square float matrix
};

// The matrix test comes first because a matrix has size 0, which would pick the empty name. An int
// value of size 2 gives "ivec2".
std::string pb_value_type(const Val& v) {
    if (v.mat) return fmt::format("mat{}", v.mat);
    static const char* const F[] = {"", "float", "vec2", "vec3", "vec4"};
    static const char* const I[] = {"", "int", "ivec2", "ivec3", "ivec4"};
    static const char* const B[] = {"", "bool", "bvec2", "bvec3", "bvec4"};
    return (v.base == 'f' ? F : v.base == 'i' ? I : B)[v.size];
}

std::string channel_text(Channel c) {
    static const char* const NAMES[] = {"R", "G", "B", "A", "M2x2", "M3x3", "M4x4"};
    // A number outside the table falls back to "R", which keeps the lookup in bounds even while an
    // error message is being built.
    return NAMES[std::size_t(c) < 7 ? std::size_t(c) : 0];
}

// Used for error messages only, for example "PixelBenderReg { index: 3, channels: [R, A], kind:
// Int }".
std::string reg_text(const PixelBenderReg& r) {
    std::string chans;
    for (std::size_t i = 0; i < r.channels.size(); ++i) chans += (i ? ", " : "") + channel_text(r.channels[i]);
    return fmt::format("PixelBenderReg {{ index: {}, channels: [{}], kind: {} }}", r.index, chans,
                       r.kind == PixelBenderRegKind::Int ? "Int" : "Float");
}

// Feeds the message for opcodes that normal() does not translate; one without a name of its own
// here is reported as plain "Opcode".
const char* opcode_name(Opcode op) {
    switch (op) {
        case Opcode::Nop: return "Nop";
        case Opcode::Exp2: return "Exp2";
        case Opcode::Log: return "Log";
        case Opcode::Log2: return "Log2";
        case Opcode::MatMatMul: return "MatMatMul";
        case Opcode::LogicalXor: return "LogicalXor";
        case Opcode::SampleNearest: return "SampleNearest";
        case Opcode::SampleLinear: return "SampleLinear";
        case Opcode::LoadIntOrFloat: return "LoadIntOrFloat";
        case Opcode::Select: return "Select";
        case Opcode::If: return "If";
        case Opcode::Else: return "Else";
        case Opcode::EndIf: return "EndIf";
        case Opcode::BoolToInt: return "BoolToInt";
        case Opcode::VectorEqual: return "VectorEqual";
        case Opcode::VectorNotEqual: return "VectorNotEqual";
        case Opcode::BoolAny: return "BoolAny";
        case Opcode::BoolAll: return "BoolAll";
        default: return "Opcode";
    }
}

// Relies on R, G, B and A coming before the matrix channels in the enum.
bool is_component(Channel c) { return c <= Channel::A; }

// Zero means "not a matrix", so callers use the result both as a test and as the dimension.
int matrix_size(Channel c) { return c == Channel::M2x2 ? 2 : c == Channel::M3x3 ? 3 : c == Channel::M4x4 ? 4 : 0; }

// Writes the bit pattern instead of decimal digits, so no rounding occurs and infinities or
// negative zero need no special spelling: 1.0f becomes uintBitsToFloat(0x3f800000u).
std::string float_literal(float f) {
    return fmt::format("uintBitsToFloat(0x{:08x}u)", std::bit_cast<std::uint32_t>(f));
}

// A minus sign in GLSL is an operator applied to a positive literal, and 2147483648 is above the
// largest int, so the smallest int is built from two numbers that fit.
std::string int_literal(std::int32_t i) { return i == INT_MIN ? std::string("(-2147483647 - 1)") : std::to_string(i); }

// One level of nesting. The bottom entry stands for the body of main and fills only after_if; an
// entry for an open if collects both branches until its EndIf.
struct PbEntry {
    bool normal = true;
    Block after_if, after_else;
    // Cleared by Else, which redirects the following statements to after_else and makes a second
    // Else detectable.
    bool in_after_if = true;
    // Name of a bool local that was computed in the enclosing block, before this entry existed.
    std::string condition;
};

std::string pb_entry_text(const PbEntry& e) {
    if (e.normal) return "Normal";
    return fmt::format("IfElse {{ in_after_if: {}, condition: {} }}", e.in_after_if, e.condition);
}

using Fail = std::unexpected<TranslateError>;
// std::unexpected converts to any std::expected with the same error type, so the same call serves
// functions returning Done and Got.
Fail pb_fail(std::string message) { return Fail(TranslateError{std::move(message)}); }

// Holds the state of a single translation. Value numbers, register sets and blocks accumulate, so
// run() is meant to be called once per object, and the shader must outlive it because only a
// reference is kept.
class PbBuilder {
public:
    // The bottom entry must exist before anything is evaluated, since current() reads
    // stack_.back(). It is never popped: EndIf refuses a normal entry.
    explicit PbBuilder(const PixelBenderShader& shader) : shader_(shader) { stack_.emplace_back(); }

    // The order matters: textures are registered before operations sample them, parameters are
    // loaded before operations read them, and printing waits until every register has been named.
    std::expected<ShaderBuildResult, TranslateError> run() {
        ShaderBuildResult result;
        result.vertex_glsl = vertex_shader();
        // Computed first, in the outermost block, so the local is in scope for samples at any
        // depth of nested ifs.
        oor_ = evaluate("any(notEqual(zeroed_out_of_range_mode, vec4(0.0)))", {"", 'b', 1});
        const PixelBenderReg* out_coord = nullptr;
        for (const auto& param : shader_.params) {
            if (const auto* t = std::get_if<TextureParam>(&param)) {
                // A second declaration of one index would print the same uniform name and binding
                // twice.
                if (!textures_.insert(t->index).second)
                    return pb_fail(fmt::format("Texture {} declared twice", t->index));
            } else {
                const auto& n = std::get<NormalParam>(param);
                // If several inputs carry this name, the last one is used.
                if (n.qualifier == PixelBenderParamQualifier::Input && n.name == "_OutCoord") out_coord = &n.reg;
            }
        }
        auto slots = parameter_slots(shader_);
        std::size_t float_slots = 0, int_slots = 0;
        for (const auto& s : slots) (s.is_float ? float_slots : int_slots) += s.slots;
        // GLSL does not allow an array of length zero, so a kernel without int parameters still
        // gets one ivec4 and a 16-byte buffer.
        float_slots = std::max<std::size_t>(float_slots, 1);
        int_slots = std::max<std::size_t>(int_slots, 1);
        // A vec4 array has a stride of 16 bytes under std140; five slots make 80 bytes.
        result.float_parameters_buffer_size = 16 * float_slots;
        result.int_parameters_buffer_size = 16 * int_slots;

        for (const auto& s : slots)
            if (auto done = load_parameter(s); !done) return Fail(done.error());
        // Runs after the parameter loads, so the pixel position replaces anything they put in the
        // same channels. A register with channels R and G receives x and y.
        if (out_coord) {
            Val pos = evaluate("gl_FragCoord", {"", 'f', 4});
            if (auto done = store(pos, *out_coord); !done) return Fail(done.error());
        }
        // The visitor picks the operation() overload for the record's type; the first failure
        // stops the walk.
        for (const auto& op : shader_.operations)
            if (auto done = std::visit([&](const auto& o) { return operation(o); }, op); !done)
                return Fail(done.error());
        // Statements of an open if still sit in its own entry, which print() never visits, so a
        // missing EndIf would silently lose them. The check also guarantees that output() writes
        // to the outermost block.
        if (stack_.size() > 1) return pb_fail("Unfinished if statement: " + pb_entry_text(stack_.back()));
        if (auto done = output(); !done) return Fail(done.error());
        // Must stay last: output() can still name a register that no earlier statement used, and
        // print() declares just the registers collected so far.
        result.fragment_glsl = print(float_slots, int_slots);
        return result;
    }

private:
    using Done = std::expected<void, TranslateError>;
    using Got = std::expected<Val, TranslateError>;

    // Fetch this anew for each statement instead of keeping the reference, because pushing or
    // popping an entry can invalidate it.
    Block& current() {
        PbEntry& top = stack_.back();
        return top.normal || top.in_after_if ? top.after_if : top.after_else;
    }

    // Each computed value gets a local of its own where it is computed, so
    // later stores into its registers do not change it.
    Val evaluate(std::string text, Val shape) {
        // Numbers are never reused, so locals in nested blocks cannot shadow one another.
        shape.text = fmt::format("value{}", next_value_++);
        // The type and the name together form the left side, which turns the assignment into a
        // declaration such as "vec4 value3". The local is therefore visible only in the block
        // where it was computed.
        current().stmts.push_back(store_stmt(pb_value_type(shape) + " " + shape.text, std::move(text)));
        return shape;
    }

    // Naming a register also records it for declaration, so every use must go through here. Int
    // and float registers with the same index are separate locals.
    std::string register_name(std::uint64_t index, bool is_int) {
        (is_int ? int_regs_ : float_regs_).insert(index);
        return fmt::format("local_{}_reg_{}", is_int ? "int" : "float", index);
    }

    // Copies a register's channels into a new local. With padding, a vector is widened to four
    // components by repeating the register's own w: channels R and G of float register 3 read as
    // local_float_reg_3.xyww, and as .xy without it. Matrices ignore the flag.
    Got load(const PixelBenderReg& r, bool padding) {
        if (r.channels.empty()) return pb_fail("Register with no channels: " + reg_text(r));
        // The first channel alone decides between matrix and vector; a matrix channel further
        // along is refused in the loop below.
        if (int n = matrix_size(r.channels[0]); n) {
            if (r.kind != PixelBenderRegKind::Float) return pb_fail("Matrix register of kind Int: " + reg_text(r));
            std::string text;
            // A 2x2 matrix is packed into one register, with its columns in xy and zw. Larger ones
            // take one register per column, starting at the given index.
            if (n == 2) {
                std::string reg = register_name(r.index, false);
                text = fmt::format("mat2({0}.xy, {0}.zw)", reg);
            } else {
                // The index is widened to 64 bits before the column is added, so a high register
                // number cannot wrap around to a low one.
                text = fmt::format("mat{}(", n);
                for (int c = 0; c < n; ++c)
                    text += (c ? ", " : "") + register_name(std::uint64_t(r.index) + c, false) + (n == 3 ? ".xyz" : "");
                text += ")";
            }
            return evaluate(text, {"", 'f', 0, n});
        }
        if (r.channels.size() > 4) return pb_fail("Register with more than four channels: " + reg_text(r));
        std::string swizzle;
        for (Channel c : r.channels) {
            if (!is_component(c)) return pb_fail("Unexpected source register channel: " + channel_text(c));
            swizzle += PB_COMPONENT[std::size_t(c)];
        }
        // Padding gives operands of different channel counts a common width; store() later drops
        // the components that the destination has no channel for.
        if (padding)
            while (swizzle.size() < 4) swizzle += 'w';
        bool is_int = r.kind == PixelBenderRegKind::Int;
        return evaluate(register_name(r.index, is_int) + "." + swizzle,
                        {"", is_int ? 'i' : 'f', int(swizzle.size()), 0});
    }

    // A scalar local is used by its bare name, whatever index is asked for.
    static std::string component(const Val& v, int i) { return v.size == 1 ? v.text : v.text + "." + PB_COMPONENT[i]; }

    // Bools take the constructor path in both directions and become 1 or 0. A float going to an
    // int register is cut toward zero by int().
    static std::string convert(const std::string& text, char from, bool to_int) {
        if (to_int) return from == 'i' ? text : "int(" + text + ")";
        return from == 'f' ? text : "float(" + text + ")";
    }

    // The value's components are consumed in order, not matched by name: a four-component value
    // stored into channels G and A writes its x to y and its y to w. A wider value than the mask
    // is fine, a narrower one fails.
    Done store(const Val& v, const PixelBenderReg& r) {
        if (r.channels.empty()) return pb_fail("Register with no channels: " + reg_text(r));
        if (int n = matrix_size(r.channels[0]); n) {
            // Also rejects vectors, whose mat is 0.
            if (v.mat != n) return pb_fail("Value of another shape stored into " + reg_text(r));
            if (n == 2) {
                current().stmts.push_back(
                    store_stmt(register_name(r.index, false), fmt::format("vec4({0}[0].xy, {0}[1].xy)", v.text)));
                return {};
            }
            // Mirrors the column layout of load(). For a 3x3 matrix the w of each register is left
            // as it was.
            for (int c = 0; c < n; ++c) {
                std::string reg = register_name(std::uint64_t(r.index) + c, false);
                for (int i = 0; i < n; ++i)
                    current().stmts.push_back(
                        store_stmt(reg + "." + PB_COMPONENT[i], fmt::format("{}[{}].{}", v.text, c, PB_COMPONENT[i])));
            }
            return {};
        }
        if (r.channels.size() > 4) return pb_fail("Register with more than four channels: " + reg_text(r));
        if (v.mat) return pb_fail("Matrix value stored into " + reg_text(r));
        bool is_int = r.kind == PixelBenderRegKind::Int;
        std::string reg = register_name(r.index, is_int);
        for (std::size_t i = 0; i < r.channels.size(); ++i) {
            Channel c = r.channels[i];
            if (!is_component(c)) return pb_fail("Unexpected to matrix channel for dst " + channel_text(c));
            // Tested per component, so statements may already have been added when it fails; run()
            // then returns the error and the text is never printed.
            if (int(i) >= v.size)
                return pb_fail(fmt::format("Value of {} components stored into {}", v.size, reg_text(r)));
            current().stmts.push_back(
                store_stmt(reg + "." + PB_COMPONENT[std::size_t(c)], convert(component(v, int(i)), v.base, is_int)));
        }
        return {};
    }

    // Copies one parameter from its uniform slot into its register at the start of main. store()
    // applies the mask and converts if the register's kind differs from the array's, so a float
    // value bound to an int register goes through int().
    Done load_parameter(const ParameterSlot& s) {
        const auto& p = std::get<NormalParam>(shader_.params[s.param_index]);
        if (p.reg.channels.empty()) return pb_fail("Parameter register with no channels: " + reg_text(p.reg));
        const char* array = s.is_float ? "shader_float_parameters" : "shader_int_parameters";
        int n = matrix_size(p.reg.channels[0]);
        Val v;
        // A vector parameter takes its components from a single slot, from x onward.
        if (n == 0) {
            v = evaluate(fmt::format("{}[{}]", array, s.slot), {"", s.is_float ? 'f' : 'i', 4});
        } else if (n == 2) {
            v = evaluate(fmt::format("mat2({0}[{1}].xy, {0}[{1}].zw)", array, s.slot), {"", 'f', 0, 2});
        } else {
            // One slot per column, in consecutive slots; a 3x3 matrix reads just the xyz of each.
            std::string text = fmt::format("mat{}(", n);
            for (int c = 0; c < n; ++c)
                text += fmt::format("{}{}[{}]{}", c ? ", " : "", array, s.slot + c, n == 3 ? ".xyz" : "");
            v = evaluate(text + ")", {"", 'f', 0, n});
        }
        return store(v, p.reg);
    }

    // Scalars count too, since they are values of size 1.
    static bool is_float_vector(const Val& v) { return !v.mat && v.base == 'f'; }

    // Passes an earlier failure through untouched, so it can wrap load() directly.
    Got need_float(Got v) {
        if (v && !is_float_vector(*v)) return pb_fail("Float operand expected");
        return v;
    }

    // D op S for the four arithmetic opcodes, Mod, Min and Max.
    Got arithmetic(Opcode op, const Val& d, const Val& s) {
        // Matrices of equal size support only these three operators, and "*" between them is the
        // linear-algebra product, not a component-wise one.
        if (d.mat || s.mat) {
            if (d.mat != s.mat || (op != Opcode::Add && op != Opcode::Sub && op != Opcode::Mul))
                return pb_fail("Operands of mismatched shapes");
            const char* sym = op == Opcode::Add ? "+" : op == Opcode::Sub ? "-" : "*";
            return evaluate(fmt::format("{} {} {}", d.text, sym, s.text), d);
        }
        // Both operands arrive padded to four components from normal(), which the ivec4 and bvec4
        // helpers below depend on.
        if (d.base != s.base || d.size != s.size || d.base == 'b') return pb_fail("Operands of mismatched kinds");
        bool is_int = d.base == 'i';
        switch (op) {
            case Opcode::Add: return evaluate(d.text + " + " + s.text, d);
            case Opcode::Sub: return evaluate(d.text + " - " + s.text, d);
            case Opcode::Mul: return evaluate(d.text + " * " + s.text, d);
            case Opcode::Min: return evaluate(fmt::format("min({}, {})", s.text, d.text), d);
            case Opcode::Max: return evaluate(fmt::format("max({}, {})", s.text, d.text), d);
            default: break;
        }
        if (!is_int) {
            if (op == Opcode::Div) return evaluate(d.text + " / " + s.text, d);
            // The remainder takes the sign of the dividend: for -5.5 and 2, trunc(-2.75) is -2 and
            // the result is -1.5, where GLSL's mod() would give 0.5.
            return evaluate(fmt::format("{0} - {1} * trunc({0} / {1})", d.text, s.text), d);
        }
        // Integer division by zero, and the smallest value by -1, give the
        // dividend (remainder 0) instead of a fault.
        Val bad =
            evaluate(fmt::format("bvec4(uvec4(equal({1}, ivec4(0))) | (uvec4(equal({0}, ivec4(-2147483647 - 1))) & "
                                 "uvec4(equal({1}, ivec4(-1)))))",
                                 d.text, s.text),
                     {"", 'b', 4});
        // The division is always executed for all four components, so bad divisors are first
        // replaced by 1 and the answer is chosen afterwards. For 7 / 0, safe is 1 and q is 7; Div
        // then selects the dividend 7, and the remainder selects 0.
        Val safe = evaluate(fmt::format("mix({}, ivec4(1), {})", s.text, bad.text), d);
        Val q = evaluate(d.text + " / " + safe.text, d);
        if (op == Opcode::Div) return evaluate(fmt::format("mix({}, {}, {})", q.text, d.text, bad.text), d);
        return evaluate(fmt::format("mix({0} - {1} * {2}, ivec4(0), {3})", d.text, q.text, safe.text, bad.text), d);
    }

    // Computes an instruction's value without storing it; operation() does that. For two-operand
    // opcodes the destination register is also the left operand, read before it is overwritten.
    Got normal(const op::Normal& o) {
        using O = Opcode;
        auto S = [&] { return load(o.src, true); };
        // A true flag loads that operand at its exact width, a false one pads it to four.
        auto both = [&](bool d_exact, bool s_exact) -> std::expected<std::pair<Val, Val>, TranslateError> {
            auto d = load(o.dst, !d_exact);
            if (!d) return Fail(d.error());
            auto s = load(o.src, !s_exact);
            if (!s) return Fail(s.error());
            return std::pair{*d, *s};
        };
        switch (o.opcode) {
            case O::Add:
            case O::Sub:
            case O::Mul:
            case O::Div:
            case O::Mod:
            case O::Min:
            case O::Max: {
                // Padding lets masks of different sizes meet: with destination R and source R, G,
                // B, the operands are .xwww and .xyzw, and just the first sum is stored.
                auto ds = both(false, false);
                if (!ds) return Fail(ds.error());
                return arithmetic(o.opcode, ds->first, ds->second);
            }
            case O::Rcp: {
                auto s = need_float(S());
                if (!s) return s;
                return evaluate("vec4(1.0) / " + s->text, *s);
            }
            case O::Atan2:
            case O::Pow:
            case O::Step: {
                auto ds = both(false, false);
                if (!ds) return Fail(ds.error());
                auto [d, s] = *ds;
                if (!is_float_vector(d) || !is_float_vector(s)) return pb_fail("Float operands expected");
                // The source is the edge: the result is 1 where the destination is at least the
                // source, else 0.
                if (o.opcode == O::Step) return evaluate(fmt::format("step({}, {})", s.text, d.text), d);
                // For atan the destination is the y argument and the source is x.
                return evaluate(fmt::format("{}({}, {})", o.opcode == O::Pow ? "pow" : "atan", d.text, s.text), d);
            }
            case O::Sin:
            case O::Cos:
            case O::Tan:
            case O::Asin:
            case O::Acos:
            case O::Atan:
            case O::Exp:
            case O::Floor:
            case O::Ceil:
            case O::Fract: {
                auto s = need_float(S());
                if (!s) return s;
                // Each opcode in the case labels above needs an entry here, otherwise at() throws.
                static const std::map<O, const char*> NAMES = {
                    {O::Sin, "sin"},   {O::Cos, "cos"}, {O::Tan, "tan"},     {O::Asin, "asin"}, {O::Acos, "acos"},
                    {O::Atan, "atan"}, {O::Exp, "exp"}, {O::Floor, "floor"}, {O::Ceil, "ceil"}, {O::Fract, "fract"}};
                return evaluate(fmt::format("{}({})", NAMES.at(o.opcode), s->text), *s);
            }
            case O::Abs: {
                auto s = S();
                if (!s) return s;
                if (s->mat || s->base == 'b') return pb_fail("Numeric operand expected");
                return evaluate("abs(" + s->text + ")", *s);
            }
            case O::Sqrt:
            case O::RSqrt:
            case O::Normalize: {
                // Loaded without padding because normalize depends on every component: (3, 4) must
                // give (0.6, 0.8), and an extra w would change the length.
                auto s = need_float(load(o.src, false));
                if (!s) return s;
                const char* f = o.opcode == O::Sqrt ? "sqrt" : o.opcode == O::RSqrt ? "inversesqrt" : "normalize";
                // A single result is spread over four components, so it can fill a destination
                // with more channels than the source.
                if (s->size == 1) return evaluate(fmt::format("vec4({}({}))", f, s->text), {"", 'f', 4});
                return evaluate(fmt::format("{}({})", f, s->text), *s);
            }
            case O::Sign: {
                auto s = need_float(S());
                if (!s) return s;
                // Subtracting the two comparisons gives 1, -1 or 0 per component; -3 yields 0 - 1.
                return evaluate(
                    fmt::format("vec4(greaterThan({0}, vec4(0.0))) - vec4(lessThan({0}, vec4(0.0)))", s->text), *s);
            }
            case O::Mov:
            case O::IntToBool: return S();
            case O::FloatToInt: {
                auto s = need_float(S());
                if (!s) return s;
                // Rounds while the value is still a float, ahead of the truncating int() in
                // store(): 2.7 ends up as 3, not 2.
                return evaluate("roundEven(" + s->text + ")", *s);
            }
            case O::IntToFloat: {
                auto s = S();
                if (!s) return s;
                if (s->mat) return pb_fail("Vector operand expected");
                return evaluate(fmt::format("vec{}({})", s->size, s->text), {"", 'f', s->size});
            }
            case O::FloatToBool: {
                auto s = need_float(S());
                if (!s) return s;
                // The result stays a bool vector, and store() turns it into 1 or 0 for the
                // register's kind.
                return evaluate(fmt::format("notEqual({}, vec4(0.0))", s->text), {"", 'b', 4});
            }
            case O::BoolToFloat: return evaluate("vec4(0.0)", {"", 'f', 4});
            case O::VecMatMul:
            case O::MatVecMul: {
                // The vector keeps its exact width because it must equal the matrix dimension. It
                // comes from the destination and the matrix from the source.
                auto ds = both(true, false);
                if (!ds) return Fail(ds.error());
                auto [d, s] = *ds;
                if (!is_float_vector(d) || s.mat != d.size) return pb_fail("Vector and matrix of mismatched shapes");
                // Operand order decides the meaning: here the vector is a row on the left, in the
                // other case a column on the right.
                if (o.opcode == O::VecMatMul) return evaluate(d.text + " * " + s.text, d);
                return evaluate(s.text + " * " + d.text, d);
            }
            case O::Length: {
                auto s = need_float(load(o.src, false));
                if (!s) return s;
                // Padding would add w to the length. The scalar is spread so that any destination
                // mask can take it: (3, 4) stores 5 in each channel.
                return evaluate(fmt::format("vec4(length({}))", s->text), {"", 'f', 4});
            }
            case O::Distance:
            case O::DotProduct:
            case O::CrossProduct: {
                // Exact widths again, since a repeated w would enter the sum; this is why the two
                // sizes must already agree.
                auto ds = both(true, true);
                if (!ds) return Fail(ds.error());
                auto [d, s] = *ds;
                if (!is_float_vector(d) || !is_float_vector(s) || d.size != s.size)
                    return pb_fail("Float operands of one size expected");
                if (o.opcode == O::CrossProduct) {
                    // GLSL defines cross() for three components only.
                    if (d.size != 3) return pb_fail("Cross product of vectors other than three components");
                    return evaluate(fmt::format("cross({}, {})", d.text, s.text), d);
                }
                const char* f = o.opcode == O::Distance ? "distance" : "dot";
                return evaluate(fmt::format("vec4({}({}, {}))", f, d.text, s.text), {"", 'f', 4});
            }
            case O::LogicalNot: {
                auto s = S();
                if (!s) return s;
                if (s->mat || s->base != 'i') return pb_fail("Integer operand expected");
                return evaluate("~" + s->text, *s);
            }
            case O::LogicalAnd:
            case O::LogicalOr: {
                auto ds = both(false, false);
                if (!ds) return Fail(ds.error());
                auto [d, s] = *ds;
                if (d.mat || s.mat) return pb_fail("Vector operands expected");
                // GLSL's && and || accept just scalar bools, so the vector is assembled one
                // component at a time, with results of 1.0 or 0.0.
                const char* sym = o.opcode == O::LogicalAnd ? "&&" : "||";
                std::string text = "vec4(";
                for (int i = 0; i < 4; ++i)
                    text += fmt::format("{}float(bool({}) {} bool({}))", i ? ", " : "", component(d, i), sym,
                                        component(s, i));
                return evaluate(text + ")", {"", 'f', 4});
            }
            // An opcode without a translation is an error, so a kernel is never built with an
            // instruction left out.
            default: return pb_fail(fmt::format("Unimplemented opcode {}", opcode_name(o.opcode)));
        }
    }

    // Both registers are inputs here and the one called dst is not written.
    Done comparison(const op::Normal& o) {
        auto d = load(o.dst, true);
        if (!d) return Fail(d.error());
        auto s = load(o.src, true);
        if (!s) return Fail(s.error());
        if (d->mat || s->mat || d->base != s->base || d->base == 'b') return pb_fail("Operands of mismatched kinds");
        const char* f = o.opcode == Opcode::Equal      ? "equal"
                        : o.opcode == Opcode::NotEqual ? "notEqual"
                        : o.opcode == Opcode::LessThan ? "lessThan"
                                                       : "lessThanEqual";
        Val v = evaluate(fmt::format("vec4({}({}, {}))", f, d->text, s->text), {"", 'f', 4});
        // The outcome goes to channel R of int register 0, whatever registers were compared,
        // replacing what was there. Only the first component is kept, as 1 or 0 after store()'s
        // conversion, ready for an If on that register.
        PixelBenderReg flag{0, {Channel::R}, PixelBenderRegKind::Int};
        return store(v, flag);
    }

    Done operation(const op::Nop&) { return {}; }
    Done operation(const op::Normal& o) {
        switch (o.opcode) {
            // Taken out before normal() because their result does not belong in o.dst.
            case Opcode::Equal:
            case Opcode::NotEqual:
            case Opcode::LessThan:
            case Opcode::LessThanEqual: return comparison(o);
            default: break;
        }
        auto v = normal(o);
        if (!v) return Fail(v.error());
        return store(*v, o.dst);
    }
    Done operation(const op::LoadInt& o) {
        // The constant fills all four components, so any vector mask can take it.
        return store(evaluate("ivec4(" + int_literal(o.val) + ")", {"", 'i', 4}), o.dst);
    }
    Done operation(const op::LoadFloat& o) {
        return store(evaluate("vec4(" + float_literal(o.val) + ")", {"", 'f', 4}), o.dst);
    }
    Done sample(const PixelBenderReg& dst, const PixelBenderReg& src, std::uint8_t tf, bool linear) {
        // print() declares uniforms just for the textures in this set, so sampling another index
        // would name something undeclared.
        if (!textures_.contains(tf)) return pb_fail(fmt::format("Sampling texture {} that no input declares", tf));
        auto s = need_float(load(src, true));
        if (!s) return Fail(s.error());
        std::string texture = fmt::format("texture{}", unsigned(tf)), sampler = linear ? "sampler1" : "sampler0";
        // Kernel coordinates are in pixels while texture() expects 0 to 1. In a 200 x 100 texture,
        // (50.5, 20.5) becomes (0.2525, 0.205).
        Val size = evaluate(fmt::format("vec2(textureSize(sampler2D({}, {}), 0))", texture, sampler), {"", 'f', 2});
        Val coord = evaluate(fmt::format("{}.xy / {}", s->text, size.text), {"", 'f', 2});
        // Outside coordinates give zero only if the out-of-range uniform has a non-zero component;
        // otherwise they are sampled like any other.
        Val outside = evaluate(
            fmt::format("({0}.x < 0.0 || {0}.x > 1.0 || {0}.y < 0.0 || {0}.y > 1.0) && {1}", coord.text, oor_.text),
            {"", 'b', 1});
        // Both branches assign one shared temporary declared at the top of main, because a local
        // declared inside a branch would not be visible after it.
        Block zero, sampled;
        zero.stmts.push_back(store_stmt("temp_vec4f_local", "vec4(0.0)"));
        sampled.stmts.push_back(
            store_stmt("temp_vec4f_local", fmt::format("sampler_wrapper({}, {}, {})", texture, sampler, coord.text)));
        current().stmts.push_back(if_stmt(outside.text, std::move(zero), std::move(sampled)));
        // Copied to a local of its own at once, since the next sample overwrites the temporary.
        return store(evaluate("temp_vec4f_local", {"", 'f', 4}), dst);
    }
    Done operation(const op::SampleNearest& o) { return sample(o.dst, o.src, o.tf, false); }
    Done operation(const op::SampleLinear& o) { return sample(o.dst, o.src, o.tf, true); }
    Done operation(const op::If& o) {
        if (o.src.channels.size() != 1) return pb_fail("If condition must be a scalar: " + reg_text(o.src));
        auto c = load(o.src, true);
        if (!c) return Fail(c.error());
        if (c->mat) return pb_fail("If condition must be a scalar: " + reg_text(o.src));
        // Evaluated before the push, so the local lands in the enclosing block, where EndIf will
        // place the if statement. Changes to the register inside the body do not affect it.
        Val cond = evaluate(fmt::format("{}.x != {}", c->text, c->base == 'i' ? "0" : "0.0"), {"", 'b', 1});
        PbEntry e;
        e.normal = false;
        e.condition = cond.text;
        // From here on, current() leads into the body of this if.
        stack_.push_back(std::move(e));
        return {};
    }
    Done operation(const op::Else&) {
        PbEntry& top = stack_.back();
        if (top.normal) return pb_fail("Else opcode without matching 'if'");
        if (!top.in_after_if) return pb_fail("Multiple' els' opcodes for single 'if' opcode");
        // The blocks are kept apart rather than emitted, because the if statement needs both of
        // them at EndIf.
        top.in_after_if = false;
        return {};
    }
    Done operation(const op::EndIf&) {
        if (stack_.back().normal) return pb_fail("Eif opcode without matching 'if': " + pb_entry_text(stack_.back()));
        PbEntry top = std::move(stack_.back());
        // Popped before current() is called, so the finished if goes into the block around it.
        // Without an Else, after_else is simply empty.
        stack_.pop_back();
        current().stmts.push_back(if_stmt(top.condition, std::move(top.after_if), std::move(top.after_else)));
        return {};
    }
    Done operation(const op::Select& o) {
        if (o.condition.channels.size() != 1)
            return pb_fail("'Select' condition must be a scalar: " + reg_text(o.condition));
        auto c = load(o.condition, true);
        if (!c) return Fail(c.error());
        if (c->mat) return pb_fail("'Select' condition must be a scalar: " + reg_text(o.condition));
        auto a = load(o.src1, true);
        if (!a) return Fail(a.error());
        auto b = load(o.src2, true);
        if (!b) return Fail(b.error());
        // Both arms of a GLSL conditional expression must have the same type; matrices of one size
        // are accepted.
        if (a->base != b->base || a->size != b->size || a->mat != b->mat)
            return pb_fail("'Select' sources of mismatched kinds");
        // Selects src1 only when the condition equals 1; any other value, 2 included, selects
        // src2. An If, by contrast, tests for non-zero.
        Val v =
            evaluate(fmt::format("{}.x == {} ? {} : {}", c->text, c->base == 'i' ? "1" : "1.0", a->text, b->text), *a);
        return store(v, o.dst);
    }

    // Writes the final colour from the output parameter's register. If a kernel declares several
    // outputs, the last one is used.
    Done output() {
        const NormalParam* out = nullptr;
        for (const auto& p : shader_.params)
            if (const auto* n = std::get_if<NormalParam>(&p); n && n->qualifier == PixelBenderParamQualifier::Output)
                out = n;
        if (!out) return pb_fail("Missing destination register!");
        using T = PixelBenderTypeCode;
        // Only float to float4 outputs are accepted; ints, bools and matrices are refused with the
        // type's name.
        if (out->param_type < T::TFloat || out->param_type > T::TFloat4)
            return pb_fail(fmt::format("Invalid destination register type: {}", type_text(out->param_type)));
        if (out->reg.channels.size() > 4) return pb_fail("Invalid 'dest' parameter register " + reg_text(out->reg));
        auto v = load(out->reg, true);
        if (!v) return Fail(v.error());
        if (v->mat) return pb_fail("Invalid 'dest' parameter register " + reg_text(out->reg));
        // A float4 output supplies its own alpha, shorter ones get alpha 1. A float2 output in R
        // and G was padded to xyww, so its blue is the register's w.
        std::string colour = out->param_type == T::TFloat4 ? fmt::format("vec4({})", v->text)
                                                           : fmt::format("vec4(vec3({}.xyz), 1.0)", v->text);
        current().stmts.push_back(store_stmt("out_color", colour));
        return {};
    }

    // Bindings are fixed: samplers at 0 to 2, the three uniform buffers at 3 to 5, and texture n
    // at n + 6, so texture 1 is at binding 7. Code that binds resources must follow the same
    // layout.
    std::string print(std::size_t float_slots, std::size_t int_slots) const {
        std::string out = "#version 450\n";
        for (int i = 0; i < 3; ++i)
            out += fmt::format("layout(set = 0, binding = {0}) uniform sampler sampler{0};\n", i);
        out += fmt::format(
            "layout(set = 0, binding = 3, std140) uniform FloatParameters {{ vec4 shader_float_parameters[{}]; }};\n",
            float_slots);
        out += fmt::format(
            "layout(set = 0, binding = 4, std140) uniform IntParameters {{ ivec4 shader_int_parameters[{}]; }};\n",
            int_slots);
        out += "layout(set = 0, binding = 5, std140) uniform OutOfRange { vec4 zeroed_out_of_range_mode; };\n";
        for (unsigned t : textures_)
            out += fmt::format("layout(set = 0, binding = {}) uniform texture2D texture{};\n", t + 6, t);
        out +=
            "layout(location = 0) in vec2 uv;\n"
            "layout(location = 0) out vec4 out_color;\n\n"
            "vec4 sampler_wrapper(texture2D image, sampler s, vec2 coord) {\n"
            "    return texture(sampler2D(image, s), coord);\n}\n\n"
            "void main() {\n"
            "    vec4 temp_vec4f_local = vec4(0.0);\n";
        // Registers are declared once at the top with zeros, so they are visible in every branch
        // and reading one that was never written gives 0.
        for (auto r : float_regs_) out += fmt::format("    vec4 local_float_reg_{} = vec4(0.0);\n", r);
        for (auto r : int_regs_) out += fmt::format("    ivec4 local_int_reg_{} = ivec4(0);\n", r);
        // Printing the bottom entry is enough, because each EndIf has folded its branches into the
        // enclosing block.
        agal_ir::print_block(stack_.front().after_if, 1, out);
        out += "}\n";
        return out;
    }

    const PixelBenderShader& shader_;
    // Never empty; size 1 means that no if is open.
    std::vector<PbEntry> stack_;
    // Ordered sets make the declarations come out in the same order for the same kernel.
    std::set<unsigned> textures_;
    std::set<std::uint64_t> float_regs_, int_regs_;
    Val oor_;
    int next_value_ = 0;
};

}  // namespace

// Uses a fresh builder for each call, so no state carries over between kernels.
std::expected<ShaderBuildResult, TranslateError> ShaderBuilder::build(const PixelBenderShader& shader) {
    return PbBuilder(shader).run();
}

}  // namespace pennon_pixelbender_ir
