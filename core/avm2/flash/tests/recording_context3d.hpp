/*
 * Takes the place of the GPU in tests: a renderer hands out contexts, and all of them write to one
 * shared log that the test can read. Create calls return objects that hold sizes and no data, and
 * later commands carrying those objects are measured against the sizes. A command that breaks a
 * limit adds a fault and still writes its line, so both lists need checking. The back buffer has
 * no size or handle until it is configured. The lost flag is shared with the renderer, so a test
 * can lose a context already in use.
 */
#pragma once
// A Stage3D context that draws nothing: it writes each command it gets as a
// line, checks that every command stays inside what it made (buffer sizes,
// registers, samplers, its own resources), and validates programs with the
// AGAL translator's parser. A renderer around it answers context requests
// from a list of outcomes.
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/try.hpp"
#include "render/agal_ir/parse.hpp"
#include "render/backend.hpp"

namespace flash_test {

namespace pr = pennon_render;

// Held by shared pointer in the renderer and its contexts, so lines of several contexts stand in
// the order they came.
struct RecordingLog {
    std::vector<std::string> lines;
    std::vector<std::string> faults;  // commands outside what was made
    // Turns off just the lines a context writes. Faults and the renderer's create_context3d lines
    // are added regardless.
    bool record = true;
};

// Keeps the measures of a buffer or texture but none of its contents. A program is one too, with
// every measure 0.
class RecordedResource final : public pr::Context3DResource {
public:
    // A cube texture counts all six faces: a size of 4 gives 4 * 4 * 6 = 96.
    std::uint64_t size = 0;  // indices, vertices or texels
    // per_vertex counts 32-bit values, so a vertex takes per_vertex * 4 bytes. Width and height
    // are set for textures and are 0 otherwise.
    std::uint32_t per_vertex = 0, width = 0, height = 0;
};

class RecordingContext3D final : public pr::Context3D {
public:
    // Without a flag from the caller the context gets its own, which starts false. With one, the
    // caller can change what is_lost says at any time.
    RecordingContext3D(std::shared_ptr<RecordingLog> log, pr::Stage3DProfile profile,
                       std::shared_ptr<bool> lost = std::make_shared<bool>(false))
        : log_(std::move(log)), profile_(profile), lost_(std::move(lost)) {}

