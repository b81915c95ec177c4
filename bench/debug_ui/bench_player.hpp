#pragma once
// What both debug-window benches stand on: a headless player of their movie,
// stepped once, with the debug windows; a Dear ImGui context of 1920 x 1080
// with its font atlas built; one GUI frame of the player's debug UI; and the
// median of the timings.
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "base/try.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/debug_ui/debug_windows_impl.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"

namespace debug_bench {

class BenchPlayer {
public:
    static std::expected<BenchPlayer, std::string> open(const char* movie) {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = movie;
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        auto opened = PENNON_TRY(pennon_loading::testing::Headless::open(options));
        BenchPlayer out;
        out.headless_ = std::move(opened);
        out.headless_->step();
        out.player().set_debug_windows(pennon_debug_ui::make_debug_windows());
        out.gui_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1920, 1080);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        return out;
    }
    BenchPlayer(BenchPlayer&& other) noexcept
        : headless_(std::move(other.headless_)), gui_(std::exchange(other.gui_, nullptr)) {}
    BenchPlayer& operator=(BenchPlayer&&) = delete;
    ~BenchPlayer() {
        if (gui_) ImGui::DestroyContext(gui_);
    }

    pennon_core::Player& player() { return headless_->player(); }
    // One GUI frame of the debug windows: built and tessellated, not drawn.
    void debug_frame() {
        ImGui::NewFrame();
        player().show_debug_ui(gui_, 0.0);
        ImGui::Render();
    }

private:
    BenchPlayer() = default;
    std::unique_ptr<pennon_loading::testing::Headless> headless_;
    ImGuiContext* gui_ = nullptr;
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct SideBySide {
    double ours_us = 0, theirs_us = 0;
    std::size_t ours_vertices = 0, theirs_vertices = 0;
};

// Five frames of each to warm up, then `frames` frames taken in turns, so
// both sides meet the same machine; medians in microseconds, and the
// vertices of each side's last frame.
template <class Ours, class Theirs>
SideBySide time_side_by_side(int frames, Ours&& ours, Theirs&& theirs) {
    using Clock = std::chrono::steady_clock;
    const auto micros = [](Clock::time_point t0) {
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    };
    for (int i = 0; i < 5; ++i) {
        ours();
        theirs();
    }
    std::vector<double> a, b;
    SideBySide out;
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        ours();
        a.push_back(micros(t0));
        out.ours_vertices = static_cast<std::size_t>(ImGui::GetDrawData()->TotalVtxCount);
        t0 = Clock::now();
        theirs();
        b.push_back(micros(t0));
        out.theirs_vertices = static_cast<std::size_t>(ImGui::GetDrawData()->TotalVtxCount);
    }
    out.ours_us = median(std::move(a));
    out.theirs_us = median(std::move(b));
    return out;
}

}  // namespace debug_bench
