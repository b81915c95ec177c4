// Stage3D constants and vertex uploads: per frame 100,000
// setProgramConstantsFromVector calls of 4 registers and one uploadFromVector
// of 100,000 floats, in the headless player over a context that keeps only
// what it is sent, beside node --jitless filling Float32Arrays from the same
// Numbers, in the same run. The player's figure is the best frame less the
// best frame of the same movie whose handler does nothing; node times its
// own frames. Each side runs five times (the machine is shared), the best counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "render/backend.hpp"

namespace {

namespace pr = pennon_render;

class Kept final : public pr::Context3DResource {};

// Keeps the size of what it is sent, so that nothing is optimised away.
class KeepingContext3D final : public pr::Context3D {
public:
    pr::Stage3DProfile profile() const override { return pr::Stage3DProfile::Baseline; }
    bool is_lost() const override { return false; }
    pr::BitmapHandle bitmap_handle() const override { return nullptr; }
    std::optional<pr::BitmapHandle> back_buffer_handle() override { return std::nullopt; }
    std::optional<std::pair<std::uint32_t, std::uint32_t>> back_buffer_size() const override { return std::nullopt; }
    bool buffers_cleared() const override { return false; }
    bool should_render() const override { return false; }
    pr::IndexBuffer3D create_index_buffer(std::uint32_t, std::uint32_t) override { return std::make_shared<Kept>(); }
    pr::VertexBuffer3D create_vertex_buffer(std::uint32_t, std::uint32_t, std::uint8_t) override {
        return std::make_shared<Kept>();
    }
    std::expected<pr::Texture3D, pr::Error> create_texture(std::uint32_t, std::uint32_t, pr::Context3DTextureFormat,
                                                           bool, std::uint32_t) override {
        return std::make_shared<Kept>();
    }
    std::expected<pr::Texture3D, pr::Error> create_cube_texture(std::uint32_t, pr::Context3DTextureFormat, bool,
                                                                std::uint32_t) override {
        return std::make_shared<Kept>();
    }
    std::expected<void, agal_ir::AgalError> upload_shaders(pr::Program3D&, std::span<const std::uint8_t>,
                                                           std::span<const std::uint8_t>) override {
        return {};
    }
    void process_command(const pr::Context3DCommand& command) override {
        if (const auto* c = std::get_if<pr::c3d::SetProgramConstantsFromVector>(&command)) kept += c->data.size();
        if (const auto* u = std::get_if<pr::c3d::UploadToVertexBuffer>(&command)) kept += u->data.size();
    }
    void present() override {}
    std::uint64_t kept = 0;
};

class KeepingRenderer final : public pr::NullRenderer {
public:
    KeepingRenderer() : pr::NullRenderer(pr::ViewportSize{64, 64, 1.0}) {}
    std::expected<std::unique_ptr<pr::Context3D>, pr::Error> create_context3d(pr::Stage3DProfile) override {
        auto c = std::make_unique<KeepingContext3D>();
        made = c.get();
        return c;
    }
    KeepingContext3D* made = nullptr;
};

// The best frame's seconds, after the frame that makes the context.
double best_frame(const std::string& swf) {
    pennon_loading::testing::HeadlessOptions options;
    options.movie = swf;
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    KeepingRenderer* renderer = nullptr;
    options.renderer = [&](std::uint32_t, std::uint32_t) -> std::unique_ptr<pr::RenderBackend> {
        auto r = std::make_unique<KeepingRenderer>();
        renderer = r.get();
        return r;
    };
    options.read_pixels = [](pr::RenderBackend&) { return std::vector<std::uint8_t>(); };
    bool ready = false;
    options.trace = [&](std::string_view line) { ready = ready || line == "ready"; };
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return -1;
    }
    auto& h = **opened;
    h.step();
    if (!ready) {
        std::fprintf(stderr, "no context was made\n");
        return -1;
    }
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        h.step();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // The full movie sends 100,000 x 16 floats and 100,000 floats' bytes a frame.
    const std::uint64_t kept = renderer && renderer->made ? renderer->made->kept : 0;
    if (swf.find("Base") == std::string::npos && kept != 5 * (std::uint64_t{100000} * 16 + 400000)) {
        std::fprintf(stderr, "the context was sent %llu values, not the frames' work\n", (unsigned long long)kept);
        return -1;
    }
    return best;
}

double node_frame() {
    const std::string cmd = std::string(NODE_PROGRAM) + " --jitless " + BENCH_MOVIES + "/bench_stage3d.js 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    char buf[256] = {};
    if (!p || !fgets(buf, sizeof buf, p.get())) return -1;
    const std::string line = buf;  // "frame SECONDS SINK"
    return std::stod(line.substr(6));
}

}  // namespace

int main() {
    const std::string dir = BENCH_MOVIES;
    double pennon = 1e9, node = 1e9;
    for (int i = 0; i < 5; ++i) {
        const double full = best_frame(dir + "/BenchStage3D.swf");
        const double base = best_frame(dir + "/BenchStage3DBase.swf");
        const double n = node_frame();
        if (full < 0 || base < 0 || n < 0) return 1;
        pennon = std::min(pennon, full - base);
        node = std::min(node, n);
    }
    std::printf("%-40s %10s %16s %7s\n", "frame", "pennon s", "node --jitless s", "ratio");
    std::printf("%-40s %10.4f %16.4f %7.2f\n", "100k constants + 100k floats uploaded", pennon, node, pennon / node);
    return 0;
}