    pr::Stage3DProfile profile() const override { return profile_; }
    std::string driver_info() const override { return "Recording context"; }
    bool is_lost() const override { return *lost_; }
    pr::BitmapHandle bitmap_handle() const override { return nullptr; }
    // Gives a new empty handle on each call once configured, since there is no picture behind it.
    std::optional<pr::BitmapHandle> back_buffer_handle() override {
        if (!configured_) return std::nullopt;
        return pr::BitmapHandle(std::make_shared<pr::NullBitmapHandle>());
    }
    std::optional<std::pair<std::uint32_t, std::uint32_t>> back_buffer_size() const override {
        if (!configured_) return std::nullopt;
        return size_;
    }
    // True from a Clear until the next present.
    bool buffers_cleared() const override { return cleared_; }
    bool should_render() const override { return false; }
    // n counts indices, not bytes; the upload check relies on that unit.
    pr::IndexBuffer3D create_index_buffer(std::uint32_t usage, std::uint32_t n) override {
        line("create_index_buffer " + std::to_string(usage) + " " + std::to_string(n));
        return made(n, 0, 0, 0);
    }
    // d, the 32-bit values of one vertex, is kept because every later upload must name the same
    // number.
    pr::VertexBuffer3D create_vertex_buffer(std::uint32_t usage, std::uint32_t n, std::uint8_t d) override {
        line("create_vertex_buffer " + std::to_string(usage) + " " + std::to_string(n) + " " + std::to_string(d));
        return made(n, d, 0, 0);
    }
    std::expected<pr::Texture3D, pr::Error> create_texture(std::uint32_t w, std::uint32_t h,
                                                           pr::Context3DTextureFormat f, bool o,
                                                           std::uint32_t s) override {
        // Written before the size check, so a refused texture still leaves its line. The product
        // is taken in 64 bits, as two 32-bit sides could overflow.
        line("create_texture " + std::to_string(w) + "x" + std::to_string(h) + " format " + std::to_string(int(f)) +
             " " + std::to_string(o) + " " + std::to_string(s));
        // Nothing is allocated: only sizes past 2^31 texels are out of memory.
        if (std::uint64_t{w} * h > (1ull << 31)) return std::unexpected(pr::Error::of(pr::ErrorKind::OutOfMemory));
        return made(std::uint64_t{w} * h, 0, w, h);
    }
    std::expected<pr::Texture3D, pr::Error> create_cube_texture(std::uint32_t size, pr::Context3DTextureFormat f,
                                                                bool o, std::uint32_t s) override {
        // The limit here is for one face, 2^28 texels, so 16384 is the largest size that passes.
        // Width and height hold one face's side, which is what a copy to a layer is measured
        // against.
        line("create_cube_texture " + std::to_string(size) + " format " + std::to_string(int(f)) + " " +
             std::to_string(o) + " " + std::to_string(s));
        if (std::uint64_t{size} * size > (1ull << 28))
            return std::unexpected(pr::Error::of(pr::ErrorKind::OutOfMemory));
        return made(std::uint64_t{size} * size * 6, 0, size, size);
    }
    // Both programs are parsed and the samplers compared before anything is written or made. On an
    // error the module keeps what it had and the log gets no line, unlike a refused texture.
    std::expected<void, agal_ir::AgalError> upload_shaders(pr::Program3D& module, std::span<const std::uint8_t> v,
                                                           std::span<const std::uint8_t> f) override {
        auto vp = agal_ir::parse_bytecode(v);
        PENNON_TRY_VOID(vp);
        auto fp = agal_ir::parse_bytecode(f);
        PENNON_TRY_VOID(fp);
        // A sampler register used again with other settings, as the GPU context refuses it.
        std::map<std::uint16_t, std::tuple<int, int, int>> samplers;
        // Goes through the fragment program alone, and there just the Tex instructions whose
        // second source is a sampler.
        for (std::size_t i = 0; i < fp->tokens.size(); ++i) {
            const auto* sf = std::get_if<agal_ir::SamplerField>(&fp->tokens[i].source2);
            if (!sf || fp->tokens[i].opcode != agal_ir::Opcode::Tex) continue;
            const std::tuple<int, int, int> setting{int(sf->filter), int(sf->mipmap), int(sf->wrapping)};
            // emplace does not overwrite, so the first setting of a register stays and later uses
            // are compared with it. Register 0 read with one filter and then with another fails at
            // the second read; repeating the same setting is fine.
            const auto [at, fresh] = samplers.emplace(sf->reg_num, setting);
            if (!fresh && at->second != setting) {
                agal_ir::AgalError e;
                e.kind = agal_ir::AgalError::Kind::SamplerConfigMismatch;
                e.shader_type = agal_ir::ShaderType::Fragment;
                // Counted from 1, so a mismatch at index 2 reports token 3.
                e.token = i + 1;
                return std::unexpected(e);
            }
        }
        line("upload_shaders " + std::to_string(vp->tokens.size()) + " " + std::to_string(fp->tokens.size()));
        // A repeated upload puts a new resource in the module's place, counted as this context's
        // own.
        module = made(0, 0, 0, 0);
        return {};
    }
    // Defined further down, after the text helpers it uses.
    void process_command(const pr::Context3DCommand& command) override;
    void present() override {
        line("present");
        // The next frame counts as uncleared until it gets its own Clear.
        cleared_ = false;
    }

private:
    // Every create path ends here, because own accepts just the addresses noted in mine_. The set
    // holds bare addresses and does not keep a resource alive.
    std::shared_ptr<RecordedResource> made(std::uint64_t size, std::uint32_t d, std::uint32_t w, std::uint32_t h) {
        auto r = std::make_shared<RecordedResource>();
        r->size = size;
        r->per_vertex = d;
        r->width = w;
        r->height = h;
        mine_.insert(r.get());
        return r;
    }
    // Null passes without a fault, since some commands use it to unbind; callers that need a
    // resource test the result. A foreign resource is a fault but is still returned, so it too
    // must be a RecordedResource, such as one made by another RecordingContext3D.
    const RecordedResource* own(const std::shared_ptr<pr::Context3DResource>& r, const char* what) {
        if (!r) return nullptr;
        if (!mine_.count(r.get())) fault(std::string("foreign ") + what);
        return static_cast<const RecordedResource*>(r.get());
    }
    void line(std::string s) {
        if (log_->record) log_->lines.push_back(std::move(s));
    }
    // Not subject to the record flag, so a test that silences the lines still learns of faults.
    void fault(std::string s) { log_->faults.push_back(std::move(s)); }

