#pragma once
// The per-device notes read while the renderer is built, in their order:
// the old "gpu-slower" note deleted, the GPU trial guard, the hang record and
// the advanced-blend verdict, all in the cache folder's "graphics".
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "render/software/hybrid/notes/advanced_verdict.hpp"
#include "render/software/hybrid/notes/trial_guard.hpp"
#include "render/webgpu/webgpu.hpp"

namespace pennon_render_software::hybrid {

// The host's texts and run records; without them there is no trial guard.
struct HostIdentity {
    std::string app_build;
    std::string system;
    gpu_trial::CrashRecorded crash_recorded;
};

// Deletes the note an earlier version left that the GPU was slower here.
void remember_gpu_verdicts(const std::filesystem::path& cache_folder);

struct DeviceNotesInputs {
    std::filesystem::path cache_folder;
    pennon_webgpu::AdapterInfo info;
    std::optional<std::uint64_t> machine_memory;
    std::optional<HostIdentity> host;
    std::string version;  // this build's version number
    // Why frames stay on the CPU already (none: they may go to the GPU).
    std::optional<std::string> raster_off;
    // The route pinned to the CPU, or the device set's draw caution, keeps
    // frames from the GPU for the advanced-blend verdict too.
    std::optional<std::string> kept_from_gpu;
    // The device rule that keeps advanced blend equations off (self_check).
    std::optional<std::string> advanced_device_reason;
};

struct DeviceNotes {
    std::shared_ptr<gpu_trial::Guard> trial_guard;
    gpu_trial::Decision trial = gpu_trial::Decision::None;
    // The raster-off reason after the trial and the hang record.
    std::optional<std::string> raster_off;
    // Held by the trial: the picture probe goes and the warm-up is cancelled.
    bool trial_holds = false;
    // A hang earlier in this process: both warm-ups are cancelled.
    bool hung_here = false;
    std::optional<std::filesystem::path> hung_note_path;
    // The blank-frame self-check's note and the key its step is kept under.
    std::filesystem::path step_note_path;
    std::string step_key;
    AdvancedVerdict advanced;
};

DeviceNotes open_device_notes(const DeviceNotesInputs& in);

}  // namespace pennon_render_software::hybrid
