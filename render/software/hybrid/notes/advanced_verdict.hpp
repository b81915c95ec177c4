#pragma once
// The verdict on the device's advanced blend equations at construction, from
// the device rules, the "gpu-advanced-blends" note and the watched first
// sessions of "gpu-advanced-trial", and the record the renderer keeps of it
// while their self-check and trial run.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "render/software/hybrid/notes/advanced_note.hpp"
#include "render/software/hybrid/notes/trial_guard.hpp"
#include "render/webgpu/webgpu.hpp"

namespace pennon_render_software::hybrid {

// The self-check of this note path ran (or runs) in this process.
bool advanced_checked_here(const std::filesystem::path& note_path);
void mark_advanced_checked(const std::filesystem::path& note_path);

struct Advanced {
    advanced_note::Note note;
    std::filesystem::path note_path;
    std::shared_ptr<gpu_trial::Guard> trial_guard;  // with the host's identity only
    std::unique_ptr<gpu_trial::Ticket> ticket;
    bool window_closed = false;

    // Opens the trial ticket when a guard exists and none is open.
    void open_window();
    // Before the self-check starts: the note says checking and the path
    // counts as checked in this process.
    void start_check();
    // The self-check answered: the note is written and the verdict logged.
    // True when advanced blends are to be turned on.
    bool checked(const advanced_note::Answer& answer, std::string_view adapter_name, std::string_view driver_info);
    // A GPU frame of the watched trial; when it passes the note says passed.
    void gpu_frame(pennon_platform::Instant at);
    // Closes a ticket open 30 s or more without passing; a later GPU frame
    // may open a new one while the note says trying.
    void close_stale(pennon_platform::Instant now);
    // The note says trying and no ticket is open: one is to be opened.
    bool may_reopen() const;
    // The GPU was lost while they were on or being checked.
    void lost(std::string_view description);
};

struct AdvancedInputs {
    // The device rule that keeps them off (see self_check), if any.
    std::optional<std::string> device_reason;
    pennon_webgpu::Api backend = pennon_webgpu::Api::Noop;
    std::string adapter_name;
    std::string driver_info;
    // Why frames are kept from the GPU, if they are.
    std::optional<std::string> kept_from_gpu;
    std::filesystem::path note_path;  // "gpu-advanced-blends"
    std::string key;                  // the advanced key
    // "gpu-advanced-trial", only when the host gave its identity.
    std::optional<std::filesystem::path> trial_path;
    gpu_trial::CrashRecorded crash_recorded;
};

struct AdvancedVerdict {
    enum class Outcome : std::uint8_t { DeviceOff, KeptFromGpu, Offered, On, Off, Anothers };
    Outcome outcome = Outcome::DeviceOff;
    bool watched = false;
    // Kept in every outcome past the device rules and the frames kept from the GPU.
    std::optional<Advanced> advanced;
    // On: advanced blends are turned on and the warm-up started again.
    bool turn_on() const { return outcome == Outcome::On; }
    // Offered: the self-check runs when the GPU side is made.
    bool check_due() const { return outcome == Outcome::Offered; }
};

AdvancedVerdict decide_advanced_blends(const AdvancedInputs& in);

}  // namespace pennon_render_software::hybrid
