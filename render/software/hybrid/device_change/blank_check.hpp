#pragma once
// The blank-frame self-check (KX-84): on a GPU whose frames can come out
// blank, frames are drawn under a cautious setting, the GPU's picture is
// probed, a blank one is compared with a frame the CPU draws, and when the
// CPU's frames show a picture where the GPU's stay blank the caution goes a
// step further, down to drawing every frame on the CPU. The step is kept in
// the "gpu-step" note so that the next run starts at it.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/hybrid/device_change/note_error.hpp"

namespace pennon_render_software::self_check {

using Rgb = std::array<std::uint8_t, 3>;

// A caution step: its text and the device set's three draw-caution flags
// (none at step 3: frames stay on the CPU).
struct Caution {
    std::string_view text;
    std::optional<std::array<bool, 3>> flags;
};
// Steps 1 to 3; others are taken as step 1.
const Caution& caution(std::uint8_t step);

inline constexpr std::string_view kBlankReason =
    "frames drawn on the GPU came out blank at every step of the self-check (blind fix KX-84)";

// Whether the cells of a GPU picture are blank: the first cell within 2 of
// the clear colour or dark in every channel, every cell within 2 of the first.
bool blank(const std::vector<Rgb>& cells, Rgb clear);

// The picture the last GPU frame drew into, held for a probe.
struct KeptTexture {
    std::uint32_t width = 0, height = 0;
    bool bindable = false;
    std::shared_ptr<void> texture;
};

// A read-back of the GPU's picture as a grid of cells.
class Probe {
public:
    struct NotReady {};
    struct Failed {};
    using Taken = std::variant<NotReady, Failed, std::vector<Rgb>>;
    virtual ~Probe() = default;
    virtual void start(const KeptTexture& texture) = 0;
    virtual Taken take() = 0;
    virtual void give_up() = 0;
};
// Makes a probe; none when memory doesn't allow one.
using ProbeMaker = std::function<std::unique_ptr<Probe>()>;

struct FrameFacts {
    pennon_platform::Instant now;
    std::uint32_t moves = 0;  // the router's count of moves between sides
    bool drew_on_gpu = false;
    Rgb clear{};
    std::uint32_t drawn_width = 1, drawn_height = 1;
};

struct AfterFrame {
    bool lose_caches = false;  // a blank GPU picture: caches are lost, the CPU draws its next frame whole
};

class Check {
public:
    std::filesystem::path note_path;
    std::string step_key;
    bool probe_pending = false;
    std::uint32_t probe_wait = 0;
    std::optional<pennon_platform::Instant> next_check;
    std::uint8_t ask = 0;  // 0 idle, 1 the next frame goes to the CPU, 2 its picture is compared
    Rgb gpu_colour{};
    std::uint32_t ask_frames = 0;
    std::uint32_t frames_seen = 0;
    std::uint32_t mismatches = 0;
    bool picture_said = false;
    std::uint8_t caution_step = 1;
    std::uint8_t next_caution_step = 0;
    std::optional<KeptTexture> kept_texture;
    std::unique_ptr<Probe> probe;
    std::uint32_t moves_seen = 0;

    // Frame submission sends a frame to the CPU for comparison: true when it
    // should (ask moves from 1 to 2).
    bool take_cpu_frame();
    // The per-frame check after a frame.
    AfterFrame after_frame(const FrameFacts& facts, const ProbeMaker& make_probe);
    // A new device or a new step: counters, the schedule and the probe start over.
    void restart();

private:
    AfterFrame read_done(Rgb clear);
    void gpu_frame(const FrameFacts& facts, const ProbeMaker& make_probe);
    void schedule(const FrameFacts& facts, const ProbeMaker& make_probe);
    void wait_probe();
};

// Where the check starts: the note's step when the note reads and is this
// device's, 2 or 3; else 1.
std::uint8_t start_step(std::optional<std::string_view> note_key, std::optional<std::uint8_t> note_step,
                        std::string_view step_key);

// Whether the check runs on this device: the machine's memory known, GL, a
// PowerVR BXM by name, the trial guard not keeping frames on the CPU and no
// pin to the CPU.
struct StartFacts {
    bool machine_memory_known = false;
    bool gl = false;
    std::string_view adapter_name;
    std::string_view driver_info;
    bool trial_keeps_cpu = false;
    bool route_cpu = false;
    std::optional<std::string_view> note_key;  // the "gpu-step" note's `gpu` and `step`, when it reads
    std::optional<std::uint8_t> note_step;
    std::string_view step_key;
};
// The step the check starts at (and its line), none when it doesn't run.
std::optional<std::uint8_t> start_self_check(const StartFacts& facts);

// What stepping down reaches of the backend, each optional.
struct StepDownReach {
    std::function<std::expected<void, NoteError>(std::uint8_t)> write_note;  // the "gpu-step" note at a step
    std::function<void(std::uint8_t)> publish_change;                        // RendererChange::SelfCheck
    std::function<void(std::string_view)> release_gpu_now;
    std::function<void()> forget_gpu_figures;
    std::function<void(const std::array<bool, 3>&)> set_draw_caution;
    std::function<void()> stop_warm_up;
};

// Steps the check down when it asks for it; answers whether it did.
bool step_self_check_down(std::optional<Check>& check, std::optional<std::string>& raster_off,
                          const StepDownReach& reach);

}  // namespace pennon_render_software::self_check
