// Translated kernels drawn on Mesa's software driver into a float target, one
// pixel per grid point (inputs vary with _OutCoord), compared with a plain CPU
// interpreter of the parsed kernel.
#include "render/pixel_bender/parse.hpp"
#include "render/pixelbender_ir/shader_builder.hpp"
#include "render/pixelbender_ir/tests/glsl_compile.hpp"
#include "render/webgpu/webgpu.hpp"
#include "swfbuild/pbj_assembler.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace draw_test {

namespace {

using namespace pbj_asm;
using namespace pennon_webgpu;
namespace pb = pennon_pixel_bender;
using Vec = std::array<float, 4>;
using IVec = std::array<std::int32_t, 4>;
using Ch = pb::PixelBenderRegChannel;

// The target is 8 x 8 pixels. A read-back row is 8 * 16 = 128 bytes and is padded to 256 in
// draw(), so a GRID above 16 would also need a larger row there.
constexpr std::uint32_t GRID = 8;

// An input image of four floats per texel, rows from the top, without padding. index is the number
// the kernel samples by, and it also picks the GPU binding: index 2 is bound at 6 + 2 = 8.
struct InputTexture {
    std::uint8_t index = 0;
    std::uint32_t width = 0, height = 0;
    std::vector<float> rgba;
    // Clamps the position to the edge, so x = -2 reads column 0 and x = 5 in a texture 4 wide
    // reads column 3. The linear filter in sample() relies on this when a neighbour lies past the
    // border.
    Vec at(int x, int y) const {
        x = std::clamp(x, 0, int(width) - 1);
        y = std::clamp(y, 0, int(height) - 1);
        const float* p = &rgba[(std::size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// A value of the interpreter: floats (vectors, or matrices column by column),
// ints or bools.
struct CV {
    // base is 'f' or 'i' and says which of the two arrays holds the value. A matrix has mat = 2, 3
    // or 4 and size = 0; a vector has mat = 0 and its component count in size.
    char base = 'f';
    int size = 4, mat = 0;
    std::array<double, 16> f{};
    IVec i{};
};

// A plain interpreter of the parsed kernel, written from the operations' meaning.
struct PbCpu {
    // Both members are references, so the parsed shader and the textures must outlive the
    // interpreter.
    const pb::PixelBenderShader& shader;
    const std::vector<InputTexture>& textures;
    bool zero_outside = false;
    // Register files for floats and ints, by register number. Indexing a missing entry of the map
    // creates it as four zeros, so a register that was never written reads as 0.
    std::map<std::uint32_t, Vec> fr = {};
    std::map<std::uint32_t, IVec> ir = {};

    // Fetches a register through its channel list. With pad, a short list is filled up to four
    // components; without it, size stays at the listed count, which the length and dot operations
    // need.
    CV read(const pb::PixelBenderReg& r, bool pad) {
        CV v;
        // The matrix kinds sort after the four plain channels in the enum, so one comparison tells
        // them apart, and a plain channel's value doubles as its index 0 to 3.
        if (r.channels[0] >= Ch::M2x2) {
            int n = r.channels[0] == Ch::M2x2 ? 2 : r.channels[0] == Ch::M3x3 ? 3 : 4;
            v.mat = n;
            v.size = 0;
            // A 2x2 matrix is packed into one register, with column 0 in the first two channels
            // and column 1 in the last two. A 3x3 or 4x4 matrix takes one register for each
            // column, from r.index upwards.
            for (int c = 0; c < n; ++c)
                for (int k = 0; k < n; ++k) v.f[c * n + k] = n == 2 ? fr[r.index][c * 2 + k] : fr[r.index + c][k];
            return v;
        }
        std::vector<int> sel;
        for (auto c : r.channels) sel.push_back(int(c));
        // Missing channels repeat alpha, not the last one listed: a source of R alone reads as R,
        // A, A, A. This shows when a one-channel source is moved into a wider mask.
        if (pad)
            while (sel.size() < 4) sel.push_back(3);
        v.size = int(sel.size());
        v.base = r.kind == pb::PixelBenderRegKind::Int ? 'i' : 'f';
        for (int k = 0; k < v.size; ++k) {
            if (v.base == 'i') v.i[k] = ir[r.index][sel[k]];
            else v.f[k] = fr[r.index][sel[k]];
        }
        return v;
    }
    static double num(const CV& v, int k) { return v.base == 'f' ? v.f[k] : double(v.i[k]); }
    // Stores a value into the listed channels. Components are taken in order and not by channel
    // position: for the mask G and A, component 0 goes to G and component 1 to A.
    void write(const CV& v, const pb::PixelBenderReg& r) {
        if (r.channels[0] >= Ch::M2x2) {
            int n = v.mat;
            if (n == 2) {
                fr[r.index] = {float(v.f[0]), float(v.f[1]), float(v.f[2]), float(v.f[3])};
                return;
            }
            for (int c = 0; c < n; ++c)
                for (int k = 0; k < n; ++k) fr[r.index + c][k] = float(v.f[c * n + k]);
            return;
        }
        for (std::size_t k = 0; k < r.channels.size(); ++k) {
            int ch = int(r.channels[k]);
            // A float stored into an int register is cut toward zero. FloatToInt has already
            // rounded its value by then, so the cast leaves that result as it is.
            if (r.kind == pb::PixelBenderRegKind::Int) ir[r.index][ch] = v.base == 'f' ? std::int32_t(v.f[k]) : v.i[k];
            else fr[r.index][ch] = float(num(v, int(k)));
        }
    }
    static CV floats(std::initializer_list<double> xs) {
        CV v;
        v.size = int(xs.size());
        int k = 0;
        for (double x : xs) v.f[k++] = x;
        return v;
    }
    // Applies f to each component, narrowing to 32-bit float before and after, so that the double
    // arithmetic in between does not carry more precision into the next operation than a register
    // holds. The copy of a keeps its base and size.
    static CV each(const CV& a, const std::function<double(double)>& f) {
        CV r = a;
        for (int k = 0; k < a.size; ++k) r.f[k] = float(f(float(a.f[k])));
        return r;
    }
    // The first argument sets the size and type of the result. Callers pass the destination first,
    // so f gets (dst, src).
    static CV each2(const CV& a, const CV& b, const std::function<double(double, double)>& f) {
        CV r = a;
        for (int k = 0; k < a.size; ++k) r.f[k] = float(f(float(a.f[k]), float(b.f[k])));
        return r;
    }
    static CV splat(double x) { return floats({x, x, x, x}); }

    // Reads a texture at a position given in texels, not in 0 to 1. One of the textures must have
    // the index tf, as its size is used without a further check.
    Vec sample(const pb::PixelBenderReg& src, std::uint8_t tf, bool linear) {
        CV c = read(src, true);
        const InputTexture* t = nullptr;
        for (const auto& tex : textures)
            if (tex.index == tf) t = &tex;
        double u = c.f[0] / t->width, v = c.f[1] / t->height;
        // The range test includes both ends: u = 0 and u = 1 count as inside, and the edge clamp
        // in at() then handles u = 1, whose texel would be one past the last.
        if (zero_outside && (u < 0 || u > 1 || v < 0 || v > 1)) return {0, 0, 0, 0};
        double x = u * t->width, y = v * t->height;
        if (!linear) return t->at(int(std::floor(x)), int(std::floor(y)));
        // Texel centres lie at half positions, hence the shift by 0.5. For x = 2.25, fx is 1.75,
        // x0 is 1 and ax is 0.75, so the result takes a quarter of texel 1 and three quarters of
        // texel 2.
        double fx = x - 0.5, fy = y - 0.5;
        int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        double ax = fx - x0, ay = fy - y0;
        Vec out{};
        for (int k = 0; k < 4; ++k) {
            double top = t->at(x0, y0)[k] * (1 - ax) + t->at(x0 + 1, y0)[k] * ax;
            double bottom = t->at(x0, y0 + 1)[k] * (1 - ax) + t->at(x0 + 1, y0 + 1)[k] * ax;
            out[k] = float(top * (1 - ay) + bottom * ay);
        }
        return out;
    }

    // Computes the result of one operation without storing it; run() writes it to o.dst. For
    // two-operand opcodes the destination is also the left operand, so Sub is dst - src and Pow is
    // dst to the power src.
    CV normal(const pb::op::Normal& o) {
        using O = pb::Opcode;
        auto S = [&] { return read(o.src, true); };
        auto D = [&] { return read(o.dst, true); };
        CV d, s, r;
        switch (o.opcode) {
            case O::Add:
            case O::Sub:
            case O::Mul:
            case O::Div:
            case O::Mod:
            case O::Min:
            case O::Max:
                d = D(), s = S(), r = d;
                // A matrix is handled component by component over all n * n entries, a vector over
                // its four padded ones. Whichever of them the destination mask leaves out is
                // dropped by write().
                for (int k = 0; k < (d.mat ? d.mat * d.mat : 4); ++k) {
                    if (d.base == 'i') {
                        // Working in 64 bits keeps the sums and products of two 32-bit ints from
                        // overflowing; the cast then wraps the result to 32 bits. The y == 0 case
                        // stands before both divisions: 7 / 0 gives 7 and 7 % 0 gives 0.
                        std::int64_t x = d.i[k], y = s.i[k];
                        r.i[k] = std::int32_t(o.opcode == O::Add   ? x + y
                                              : o.opcode == O::Sub ? x - y
                                              : o.opcode == O::Mul ? x * y
                                              : o.opcode == O::Min ? std::min(x, y)
                                              : o.opcode == O::Max ? std::max(x, y)
                                              : y == 0             ? (o.opcode == O::Div ? x : 0)
                                              : o.opcode == O::Div ? x / y
                                                                   : x % y);
                    } else {
                        // Done in float, not double, to round as a 32-bit shader does. The
                        // remainder cuts the quotient toward zero and so takes the sign of the
                        // dividend: for x = -5 and y = 3 it is -5 + 3 = -2, where a floor would
                        // give 1.
                        float x = float(d.f[k]), y = float(s.f[k]);
                        r.f[k] = o.opcode == O::Add   ? x + y
                                 : o.opcode == O::Sub ? x - y
                                 : o.opcode == O::Mul ? x * y
                                 : o.opcode == O::Div ? x / y
                                 : o.opcode == O::Min ? std::fmin(y, x)
                                 : o.opcode == O::Max ? std::fmax(y, x)
                                                      : x - y * std::trunc(x / y);
                    }
                }
                return r;
            case O::Rcp: return each(S(), [](double x) { return 1.0 / x; });
            case O::Atan2: return each2(D(), S(), [](double y, double x) { return std::atan2(y, x); });
            case O::Pow: return each2(D(), S(), [](double x, double y) { return std::pow(x, y); });
            // The destination holds the value and the source the edge; equality gives 1.
            case O::Step: return each2(D(), S(), [](double x, double edge) { return x >= edge ? 1.0 : 0.0; });
            case O::Sin: return each(S(), [](double x) { return std::sin(x); });
            case O::Cos: return each(S(), [](double x) { return std::cos(x); });
            case O::Tan: return each(S(), [](double x) { return std::tan(x); });
            case O::Asin: return each(S(), [](double x) { return std::asin(x); });
            case O::Acos: return each(S(), [](double x) { return std::acos(x); });
            case O::Atan: return each(S(), [](double x) { return std::atan(x); });
            case O::Exp: return each(S(), [](double x) { return std::exp(x); });
            case O::Floor: return each(S(), [](double x) { return std::floor(x); });
            case O::Ceil: return each(S(), [](double x) { return std::ceil(x); });
            case O::Fract: return each(S(), [](double x) { return x - std::floor(x); });
            case O::Abs:
                s = S();
                for (int k = 0; k < 4; ++k) s.f[k] = std::fabs(s.f[k]), s.i[k] = std::abs(s.i[k]);
                return s;
            case O::Sign: return each(S(), [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; });
            case O::Sqrt:
            case O::RSqrt:
            case O::Normalize: {
                // Read without padding, because the repeated alpha would otherwise be added into
                // the length: normalizing three channels must divide by the length of those three
                // alone.
                s = read(o.src, false);
                double len = 0;
                for (int k = 0; k < s.size; ++k) len += s.f[k] * s.f[k];
                len = std::sqrt(len);
                auto f = [&](double x) {
                    return o.opcode == O::Sqrt ? std::sqrt(x) : o.opcode == O::RSqrt ? 1 / std::sqrt(x) : x / len;
                };
                // A single channel gives one number, copied to all four components so that a wider
                // mask, such as RG, gets it in each of its channels.
                if (s.size == 1) return splat(f(s.f[0]));
                return each(s, f);
            }
            case O::Mov:
            case O::IntToBool: return S();
            // nearbyint follows the current rounding mode, by default to the nearest integer with
            // ties to even: 2.5 becomes 2 and 3.5 becomes 4.
            case O::FloatToInt: return each(S(), [](double x) { return std::nearbyint(x); });
            case O::IntToFloat:
                s = S();
                // Only an int register needs converting. A float source already has its numbers in
                // f and passes through unchanged.
                if (s.base == 'i')
                    for (int k = 0; k < 4; ++k) s.f[k] = s.i[k];
                s.base = 'f';
                return s;
            case O::FloatToBool: return each(S(), [](double x) { return x != 0 ? 1.0 : 0.0; });
            case O::BoolToFloat: return splat(0);
            case O::VecMatMul:
            case O::MatVecMul: {
                // In both products the destination holds the vector and the source the matrix. The
                // sums go into r and leave d alone, since each row still needs the old components.
                d = read(o.dst, false), s = S();
                int n = s.mat;
                r = d;
                for (int k = 0; k < n; ++k) {
                    double sum = 0;
                    // Entries lie column by column, so VecMatMul takes the dot product with column
                    // k and MatVecMul with row k. With the vector (1, 10) and the entries 1, 2, 3,
                    // 4, the first gives (21, 43) and the second (31, 42).
                    for (int j = 0; j < n; ++j)
                        sum += o.opcode == O::VecMatMul ? d.f[j] * s.f[k * n + j] : s.f[j * n + k] * d.f[j];
                    r.f[k] = sum;
                }
                return r;
            }
            case O::Length:
            case O::Distance:
            case O::DotProduct:
            case O::CrossProduct: {
                // Unpadded again, so that only the listed channels add to the sum. The scalar
                // results are spread over four components and fit any destination mask; the cross
                // product needs three channels on both sides.
                s = read(o.src, false);
                if (o.opcode != O::Length) d = read(o.dst, false);
                if (o.opcode == O::CrossProduct)
                    return floats({d.f[1] * s.f[2] - d.f[2] * s.f[1], d.f[2] * s.f[0] - d.f[0] * s.f[2],
                                   d.f[0] * s.f[1] - d.f[1] * s.f[0]});
                double sum = 0;
                for (int k = 0; k < s.size; ++k) {
                    double x = o.opcode == O::Length     ? s.f[k] * s.f[k]
                               : o.opcode == O::Distance ? (d.f[k] - s.f[k]) * (d.f[k] - s.f[k])
                                                         : d.f[k] * s.f[k];
                    sum += x;
                }
                return splat(o.opcode == O::DotProduct ? sum : std::sqrt(sum));
            }
            case O::LogicalNot:
                s = S();
                // This is a bitwise complement of the ints, not a truth value: 0 becomes -1 and 3
                // becomes -4.
                for (int k = 0; k < 4; ++k) s.i[k] = ~s.i[k];
                return s;
            case O::LogicalAnd:
            case O::LogicalOr:
                // The operands may be floats or ints, and any nonzero number counts as true. The
                // result is a float 0 or 1, which write() converts if the destination is an int
                // register.
                d = D(), s = S(), r = splat(0);
                for (int k = 0; k < 4; ++k) {
                    bool x = num(d, k) != 0, y = num(s, k) != 0;
                    r.f[k] = (o.opcode == O::LogicalAnd ? x && y : x || y) ? 1 : 0;
                }
                return r;
            // Marks the test as failed but lets it go on with zeros, so an opcode added to a case
            // without support here cannot pass unnoticed.
            default: ADD_FAILURE() << "opcode the interpreter lacks"; return splat(0);
        }
    }

    // Runs the whole kernel for one pixel with the coordinate (ox, oy) and returns its colour. The
    // slot vectors hold the same data that draw() uploads, and a kernel needs an output parameter,
    // as the end reads it unconditionally.
    Vec run(float ox, float oy, const std::vector<Vec>& float_slots, const std::vector<IVec>& int_slots) {
        // Each pixel starts from zeroed registers; without this, values from the previous pixel
        // would leak into kernels that read a register before writing it.
        fr.clear();
        ir.clear();
        // Asks the translator for the data layout, so interpreter and shader look for a parameter
        // in the same slot. The slots must refer to value parameters, since std::get throws for a
        // texture.
        auto slots = pennon_pixelbender_ir::parameter_slots(shader);
        for (const auto& s : slots) {
            const auto& p = std::get<pb::NormalParam>(shader.params[s.param_index]);
            CV v;
            if (!s.is_float) {
                v.base = 'i';
                v.i = int_slots[s.slot];
            } else if (p.reg.channels[0] >= Ch::M2x2) {
                // The size follows from the slot count: one slot is a packed 2x2, three or four
                // slots are a matrix with one column in each.
                int n = int(s.slots) == 1 ? 2 : int(s.slots);
                v.mat = n;
                for (int c = 0; c < n; ++c)
                    for (int k = 0; k < n; ++k)
                        v.f[c * n + k] = n == 2 ? float_slots[s.slot][c * 2 + k] : float_slots[s.slot + c][k];
            } else {
                for (int k = 0; k < 4; ++k) v.f[k] = float_slots[s.slot][k];
            }
            write(v, p.reg);
        }
        // Written after the slots, so that the pixel's coordinate stands even if a slot filled the
        // same register.
        for (const auto& p : shader.params)
            if (const auto* n = std::get_if<pb::NormalParam>(&p); n && n->name == "_OutCoord")
                write(floats({ox, oy, 0, 1}), n->reg);
        // Control flow: a stack of "this block runs".
        std::vector<std::pair<bool, bool>> stack;  // (condition, in the else part)
        // A block runs when its condition and its else flag differ: (true, false) is a taken if
        // part, (false, true) a taken else part. All enclosing blocks must agree, so an else
        // inside a skipped block stays skipped.
        auto live = [&] {
            for (auto [c, e] : stack)
                if (c == e) return false;
            return true;
        };
        for (const auto& op : shader.operations) {
            // If, Else and EndIf are handled before the check of live(), because the stack has to
            // follow the nesting through skipped code as well. In a skipped block the condition is
            // not read at all and counts as false.
            if (const auto* i = std::get_if<pb::op::If>(&op)) {
                stack.push_back({live() && num(read(i->src, true), 0) != 0, false});
                continue;
            }
            if (std::holds_alternative<pb::op::Else>(op)) {
                stack.back().second = true;
                continue;
            }
            if (std::holds_alternative<pb::op::EndIf>(op)) {
                stack.pop_back();
                continue;
            }
            if (!live()) continue;
            if (const auto* n = std::get_if<pb::op::Normal>(&op)) {
                using O = pb::Opcode;
                if (n->opcode == O::Equal || n->opcode == O::NotEqual || n->opcode == O::LessThan ||
                    n->opcode == O::LessThanEqual) {
                    // A comparison looks at the first component of each side only and leaves its
                    // destination register alone. The answer goes into the first channel of int
                    // register 0, where a later If or conversion picks it up.
                    CV d = read(n->dst, true), s = read(n->src, true);
                    double x = num(d, 0), y = num(s, 0);
                    bool t = n->opcode == O::Equal      ? x == y
                             : n->opcode == O::NotEqual ? x != y
                             : n->opcode == O::LessThan ? x < y
                                                        : x <= y;
                    ir[0][0] = t ? 1 : 0;
                } else {
                    write(normal(*n), n->dst);
                }
            } else if (const auto* l = std::get_if<pb::op::LoadFloat>(&op)) {
                write(splat(l->val), l->dst);
            } else if (const auto* li = std::get_if<pb::op::LoadInt>(&op)) {
                CV v;
                v.base = 'i';
                v.i = {li->val, li->val, li->val, li->val};
                write(v, li->dst);
            } else if (const auto* sn = std::get_if<pb::op::SampleNearest>(&op)) {
                Vec t = sample(sn->src, sn->tf, false);
                write(floats({t[0], t[1], t[2], t[3]}), sn->dst);
            } else if (const auto* sl = std::get_if<pb::op::SampleLinear>(&op)) {
                Vec t = sample(sl->src, sl->tf, true);
                write(floats({t[0], t[1], t[2], t[3]}), sl->dst);
            } else if (const auto* se = std::get_if<pb::op::Select>(&op)) {
                CV c = read(se->condition, true);
                // Only a condition of exactly 1 picks src1. Any other number, 2 included, picks
                // src2, unlike If, which takes any nonzero number as true.
                write(num(c, 0) == 1 ? read(se->src1, true) : read(se->src2, true), se->dst);
            }
        }
        const pb::NormalParam* out = nullptr;
        for (const auto& p : shader.params)
            if (const auto* n = std::get_if<pb::NormalParam>(&p);
                n && n->qualifier == pb::PixelBenderParamQualifier::Output)
                out = n;
        CV v = read(out->reg, true);
        Vec result;
        for (int k = 0; k < 4; ++k) result[k] = float(num(v, k));
        // An output narrower than four floats has no alpha of its own, so the padded component is
        // replaced by 1. If several outputs are declared, the last one is used.
        if (out->param_type != pb::PixelBenderTypeCode::TFloat4) result[3] = 1.0f;
        return result;
    }
};

// Sets up a validated Vulkan device for each test and offers draw() for the GPU side and
// expect_matches() for the comparison with PbCpu.
class PixelBenderDraw : public ::testing::Test {
protected:
    // The driver is chosen before the instance is created, and validation is switched on so that
    // the message count checked at the end of the tests means something. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override {
        pennon_testlib::use_software_driver();
        InstanceDescriptor desc;
        desc.backends = api_bit(Api::Vulkan);
        desc.flags.validation = true;
        instance_ = Instance::create(desc);
        adapter_ = instance_.request_adapter({});
        ASSERT_TRUE(adapter_);
        DeviceDescriptor dd;
        dd.required_limits = adapter_.limits();
        auto made = adapter_.request_device(dd);
        ASSERT_TRUE(made.has_value());
        device_ = made->first;
        queue_ = made->second;
    }

    ShaderModule module(const std::string& glsl, const char* stage) {
        std::string log;
        auto words = pbj_test::compile_glsl(glsl, stage, log);
        // A compile error is reported with the compiler's log but does not stop the function:
        // ASSERT cannot be used where a value is returned.
        EXPECT_FALSE(words.empty()) << log;
        return device_.create_shader_module(words);
    }

    // The kernel drawn over a GRID x GRID float target: every pixel's colour.
    std::vector<Vec> draw(const pb::PixelBenderShader& shader, const std::vector<Vec>& float_slots,
                          const std::vector<IVec>& int_slots, const std::vector<InputTexture>& textures,
                          bool zero_outside) {
        // A translation failure is recorded and gives an empty result, which expect_matches()
        // turns into a size mismatch for that kernel.
        auto built = pennon_pixelbender_ir::ShaderBuilder::build(shader);
        EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
        if (!built) return {};
        // The layout has to list the bindings the translated shader declares: the six fixed ones,
        // plus one texture for each input at 6 + index.
        std::vector<BindGroupLayoutEntry> entries = {
            {0, StageFragment, BindingType::Sampler},       {1, StageFragment, BindingType::Sampler},
            {2, StageFragment, BindingType::Sampler},       {3, StageFragment, BindingType::UniformBuffer},
            {4, StageFragment, BindingType::UniformBuffer}, {5, StageFragment, BindingType::UniformBuffer}};
        for (const auto& t : textures) entries.push_back({6u + t.index, StageFragment, BindingType::SampledTexture});
        auto group_layout = device_.create_bind_group_layout(entries);
        RenderPipelineDescriptor desc;
        desc.layout = device_.create_pipeline_layout(std::span(&group_layout, 1));
        desc.vertex = module(built->vertex_glsl, "vert");
        desc.fragment = module(built->fragment_glsl, "frag");
        desc.buffers = {VertexBufferLayout{16, {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}}}};
        desc.color_format = TextureFormat::Rgba32Float;
        auto pipeline = device_.create_render_pipeline(desc);

        // The buffer is at least as large as the block the builder reports, even when the test
        // passes less data, since a uniform binding smaller than the shader's block is invalid.
        // With no data the write is left out.
        auto uniform = [&](const void* data, std::size_t size, std::size_t at_least) {
            auto b = device_.create_buffer({"params", std::max(size, at_least), BufferUniform | BufferCopyDst, false});
            if (size) queue_.write_buffer(b, 0, {static_cast<const std::uint8_t*>(data), size});
            return b;
        };
        Vec mode{zero_outside ? 1.0f : 0.0f, 0, 0, 0};
        std::vector<BindGroupEntry> groups(6);
        SamplerDescriptor nearest, linear;
        linear.filter = FilterMode::Linear;
        groups[0].sampler = device_.create_sampler(nearest);
        groups[1].sampler = device_.create_sampler(linear);
        // Binding 2 is part of the layout, so it needs a sampler even though the shader does not
        // use it.
        groups[2].sampler = device_.create_sampler(nearest);
        groups[3].buffer = uniform(float_slots.data(), float_slots.size() * 16, built->float_parameters_buffer_size);
        groups[4].buffer = uniform(int_slots.data(), int_slots.size() * 16, built->int_parameters_buffer_size);
        groups[5].buffer = uniform(mode.data(), 16, 16);
        for (int i = 0; i < 6; ++i) groups[i].binding = std::uint32_t(i);
        for (const auto& t : textures) {
            BindGroupEntry e;
            e.binding = 6u + t.index;
            e.texture = device_.create_texture(
                {"input", {t.width, t.height, 1}, 1, 1, TextureFormat::Rgba32Float, TextureBinding | TextureCopyDst});
            queue_.write_texture({e.texture, 0, {}},
                                 {reinterpret_cast<const std::uint8_t*>(t.rgba.data()), t.rgba.size() * 4},
                                 {0, t.width * 16, t.height}, {t.width, t.height, 1});
            groups.push_back(e);
        }
        auto group = device_.create_bind_group(group_layout, groups);
        // Two triangles covering the unit square, four floats per vertex: position, then uv with
        // the same values, matching the stride of 16 and the offset of 8 in the vertex layout.
        const float quad[] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1};
        auto vertices = device_.create_buffer({"quad", sizeof quad, BufferVertex | BufferCopyDst, false});
        queue_.write_buffer(vertices, 0, {reinterpret_cast<const std::uint8_t*>(quad), sizeof quad});
        auto target = device_.create_texture(
            {"target", {GRID, GRID, 1}, 1, 1, TextureFormat::Rgba32Float, TextureRenderAttachment | TextureCopySrc});
        // WebGPU wants the rows of a texture-to-buffer copy to start at multiples of 256 bytes, so
        // half of each row is padding.
        constexpr std::uint32_t row = 256;
        auto readback = device_.create_buffer({"readback", row * GRID, BufferMapRead | BufferCopyDst, false});
        auto encoder = device_.create_command_encoder();
        ColorAttachment attachment;
        attachment.view = target;
        auto pass = encoder.begin_render_pass({"pixel bender", {attachment}});
        pass.set_pipeline(pipeline);
        pass.set_bind_group(0, group);
        pass.set_vertex_buffer(0, vertices);
        pass.draw(6);
        pass.end();
        encoder.copy_texture_to_buffer({target, 0, {}}, {readback, {0, row, GRID}}, {GRID, GRID, 1});
        bool mapped = false;
        encoder.map_buffer_on_submit(readback, MapMode::Read, [&](MapResult r) { mapped = r == MapResult::Success; });
        queue_.submit({encoder.finish()});
        // Waits for the GPU work and runs the mapping callback. It must come before mapped is
        // read, as the callback sets that local by reference.
        EXPECT_EQ(device_.poll(true, std::nullopt, 2'000'000'000), PollStatus::Complete);
        std::vector<Vec> out;
        if (!mapped) return out;
        auto bytes = buffer_mapped_range(readback, 0, row * GRID);
        for (std::uint32_t y = 0; y < GRID; ++y)
            for (std::uint32_t x = 0; x < GRID; ++x) {
                Vec v;
                // Skips the row padding: pixel (3, 2) lies at byte 2 * 256 + 3 * 16 = 560 and ends
                // up as out[2 * 8 + 3] = out[19].
                std::memcpy(v.data(), bytes.data() + y * row + x * 16, 16);
                out.push_back(v);
            }
        buffer_unmap(readback);
        return out;
    }

    // Draws and interprets the kernel, comparing every pixel.
    void expect_matches(const std::string& what, const Kernel& kernel, const std::vector<Vec>& float_slots,
                        const std::vector<IVec>& int_slots = {}, const std::vector<InputTexture>& textures = {},
                        bool zero_outside = false, float tolerance = 1e-5f) {
        // The ASSERTs here return from this function only, so a loop over cases goes on with the
        // next case after a failure.
        auto shader = pb::parse_shader(kernel.bytes);
        ASSERT_TRUE(shader.has_value()) << what << ": " << shader.error().text();
        std::vector<IVec> ints = int_slots;
        // Without int data, one zeroed slot is used for both sides, so the shader's int buffer has
        // defined contents.
        if (ints.empty()) ints.push_back({});
        auto drawn = draw(*shader, float_slots, ints, textures, zero_outside);
        ASSERT_EQ(drawn.size(), std::size_t(GRID * GRID)) << what;
        PbCpu cpu{*shader, textures, zero_outside};
        for (std::uint32_t y = 0; y < GRID; ++y)
            for (std::uint32_t x = 0; x < GRID; ++x) {
                // The coordinate is the pixel's centre, which is where the rasterizer evaluates
                // it: 0.5 to 7.5 on each axis.
                Vec want = cpu.run(x + 0.5f, y + 0.5f, float_slots, ints);
                const Vec& got = drawn[y * GRID + x];
                for (int c = 0; c < 4; ++c) {
                    // NaN compares unequal to everything, so EXPECT_NEAR would fail even when both
                    // sides agree on it.
                    if (std::isnan(want[c])) {
                        EXPECT_TRUE(std::isnan(got[c])) << what << " at " << x << "," << y << " component " << c;
                        continue;
                    }
                    // The tolerance is absolute for values up to 1 and relative above: at 1e-5, an
                    // expected 40 may be off by 0.0004.
                    EXPECT_NEAR(got[c], want[c], tolerance * std::max(1.0f, std::fabs(want[c])))
                        << what << " at " << x << "," << y << " component " << c;
                }
            }
    }

    // Members are destroyed in reverse order, so the queue and device go before the adapter and
    // instance they came from.
    Instance instance_;
    Adapter adapter_;
    Device device_;
    Queue queue_;
};

// Registers: 0 output, 1 _OutCoord, 2 and 3 the parameters a and b, 4 and 5
// the operands (a and b moved by the pixel's place), 6 scratch.
Kernel grid_kernel() {
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst")
        .param(1, Float2, freg(1), RG, "_OutCoord")
        .param(1, Float4, freg(2), RGBA, "a")
        .param(1, Float4, freg(3), RGBA, "b");
    // The factor is 1/32, so operands move by 0.015625 to 0.234375 across the grid. At pixel (3,
    // 2) register 4 is a + (0.109375, 0.078125, 0.109375, 0.078125). Register 5 takes the swapped
    // offsets before a is added, so the two operands vary differently.
    k.load_float(freg(6), RGBA, 0.03125f)
        .op(0x1d, freg(4), RGBA, freg(1), swz(0, 1, 0, 1))
        .op(0x03, freg(4), RGBA, freg(6))
        .op(0x1d, freg(5), RGBA, freg(4), swz(1, 0, 1, 0))
        .op(0x01, freg(4), RGBA, freg(2))
        .op(0x01, freg(5), RGBA, freg(3));
    return k;
}

TEST_F(PixelBenderDraw, EveryFloatOperationMatchesTheInterpreter) {
    struct Case {
        std::uint8_t opcode;
        const char* name;
        // a feeds the source operand and b the destination, which is also the left one. mask names
        // the channels written and count the source channels read.
        Vec a, b;
        std::uint8_t mask = RGBA;
        unsigned count = 4;
        // The driver's asin and acos keep to Vulkan's precision (inherited from
        // atan2 and sqrt, thousands of ulps), not to 1e-5.
        float tolerance = 1e-5f;
    };
    // VP and VQ are positive, and the grid only adds to them, so Pow and the square roots stay in
    // their defined range. VA plus the largest offset stays below 1, as Asin and Acos need.
    const Vec VA{0.3f, -0.2f, 0.7f, 0.45f}, VB{0.6f, 0.25f, -0.5f, 0.8f}, VP{0.3f, 0.2f, 0.7f, 0.45f},
        VQ{0.6f, 0.25f, 1.5f, 0.8f};
    const Case cases[] = {
        {0x01, "Add", VA, VB},
        {0x02, "Sub", VA, VB},
        {0x03, "Mul", VA, VB},
        {0x04, "Rcp", VA, VB},
        {0x05, "Div", VA, VB},
        {0x06, "Atan2", VA, VB},
        {0x07, "Pow", VP, VQ},
        {0x08, "Mod", VA, VB},
        {0x09, "Min", VA, VB},
        {0x0a, "Max", VA, VB},
        {0x0b, "Step", VA, VB},
        {0x0c, "Sin", VA, VB},
        {0x0d, "Cos", VA, VB},
        {0x0e, "Tan", VA, VB},
        {0x0f, "Asin", VA, VB, RGBA, 4, 5e-4f},
        {0x10, "Acos", VA, VB, RGBA, 4, 5e-4f},
        {0x11, "Atan", VA, VB},
        {0x12, "Exp", VA, VB},
        {0x16, "Sqrt", VP, VQ},
        {0x17, "RSqrt", VP, VQ},
        {0x16, "Sqrt of one channel", VP, VQ, RG, 1},
        {0x18, "Abs", VA, VB},
        {0x19, "Sign", VA, VB},
        {0x1a, "Floor", VA, {6, -7, 2.5f, 3}},
        {0x1b, "Ceil", VA, {6, -7, 2.5f, 3}},
        {0x1c, "Fract", VA, {6, -7, 2.5f, 3}},
        {0x1d, "Mov", VA, VB},
        {0x1d, "Mov of one channel into two", VA, VB, G | A, 1},
        {0x01, "Add of one channel", VA, VB, G, 1},
        {0x23, "Normalize", VA, VB},
        {0x23, "Normalize of three", VA, VB, RGB, 3},
        {0x24, "Length", VA, VB},
        {0x25, "Distance", VA, VB},
        {0x26, "DotProduct", VA, VB},
        {0x27, "CrossProduct", VA, VB, RGB, 3},
        {0x37, "FloatToBool", VA, {0, 1, 0, 0}},
        {0x38, "BoolToFloat", VA, VB},
        {0x2d, "LogicalAnd", VA, {0, 1, 0, 2}},
        {0x2e, "LogicalOr", {0, 0, 1, 0}, {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        Kernel k = grid_kernel();
        // The final move copies the whole of register 5, so channels outside the mask are compared
        // too and must still hold their old values.
        k.op(c.opcode, freg(5), c.mask, freg(4), IDENTITY, c.count).op(0x1d, freg(0), RGBA, freg(5));
        expect_matches(c.name, k, {c.a, c.b}, {}, {}, false, c.tolerance);
    }
    EXPECT_EQ(instance_.validation_messages(), 0u);
}

TEST_F(PixelBenderDraw, MatricesIntsComparisonsAndControlFlow) {
    const Vec VA{0.3f, -0.2f, 0.7f, 0.45f}, VB{0.6f, 0.25f, -0.5f, 0.8f};
    // The first two slots feed a and b; the other four are the columns of the matrix m, which land
    // in registers 8 to 11.
    std::vector<Vec> slots = {VA,
                              VB,
                              {0.1f, 0.2f, 0.3f, 0.4f},
                              {0.5f, -0.6f, 0.7f, 0.8f},
                              {0.9f, 1.0f, -1.1f, 1.2f},
                              {1.3f, 1.4f, 1.5f, -1.6f}};
    struct Case {
        const char* name;
        std::function<void(Kernel&)> body;
    } cases[] = {
        {"VecMatMul 4x4", [](Kernel& k) { k.op(0x21, freg(5), RGBA, freg(8), 0, 4, 4); }},
        {"MatVecMul 4x4", [](Kernel& k) { k.op(0x22, freg(5), RGBA, freg(8), 0, 4, 4); }},
        {"VecMatMul 3x3 of rows 8-10",
         [](Kernel& k) {
             // Works in register 7 and copies three channels back, so the alpha of register 5 is
             // kept. As a 3x3 matrix, m gives the first three channels of registers 8 to 10.
             k.op(0x1d, freg(7), RGB, freg(5), IDENTITY, 3)
                 .op(0x21, freg(7), RGB, freg(8), 0, 4, 3)
                 .op(0x1d, freg(5), RGB, freg(7), IDENTITY, 3);
         }},
        {"MatVecMul 2x2",
         [](Kernel& k) {
             // As a 2x2 matrix only register 8 is read, with the columns (0.1, 0.2) and (0.3,
             // 0.4).
             k.op(0x1d, freg(7), RG, freg(5), IDENTITY, 2)
                 .op(0x22, freg(7), RG, freg(8), 0, 4, 2)
                 .op(0x1d, freg(5), RG, freg(7), IDENTITY, 2);
         }},
        {"matrix Add and Mov",
         [](Kernel& k) {
             // Copies m to registers 12 to 15 and adds m again, so the vector is multiplied by
             // twice m. This covers whole-matrix reads and writes over several registers.
             k.op(0x1d, freg(12), 0, freg(8), 0, 4, 4)
                 .op(0x01, freg(12), 0, freg(8), 0, 4, 4)
                 .op(0x21, freg(5), RGBA, freg(12), 0, 4, 4);
         }},
        {"LessThan into int register 0 and If on it",
         [](Kernel& k) {
             k.op(0x2a, freg(5), RGBA, freg(4))
                 .if_(ireg(0), swz(0))
                 .load_float(freg(5), R | B, 2.0f)
                 .else_()
                 .load_float(freg(5), G, -3.0f)
                 .endif();
         }},
        {"Equal, NotEqual and LessThanEqual",
         [](Kernel& k) {
             // Each comparison overwrites int register 0, so its answer is converted and added to
             // register 5 before the next one runs. All three hold on this grid, which raises red
             // by 3 in total.
             k.op(0x28, freg(5), RGBA, freg(5)).op(0x1f, freg(7), RGBA, ireg(0)).op(0x01, freg(5), RGBA, freg(7));
             k.op(0x29, freg(5), RGBA, freg(4)).op(0x1f, freg(7), RGBA, ireg(0)).op(0x01, freg(5), RGBA, freg(7));
             k.op(0x2b, freg(4), RGBA, freg(5)).op(0x1f, freg(7), RGBA, ireg(0)).op(0x01, freg(5), RGBA, freg(7));
         }},
        {"ints: FloatToInt, LoadInt, arithmetic, LogicalNot, Select, IntToFloat",
         [](Kernel& k) {
             // At pixel (0, 0) the rounded ints are 13, -7, 29, 19. Dividing the first three by 3
             // gives 4, -2, 9, 19; the remainders of 3 by these are 3, 1, 3, 3; their complements
             // are -4, -2, -4, -4. Select then puts the -2 from the quotients into the third
             // channel.
             k.load_float(freg(7), RGBA, 40.0f)
                 .op(0x03, freg(7), RGBA, freg(4))
                 .op(0x1e, ireg(3), RGBA, freg(7))
                 .load_int(ireg(4), RGBA, 3)
                 .op(0x05, ireg(3), RGB, ireg(4), IDENTITY, 3)
                 .op(0x08, ireg(4), RGBA, ireg(3))
                 .op(0x2c, ireg(5), RGBA, ireg(4))
                 .load_int(ireg(6), R, 1)
                 .select(ireg(5), B, ireg(6), swz(0), ireg(3), swz(1), ireg(4), swz(2))
                 .op(0x1f, freg(5), RGBA, ireg(5));
         }},
        {"integer division by zero keeps the dividend",
         [](Kernel& k) {
             // The divisors are 0, 0, 2, 2, so the first three channels become 7, 7 and 3, while
             // alpha is not written and stays 7.
             k.load_int(ireg(3), RGBA, 7).load_int(ireg(4), RG, 0).load_int(ireg(4), B | A, 2);
             k.op(0x05, ireg(3), RGB, ireg(4), IDENTITY, 3).op(0x1f, freg(5), RGBA, ireg(3));
         }},
        {"Select on a false condition",
         [](Kernel& k) {
             // The condition 2 is not 1, so the second source is taken. It names one channel,
             // green, and is padded with alpha: red gets a's -0.2 and green gets a's 0.45.
             k.load_int(ireg(6), R, 2).select(freg(5), RG, ireg(6), swz(0), freg(4), swz(3), freg(2), swz(1));
         }},
    };
    for (const auto& c : cases) {
        Kernel k = grid_kernel();
        k.param(1, Float4x4, freg(8), 4, "m");
        c.body(k);
        k.op(0x1d, freg(0), RGBA, freg(5));
        expect_matches(c.name, k, slots);
    }
    EXPECT_EQ(instance_.validation_messages(), 0u);
}

TEST_F(PixelBenderDraw, SamplingNearestLinearAndOutOfRange) {
    InputTexture t{2, 4, 3, {}};
    // Gives multiples of 1/16 from 0 to 1, which floats hold exactly. Neighbouring components
    // differ, so reading a wrong texel or channel shows up.
    for (int i = 0; i < 4 * 3 * 4; ++i) t.rgba.push_back(float((i * 37) % 17) / 16.0f);
    struct Case {
        const char* name;
        bool linear, zero_outside;
        // With the offset -1.5, y lands exactly on 0 and on 3, the texture's height. Both count as
        // inside, so the zeroed case also tests the ends of the range.
        Vec scale;  // the coordinate is _OutCoord * scale.xy + scale.zw
    } cases[] = {
        {"nearest inside", false, false, {0.5f, 0.375f, 0, 0}},
        {"linear inside", true, false, {0.4375f, 0.3125f, 0.1f, 0.05f}},
        {"nearest outside, clamped", false, false, {1, 1, -2, -1.5f}},
        {"nearest outside, zeroed", false, true, {1, 1, -2, -1.5f}},
        {"linear outside, zeroed", true, true, {0.75f, 0.75f, -0.5f, 0.25f}},
    };
    for (const auto& c : cases) {
        Kernel k;
        k.param(2, Float4, freg(0), RGBA, "dst")
            .param(1, Float2, freg(1), RG, "_OutCoord")
            .param(1, Float4, freg(2), RGBA, "scale")
            .texture(2, 4, "src");
        // The kernel computes the coordinate in texels of the 4 x 3 input, multiplying by scale.xy
        // before adding scale.zw.
        k.op(0x1d, freg(3), RG, freg(1), IDENTITY, 2)
            .op(0x03, freg(3), RG, freg(2), IDENTITY, 2)
            .op(0x01, freg(3), RG, freg(2), swz(2, 3), 2)
            .sample(c.linear, freg(0), RGBA, freg(3), swz(0, 1), 2);
        expect_matches(c.name, k, {c.scale}, {}, {t}, c.zero_outside);
    }
    EXPECT_EQ(instance_.validation_messages(), 0u);
}

TEST_F(PixelBenderDraw, ConstantOutputGetsOpaqueAlpha) {
    Kernel k;
    k.param(2, Float3, freg(0), RGB, "dst").load_float(freg(0), RGB, 0.25f);
    expect_matches("float3 constant", k, {{}});
    auto shader = pb::parse_shader(k.bytes);
    ASSERT_TRUE(shader.has_value());
    // Checks against fixed numbers as well, so the result does not rest on the interpreter alone.
    // 0.25 is exact in a float, which makes plain equality possible.
    auto drawn = draw(*shader, {{}}, {{}}, {}, false);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0], (Vec{0.25f, 0.25f, 0.25f, 1.0f}));
}

}  // namespace

}  // namespace draw_test
