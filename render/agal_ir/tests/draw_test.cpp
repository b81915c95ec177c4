// Translated programs drawn on Mesa's software driver: a full-target quad with
// the same attribute values at every corner, so each pixel shows the
// fragment program's result, compared with a CPU interpreter of the bytecode.
#include "render/agal_ir/build_module.hpp"
#include "render/agal_ir/parse.hpp"
#include "render/agal_ir/tests/glsl_check.hpp"
#include "render/webgpu/webgpu.hpp"
#include "swfbuild/agal_assembler.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace draw_test {

namespace {

using namespace agal_test;
using namespace pennon_webgpu;
using agal_ir::Opcode;
using agal_ir::ShaderType;
using R = RegisterType;
using O = Opcode;
using Vec = std::array<float, 4>;

// A row of 16 pixels takes 64 bytes, but the copy to a buffer uses rows of 256, the alignment
// WebGPU asks for, so the readback is indexed with ROW and not with SIZE * 4.
constexpr std::uint32_t SIZE = 16, ROW = 256;

// A plain interpreter of the direct-addressed arithmetic the cases use.
struct Cpu {
    std::array<Vec, 128> constants{};
    std::array<Vec, 8> temps{}, varyings{};
    Vec out{};

    // The swizzle holds two bits a component, lowest first: swz(1, 2, 3, 0) is 0x39 and reads y,
    // z, w, x. The row offset applies to constants alone, for matrix operands. Register types
    // other than constant and temporary read the varyings.
    Vec read(const agal_ir::SourceField& f, int row = 0) const {
        Vec r = f.register_type == R::Constant    ? constants[f.reg_num + row]
                : f.register_type == R::Temporary ? temps[f.reg_num]
                                                  : varyings[f.reg_num];
        Vec s;
        for (int c = 0; c < 4; ++c) s[c] = r[(f.swizzle >> (2 * c)) & 3];
        return s;
    }
    // Components outside the mask keep their old value. A scalar result sits in v[0] and is copied
    // to each component the mask selects. A destination that is not the output counts as a
    // temporary.
    void write(const agal_ir::DestField& d, Vec v, bool scalar) {
        Vec& to = d.register_type == R::Output ? out : temps[d.reg_num];
        for (int c = 0; c < 4; ++c)
            if (d.write_mask.has(c)) to[c] = scalar ? v[0] : v[c];
    }
    // Runs the tokens in order with no branching, so programs with if, kil or tex do not belong
    // here; std::get throws on a sampler operand.
    void run(const agal_ir::AgalProgram& p) {
        for (const auto& t : p.tokens) {
            Vec a = read(t.source1), b{};
            const auto& s2 = std::get<agal_ir::SourceField>(t.source2);
            b = read(s2);
            Vec r{};
            // Applies a function to each component pair. One-operand opcodes go through it too and
            // ignore the second value.
            auto each = [&](auto f) {
                for (int c = 0; c < 4; ++c) r[c] = f(a[c], b[c]);
            };
            bool scalar = false;
            switch (t.opcode) {
                case O::Mov: r = a; break;
                case O::Add: each([](float x, float y) { return x + y; }); break;
                case O::Sub: each([](float x, float y) { return x - y; }); break;
                case O::Mul: each([](float x, float y) { return x * y; }); break;
                case O::Div: each([](float x, float y) { return x / y; }); break;
                case O::Rcp: each([](float x, float) { return 1.0f / x; }); break;
                case O::Min: each([](float x, float y) { return std::fmin(x, y); }); break;
                case O::Max: each([](float x, float y) { return std::fmax(x, y); }); break;
                case O::Frc: each([](float x, float) { return x - std::floor(x); }); break;
                case O::Sqt: each([](float x, float) { return std::sqrt(x); }); break;
                case O::Rsq: each([](float x, float) { return 1.0f / std::sqrt(x); }); break;
                case O::Pow: each([](float x, float y) { return std::pow(x, y); }); break;
                case O::Log: each([](float x, float) { return std::log2(x); }); break;
                case O::Exp: each([](float x, float) { return std::exp2(x); }); break;
                case O::Sin: each([](float x, float) { return std::sin(x); }); break;
                case O::Cos: each([](float x, float) { return std::cos(x); }); break;
                case O::Abs: each([](float x, float) { return std::fabs(x); }); break;
                case O::Neg: each([](float x, float) { return -x; }); break;
                case O::Sat: each([](float x, float) { return std::fmin(std::fmax(x, 0.0f), 1.0f); }); break;
                case O::Sge: each([](float x, float y) { return x >= y ? 1.0f : 0.0f; }); break;
                case O::Slt: each([](float x, float y) { return x < y ? 1.0f : 0.0f; }); break;
                case O::Seq: each([](float x, float y) { return x == y ? 1.0f : 0.0f; }); break;
                case O::Sne: each([](float x, float y) { return x != y ? 1.0f : 0.0f; }); break;
                case O::Dp3: r[0] = a[0] * b[0] + a[1] * b[1] + a[2] * b[2], scalar = true; break;
                case O::Dp4: r[0] = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3], scalar = true; break;
                // The full result has w = 1, which reaches the register if the mask includes w.
                case O::Crs:
                    r = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 1.0f};
                    break;
                case O::Nrm: {
                    float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
                    r = {a[0] / l, a[1] / l, a[2] / l, 0.0f};
                    break;
                }
                case O::M33:
                case O::M34:
                case O::M44: {
                    // The first digit of the opcode's name is not the row count in every case: m44
                    // has four rows of four, m34 three rows of four and m33 three rows of three.
                    int rows = t.opcode == O::M44 ? 4 : 3, len = t.opcode == O::M33 ? 3 : 4;
                    // The three-row opcodes do not touch the last component, so w stays 1.
                    r = {0, 0, 0, 1};
                    for (int i = 0; i < rows; ++i) {
                        // Row i is the constant i places after the operand's register. For m33 in
                        // the opcode test, row 0 is 0.1, 0.9, 0.3 and the vector 0.7, 0.55, 0.9,
                        // so the sum is 0.07 + 0.495 + 0.27 = 0.835.
                        Vec m = read(s2, i);
                        float sum = 0;
                        for (int c = 0; c < len; ++c) sum += m[c] * a[c];
                        r[i] = sum;
                    }
                    break;
                }
                default: ADD_FAILURE() << "opcode the interpreter lacks"; break;
            }
            write(t.dest, r, scalar);
        }
    }
};