    std::shared_ptr<RecordingLog> log_;
    pr::Stage3DProfile profile_;
    std::shared_ptr<bool> lost_;
    std::set<const void*> mine_;
    bool configured_ = false, cleared_ = false;
    std::pair<std::uint32_t, std::uint32_t> size_{0, 0};
};

// Shows at most 32 bytes, as in "01 0a ff", and ends with dots when there are more, so lines stay
// short for large uploads.
inline std::string hex_bytes(const std::vector<std::uint8_t>& b) {
    std::string s;
    for (std::size_t i = 0; i < b.size() && i < 32; ++i) {
        // Two hex digits and the terminator need three chars.
        char t[4];
        std::snprintf(t, sizeof t, "%02x", b[i]);
        if (i) s += ' ';
        s += t;
    }
    if (b.size() > 32) s += " ...";
    return s;
}
// %g keeps six significant digits and drops trailing zeros, so a float 0.1 widened to double
// prints as "0.1" and 1.0 as "1".
inline std::string num(double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%g", v);
    return t;
}

// Picks the branch by the command's type at compile time. There is no final else, so a command
// type without a branch compiles and leaves neither line nor fault.
inline void RecordingContext3D::process_command(const pr::Context3DCommand& command) {
    namespace c = pr::c3d;
    std::visit(
        [&](const auto& op) {
            using T = std::decay_t<decltype(op)>;
            if constexpr (std::is_same_v<T, c::Clear>) {
                cleared_ = true;
                line("Clear " + num(op.red) + " " + num(op.green) + " " + num(op.blue) + " " + num(op.alpha) + " " +
                     num(op.depth) + " " + std::to_string(op.stencil) + " " + std::to_string(op.mask));
            } else if constexpr (std::is_same_v<T, c::ConfigureBackBuffer>) {
                // From here on the back buffer queries answer; a later configure replaces the
                // size.
                configured_ = true;
                size_ = {op.width, op.height};
                line("ConfigureBackBuffer " + std::to_string(op.width) + "x" + std::to_string(op.height) + " aa " +
                     std::to_string(op.anti_alias) + " depth " + std::to_string(op.depth_and_stencil));
            } else if constexpr (std::is_same_v<T, c::SetRenderToTexture>) {
                // Called just for the ownership check; the result is not needed.
                own(op.texture, "texture");
                line("SetRenderToTexture depth " + std::to_string(op.enable_depth_and_stencil) + " surface " +
                     std::to_string(op.surface_selector));
            } else if constexpr (std::is_same_v<T, c::SetRenderToBackBuffer>) {
                line("SetRenderToBackBuffer");
            } else if constexpr (std::is_same_v<T, c::UploadToIndexBuffer>) {
                // Indices are 16-bit, so the data must have an even length, and the offset counts
                // indices. In a buffer of 6, offset 4 with 4 bytes reaches 4 + 2 = 6 and fits; 6
                // bytes reach 7 and fault.
                const auto* b = own(op.buffer, "index buffer");
                if (!b || op.data.size() % 2 || std::uint64_t{op.start_offset} + op.data.size() / 2 > b->size)
                    fault("index upload past the buffer");
                line("UploadToIndexBuffer at " + std::to_string(op.start_offset) + ": " + hex_bytes(op.data));
            } else if constexpr (std::is_same_v<T, c::UploadToVertexBuffer>) {
                // Compared in bytes: 4 vertices of 3 values make 48. Starting at vertex 2 leaves
                // 48 - 24 = 24 bytes, so 28 would fault. A per-vertex count other than the
                // buffer's faults first, as the start would then mean another place.
                const auto* b = own(op.buffer, "vertex buffer");
                if (!b || op.data_per_vertex != b->per_vertex ||
                    std::uint64_t{op.start_vertex} * b->per_vertex * 4 + op.data.size() > b->size * b->per_vertex * 4)
                    fault("vertex upload past the buffer");
                line("UploadToVertexBuffer at " + std::to_string(op.start_vertex) + " per " +
                     std::to_string(op.data_per_vertex) + ": " + hex_bytes(op.data));
            } else if constexpr (std::is_same_v<T, c::DrawTriangles>) {
                // A negative count is ruled out first, because it would turn into a huge number in
                // the unsigned sum. With 6 indices, one triangle from index 3 ends at 6 and fits;
                // two end at 9 and fault.
                const auto* b = own(op.index_buffer, "index buffer");
                if (!b || op.num_triangles < 0 ||
                    std::uint64_t{op.first_index} + std::uint64_t(op.num_triangles) * 3 > b->size)
                    fault("draw past the index buffer");
                line("DrawTriangles " + std::to_string(op.first_index) + " " + std::to_string(op.num_triangles));
            } else if constexpr (std::is_same_v<T, c::SetVertexBufferAt>) {
                // A null buffer is allowed and logged as "none".
                own(op.buffer, "vertex buffer");
                line("SetVertexBufferAt " + std::to_string(op.index) + (op.buffer ? " buffer" : " none") + " offset " +
                     std::to_string(op.buffer_offset) + " format " + std::to_string(int(op.format)));
            } else if constexpr (std::is_same_v<T, c::SetShaders>) {
                own(op.program, "program");
                line(std::string("SetShaders ") + (op.program ? "program" : "none"));
            } else if constexpr (std::is_same_v<T, c::SetProgramConstantsFromVector>) {
                // The limit depends on the kind of program. A register holds four values and a
                // partly filled one counts whole, so 5 values take (5 + 3) / 4 = 2 registers.
                const std::uint32_t limit = constant_registers(op.program_type);
                if (std::uint64_t{op.first_register} + (op.data.size() + 3) / 4 > limit)
                    fault("constants past the registers");
                std::string s = std::string("SetProgramConstants ") +
                                (op.program_type == pr::ProgramType::Vertex ? "vertex" : "fragment") + " at " +
                                std::to_string(op.first_register) + ":";
                // Values after the sixteenth are left out without a mark, so two longer lists can
                // give the same line.
                for (std::size_t i = 0; i < op.data.size() && i < 16; ++i) s += " " + num(op.data[i]);
                line(s);
            } else if constexpr (std::is_same_v<T, c::SetCulling>) {
                line("SetCulling " + std::to_string(int(op.face)));
            } else if constexpr (std::is_same_v<T, c::CopyBitmapToTexture>) {
                // The source must hold exactly four bytes for each pixel, and layers run from 0 to
                // 5, one for each cube face. The level is written just when it is not 0.
                const auto* t = own(op.dest, "texture");
                if (!t || op.source_width > t->width || op.source_height > t->height ||
                    op.source.size() != std::size_t{op.source_width} * op.source_height * 4 || op.layer > 5)
                    fault("copy outside the texture");
                line("CopyBitmapToTexture " + std::to_string(op.source_width) + "x" + std::to_string(op.source_height) +
                     " layer " + std::to_string(op.layer) +
                     (op.mip_level != 0 ? " level " + std::to_string(op.mip_level) : std::string()) + ": " +
                     hex_bytes(op.source));
            } else if constexpr (std::is_same_v<T, c::SetTextureAt>) {
                own(op.texture, "texture");
                // Samplers count from 0, so an index equal to the count is already a fault.
                if (op.sampler >= sampler_count()) fault("sampler past the samplers");
                line("SetTextureAt " + std::to_string(op.sampler) + (op.texture ? " texture" : " none") + " cube " +
                     std::to_string(op.cube));
            } else if constexpr (std::is_same_v<T, c::SetColorMask>) {
                // The four flags run together: all but blue reads "1101".
                line("SetColorMask " + std::to_string(op.red) + std::to_string(op.green) + std::to_string(op.blue) +
                     std::to_string(op.alpha));
            } else if constexpr (std::is_same_v<T, c::SetDepthTest>) {
                line("SetDepthTest " + std::to_string(op.depth_mask) + " " + std::to_string(int(op.pass_compare_mode)));
            } else if constexpr (std::is_same_v<T, c::SetBlendFactors>) {
                line("SetBlendFactors " + std::to_string(int(op.source_factor)) + " " +
                     std::to_string(int(op.destination_factor)));
            } else if constexpr (std::is_same_v<T, c::SetSamplerStateAt>) {
                if (op.sampler >= sampler_count()) fault("sampler past the samplers");
                line("SetSamplerStateAt " + std::to_string(op.sampler) + " wrap " + std::to_string(int(op.wrap)) +
                     " filter " + std::to_string(int(op.filter)) + " mip " + std::to_string(int(op.mip_filter)));
            } else if constexpr (std::is_same_v<T, c::SetScissorRectangle>) {
                // The order is both x edges and then both y edges, not x, y, width and height.
                if (op.rect)
                    line("SetScissorRectangle " + std::to_string(op.rect->x_min) + " " +
                         std::to_string(op.rect->x_max) + " " + std::to_string(op.rect->y_min) + " " +
                         std::to_string(op.rect->y_max));
                else line("SetScissorRectangle none");
            } else if constexpr (std::is_same_v<T, c::SetStencilActions>) {
                line("SetStencilActions " + std::to_string(int(op.face)) + " " + std::to_string(int(op.compare_mode)) +
                     " " + std::to_string(int(op.action_on_both_pass)) + " " +
                     std::to_string(int(op.action_on_depth_fail)) + " " +
                     std::to_string(int(op.action_on_depth_pass_stencil_fail)));
            } else if constexpr (std::is_same_v<T, c::SetStencilReferenceValue>) {
                line("SetStencilReferenceValue " + std::to_string(op.reference_value) + " " +
                     std::to_string(op.read_mask) + " " + std::to_string(op.write_mask));
            }
        },
        command);
}

// What each context request gets, in order; the last is repeated.
enum class Outcome { Made, MadeLost, DeviceLost, Refused };

// Answers context requests from the outcome list; the rest is left to NullRenderer.
class RecordingRenderer final : public pr::NullRenderer {
public:
    // Needs at least one outcome, since each request reads the front of the list.
    RecordingRenderer(std::shared_ptr<RecordingLog> log, std::deque<Outcome> outcomes)
        : pr::NullRenderer(pr::ViewportSize{64, 64, 1.0}), log_(std::move(log)), outcomes_(std::move(outcomes)) {}
    std::expected<std::unique_ptr<pr::Context3D>, pr::Error> create_context3d(pr::Stage3DProfile profile) override {
        const Outcome o = outcomes_.front();
        // The last outcome is never removed. With MadeLost then Made, the first context is born
        // lost and all later ones are usable.
        if (outcomes_.size() > 1) outcomes_.pop_front();
        // The outcome is written as its position in the enum, so Made is 0 and Refused is 3. It
        // goes straight into the log, past the record flag.
        log_->lines.push_back("create_context3d " + std::to_string(int(profile)) + " -> " + std::to_string(int(o)));
        if (o == Outcome::DeviceLost) return std::unexpected(pr::Error::of(pr::ErrorKind::DeviceLost));
        if (o == Outcome::Refused) return std::unexpected(pr::Error::of(pr::ErrorKind::Unimplemented, "no device"));
        // Each context made gets a flag of its own, so setting this one loses the newest context
        // and leaves older ones alone.
        last_lost = std::make_shared<bool>(o == Outcome::MadeLost);
        return std::make_unique<RecordingContext3D>(log_, profile, last_lost);
    }
    // Null until a first context is made. A request that fails leaves it at the context before.
    std::shared_ptr<bool> last_lost;

private:
    std::shared_ptr<RecordingLog> log_;
    std::deque<Outcome> outcomes_;
};

}  // namespace flash_test