// The flag stays false on each early return of draw, which lets a test tell a failed draw from a
// black, transparent pixel.
struct Drawn {
    std::array<float, 4> centre{};
    bool ok = false;
};

// Sets up a device for each test and offers draw, which takes a pair of programs through parsing,
// translation, GLSL compilation, a render pass and a readback. The tests differ in their programs
// and constants alone.
class AgalDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // Chosen before the instance is created, so that the adapter is requested with this driver
        // already in place.
        pennon_testlib::use_software_driver();
        InstanceDescriptor desc;
        desc.backends = api_bit(Api::Vulkan);
        // The tests end by expecting a count of 0 validation messages, which tells something just
        // when validation is on.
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

    ShaderModule module(const agal_ir::AgalModule& m) {
        std::string log;
        // The compiler's log is printed with the failure; the expectation does not stop the test
        // by itself.
        auto words = compile_glsl(m, "draw", log);
        EXPECT_FALSE(words.empty()) << log;
        return device_.create_shader_module(words);
    }

    // Draws the pair over the whole target; attribute 0 is the corner (float2),
    // attribute 1 a float4 value, attribute 2 a float1 value.
    Drawn draw(const Program& vp, const Program& fp, const std::array<Vec, 128>& vc, const std::array<Vec, 28>& fc,
               Vec value, float scalar) {
        Drawn result;
        auto vprog = agal_ir::parse_bytecode(vp.bytes);
        auto fprog = agal_ir::parse_bytecode(fp.bytes);
        // GoogleTest's ASSERT macros need a function returning void, so draw pairs each EXPECT
        // with a return.
        EXPECT_TRUE(vprog && fprog);
        if (!vprog || !fprog) return result;
        // The codes 1, 3 and 0 stand for float2, float4 and float1, and 255 leaves an attribute
        // without a format. They must agree with the vertex attributes listed below.
        auto formats = agal_ir::attribute_formats_from_bytes({1, 3, 0, 255, 255, 255, 255, 255});
        auto vm = agal_ir::IrBuilder::build_module(*vprog, formats);
        auto fm = agal_ir::IrBuilder::build_module(*fprog, formats);
        EXPECT_TRUE(vm && fm);
        if (!vm || !fm) return result;

        // Both stages share one bind group: binding 0 holds 128 constants of 16 bytes, 2048 in
        // all, and binding 1 holds 28, which is 448.
        BindGroupLayoutEntry entries[] = {{0, StageVertex, BindingType::UniformBuffer, false, 128 * 16},
                                          {1, StageFragment, BindingType::UniformBuffer, false, 28 * 16}};
        auto group_layout = device_.create_bind_group_layout(entries);
        RenderPipelineDescriptor desc;
        desc.layout = device_.create_pipeline_layout(std::span(&group_layout, 1));
        desc.vertex = module(*vm);
        desc.fragment = module(*fm);
        // Only the attributes the program reads are bound, as the Stage3D context does.
        const VertexAttribute all[] = {
            {VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x4, 8, 1}, {VertexFormat::Float32, 24, 2}};
        // The stride is seven floats: two at offset 0, four at offset 8 and one at offset 24. The
        // vertex data below must be pushed in this order.
        VertexBufferLayout buffer{28, {}};
        // Bit n of attributes_read stands for location n. A skipped attribute still has its bytes
        // in the buffer, so the stride and offsets do not change.
        for (const auto& a : all)
            if (vm->attributes_read >> a.location & 1) buffer.attributes.push_back(a);
        desc.buffers = {buffer};
        auto pipeline = device_.create_render_pipeline(desc);

        auto vbuf = device_.create_buffer({"vc", 128 * 16, BufferUniform | BufferCopyDst, false});
        auto fbuf = device_.create_buffer({"fc", 28 * 16, BufferUniform | BufferCopyDst, false});
        queue_.write_buffer(vbuf, 0, {reinterpret_cast<const std::uint8_t*>(vc.data()), 128 * 16});
        queue_.write_buffer(fbuf, 0, {reinterpret_cast<const std::uint8_t*>(fc.data()), 28 * 16});
        BindGroupEntry groups[2];
        groups[0].binding = 0;
        groups[0].buffer = vbuf;
        groups[1].binding = 1;
        groups[1].buffer = fbuf;
        auto group = device_.create_bind_group(group_layout, groups);

        std::vector<float> verts;
        // Two triangles cover clip space from -1 to 1. With the identity rows in the first four
        // constants, the m44 of the vertex programs leaves the corners where they are.
        const float corners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {1, 1}};
        for (const auto& c : corners) {
            // The value and the scalar are the same at all corners, so interpolation gives the
            // same varying at each pixel.
            verts.insert(verts.end(), {c[0], c[1], value[0], value[1], value[2], value[3], scalar});
        }
        auto vertices = device_.create_buffer({"quad", verts.size() * 4, BufferVertex | BufferCopyDst, false});
        queue_.write_buffer(vertices, 0, {reinterpret_cast<const std::uint8_t*>(verts.data()), verts.size() * 4});
        auto target = device_.create_texture(
            {"target", {SIZE, SIZE, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment | TextureCopySrc});
        auto readback = device_.create_buffer({"readback", ROW * SIZE, BufferMapRead | BufferCopyDst, false});
        auto encoder = device_.create_command_encoder();
        ColorAttachment attachment;
        attachment.view = target;
        auto pass = encoder.begin_render_pass({"agal", {attachment}});
        pass.set_pipeline(pipeline);
        pass.set_bind_group(0, group);
        pass.set_vertex_buffer(0, vertices);
        pass.draw(6);
        pass.end();
        encoder.copy_texture_to_buffer({target, 0, {}}, {readback, {0, ROW, SIZE}}, {SIZE, SIZE, 1});
        bool mapped = false;
        // The callback writes a local variable by reference, so the poll has to come before the
        // flag is read.
        encoder.map_buffer_on_submit(readback, MapMode::Read, [&](MapResult r) { mapped = r == MapResult::Success; });
        queue_.submit({encoder.finish()});
        EXPECT_EQ(device_.poll(true, std::nullopt, 2'000'000'000), PollStatus::Complete);
        if (!mapped) return result;
        auto bytes = buffer_mapped_range(readback, 0, ROW * SIZE);
        // The centre pixel starts at byte 8 * 256 + 8 * 4 = 2080.
        const std::uint8_t* px = bytes.data() + (SIZE / 2) * ROW + (SIZE / 2) * 4;
        for (int c = 0; c < 4; ++c) result.centre[c] = px[c] / 255.0f;
        // Every pixel shows the same value.
        for (std::uint32_t y = 0; y < SIZE; ++y)
            for (std::uint32_t x = 0; x < SIZE; ++x)
                EXPECT_EQ(std::memcmp(bytes.data() + y * ROW + x * 4, px, 4), 0) << x << "," << y;
        // Both bytes and px point into the mapped range, so the unmap comes after the last
        // comparison.
        buffer_unmap(readback);
        result.ok = true;
        return result;
    }

    // Members are destroyed in reverse order: queue, device, adapter and then the instance.
    Instance instance_;
    Adapter adapter_;
    Device device_;
    Queue queue_;
};

// Gives the value an 8-bit target can hold: 0.70875 * 255 is 180.73, which rounds to 181 and
// returns about 0.7098. Values outside 0 to 1 clamp first.
float unorm(float v) { return std::round(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f) / 255.0f; }

// The vertex program: m44 op, va0, vc0; mov v0, va1.
Program pass_through() {
    return Program(ShaderType::Vertex)
        .op(O::M44, dest(R::Output, 0), src(R::Attribute, 0), src(R::Constant, 0))
        .op(O::Mov, dest(R::Varying, 0), src(R::Attribute, 1));
}

// Rows 0 to 3 form the identity matrix that the vertex programs multiply by; the other constants
// are zero until a test sets them.
std::array<Vec, 128> identity_rows() {
    std::array<Vec, 128> vc{};
    for (int i = 0; i < 4; ++i) vc[i][i] = 1.0f;
    return vc;
}

// Runs the same bytecode through the interpreter and the device for each listed opcode. The scale
// and offset map results from -2 to 2 into 0 to 1. Larger ones saturate on both sides: for div,
// 0.55 / 0.2 = 2.75 becomes 1.1875 and shows as 1.
TEST_F(AgalDraw, EveryArithmeticOpcodeMatchesTheInterpreter) {
    const Vec value{0.3f, 0.7f, 0.55f, 0.9f};
    std::array<Vec, 28> fc{};
    fc[0] = {0.6f, 0.2f, 0.55f, 0.4f};
    fc[1] = {0.25f, 0.25f, 0.25f, 0.25f};  // scale
    fc[2] = {0.5f, 0.5f, 0.5f, 0.5f};      // offset
    fc[3] = {0.1f, 0.9f, 0.3f, 0.0f};      // matrix rows 3-6
    fc[4] = {0.8f, 0.1f, 0.2f, 0.5f};
    fc[5] = {0.3f, 0.3f, 0.6f, 0.1f};
    fc[6] = {0.2f, 0.7f, 0.1f, 0.9f};
    const O ops[] = {O::Mov, O::Add, O::Sub, O::Mul, O::Div, O::Rcp, O::Min, O::Max, O::Frc, O::Sqt,
                     O::Rsq, O::Pow, O::Log, O::Exp, O::Sin, O::Cos, O::Crs, O::Dp3, O::Dp4, O::Abs,
                     O::Neg, O::Sat, O::Sge, O::Slt, O::Seq, O::Sne, O::M33, O::M44, O::M34};
    for (O op : ops) {
        // ft0 = op(v0.yzwx, fc0) over a cleared ft0; oc = ft0 * 0.25 + 0.5.
        std::uint64_t second =
            (op == O::M33 || op == O::M44 || op == O::M34) ? src(R::Constant, 3) : src(R::Constant, 0);
        Program fp(ShaderType::Fragment);
        fp.op(O::Mov, dest(R::Temporary, 0), src(R::Constant, 2))
            .op(op, dest(R::Temporary, 0, op == O::Nrm ? 0x7 : 0xF), src(R::Varying, 0, swz(1, 2, 3, 0)), second)
            .op(O::Mul, dest(R::Temporary, 0), src(R::Temporary, 0), src(R::Constant, 1))
            .op(O::Add, dest(R::Output, 0), src(R::Temporary, 0), src(R::Constant, 2));
        // A new interpreter for each opcode keeps temporaries from carrying over.
        Cpu cpu;
        for (int i = 0; i < 28; ++i) cpu.constants[i] = fc[i];
        cpu.varyings[0] = value;
        cpu.run(*agal_ir::parse_bytecode(fp.bytes));
        Drawn d = draw(pass_through(), fp, identity_rows(), fc, value, 0.0f);
        ASSERT_TRUE(d.ok) << unsigned(op);
        // Both sides are rounded to 8 bits, so a tiny float difference can land on the
        // neighbouring step; the tolerance allows that one step.
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(d.centre[c], unorm(cpu.out[c]), 1.01f / 255.0f)
                << "opcode " << unsigned(op) << " component " << c;
    }
    EXPECT_EQ(instance_.validation_messages(), 0u);
}

TEST_F(AgalDraw, IndirectConstantsReadZerosOutsideTheFile) {
    // mov v0, vc[va2.x + 4]: the index comes from the float1 attribute.
    Program vp(ShaderType::Vertex);
    vp.op(O::M44, dest(R::Output, 0), src(R::Attribute, 0), src(R::Constant, 0))
        .op(O::Mov, dest(R::Varying, 0), src_indirect(R::Attribute, 2, 0, 4));
    Program fp(ShaderType::Fragment);
    fp.op(O::Mov, dest(R::Output, 0), src(R::Varying, 0));
    auto vc = identity_rows();
    vc[6] = {0.2f, 0.4f, 0.6f, 0.8f};
    vc[127] = {1.0f, 0.0f, 1.0f, 1.0f};
    // The offset 4 is added after the index is cut to an integer: 2.7 gives 2 + 4 = 6, 123 gives
    // 127, the last constant, and 124 gives 128, the first one outside.
    struct Case {
        float index;
        Vec want;
    } cases[] = {{2.0f, vc[6]},          {2.7f, vc[6]},         {123.0f, vc[127]},
                 {124.0f, {0, 0, 0, 0}}, {-9.0f, {0, 0, 0, 0}}, {1e9f, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        Vec want = c.want;
        if (c.index < 0) want = vc[4];  // negative indices saturate to 0 before the offset
        Drawn d = draw(vp, fp, vc, {}, {}, c.index);
        ASSERT_TRUE(d.ok);
        // Less than one step is allowed here: 0.2, 0.4, 0.6 and 0.8 are exactly 51, 102, 153 and
        // 204 of 255.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(d.centre[i], unorm(want[i]), 0.5f / 255.0f) << c.index;
    }
    EXPECT_EQ(instance_.validation_messages(), 0u);
}

TEST_F(AgalDraw, IfElseAndKill) {
    // ifg v0, fc0 { oc = fc1 } else { kil v0.y-0.5 ... }: kil on v0.w (negative discards).
    Program fp(ShaderType::Fragment);
    // The output starts as constant 3, a colour no case expects, so a draw in which neither branch
    // ran would show.
    fp.op(O::Mov, dest(R::Output, 0), src(R::Constant, 3))
        .op(O::Ifg, 0, src(R::Varying, 0), src(R::Constant, 0))
        .op(O::Mov, dest(R::Output, 0), src(R::Constant, 1))
        .op(O::Els)
        .op(O::Sub, dest(R::Temporary, 0), src(R::Varying, 0), src(R::Constant, 2))
        .op(O::Kil, 0, src(R::Temporary, 0, 0xFF))
        .op(O::Mov, dest(R::Output, 0), src(R::Constant, 2))
        .op(O::Eif);
    std::array<Vec, 28> fc{};
    fc[0] = {0.5f, 0.5f, 0.5f, 0.5f};
    fc[1] = {1, 0, 0, 1};
    fc[2] = {0, 0.4f, 0.2f, 0.6f};
    fc[3] = {0, 0, 1, 1};
    struct Case {
        Vec value, want;
    } cases[] = {
        {{0.6f, 0.6f, 0.6f, 0.6f}, fc[1]},         // every component greater
        {{0.6f, 0.4f, 0.6f, 0.7f}, fc[2]},         // else branch, w - 0.6 >= 0 keeps
        {{0.6f, 0.4f, 0.6f, 0.5f}, {0, 0, 0, 0}},  // w - 0.6 < 0: discarded, the clear stays
    };
    for (const auto& c : cases) {
        Drawn d = draw(pass_through(), fp, identity_rows(), fc, c.value, 0.0f);
        ASSERT_TRUE(d.ok);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(d.centre[i], unorm(c.want[i]), 0.5f / 255.0f);
    }
    EXPECT_EQ(instance_.validation_messages(), 0u);
}

}  // namespace

}  // namespace draw_test
