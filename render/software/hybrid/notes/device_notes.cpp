/*
 * Settles, in one pass, whether frames and advanced blends may use the GPU. The reason against the
 * GPU travels through raster_off: the caller's reason goes in, a holding trial fills it only when
 * it is empty, and a hang in this process replaces whatever is there. The advanced-blend verdict
 * comes last because it takes that final reason as an input. Without the host's identity the trial
 * is skipped, and without the machine's memory the hang record is.
 */
#include "render/software/hybrid/notes/device_notes.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/notes/hang_record.hpp"
#include "render/software/hybrid/notes/note_text.hpp"

namespace pennon_render_software::hybrid {

void remember_gpu_verdicts(const std::filesystem::path& cache_folder) {
    std::error_code ec;
    // An error and a missing file both give false here, so the message appears only when a note
    // was really deleted.
    if (std::filesystem::remove(cache_folder / "graphics" / "gpu-slower", ec)) {
        PENNON_INFO("pennon_render_software::hybrid",
                    "Router: deleted the note that the GPU was found slower here, from an earlier version (KX-130): "
                    "frames are weighed live, every session");
    }
}

DeviceNotes open_device_notes(const DeviceNotesInputs& in) {
    const std::filesystem::path folder = in.cache_folder / "graphics";
    DeviceNotes out;
    out.raster_off = in.raster_off;
    remember_gpu_verdicts(in.cache_folder);

    if (in.host) {
        out.trial_guard = gpu_trial::guard(folder / "gpu-trial");
        const std::string key =
            gpu_trial::trial_key(in.host->app_build, in.info.name, in.info.driver_info, in.host->system);
        out.trial = out.trial_guard->decide(key, in.info.name, in.info.driver_info, in.host->crash_recorded);
        if (auto held = gpu_trial::held_reason(out.trial)) {
            out.trial_holds = true;
            // A reason already given stays the one reported, but trial_holds is set either way.
            if (!out.raster_off) out.raster_off = std::move(held);
        }
    }

    // Without the memory size the key is empty, so step_key for version 1.2 becomes " | app 1.2".
    const std::string device_key = in.machine_memory ? GpuNote::key(in.info, *in.machine_memory) : std::string();
    out.step_note_path = folder / "gpu-step";
    out.step_key = note_text::clean_key(fmt::format("{} | app {}", device_key, in.version));

    if (in.machine_memory) {
        out.hung_note_path = folder / "gpu-hung";
        if (auto hung = remember_hangs(*out.hung_note_path, in.info, *in.machine_memory)) {
            out.hung_here = true;
            out.raster_off = std::move(hung);
        }
    }

    AdvancedInputs advanced;
    advanced.device_reason = in.advanced_device_reason;
    advanced.backend = in.info.backend;
    advanced.adapter_name = in.info.name;
    advanced.driver_info = in.info.driver_info;
    // The caller's own reason wins; raster_off stands in only when there is none.
    advanced.kept_from_gpu = in.kept_from_gpu ? in.kept_from_gpu : out.raster_off;
    advanced.note_path = folder / "gpu-advanced-blends";
    advanced.key = advanced_note::advanced_key(
        device_key, in.version, in.host ? std::optional<std::string_view>(in.host->system) : std::nullopt);
    if (in.host) {
        advanced.trial_path = folder / "gpu-advanced-trial";
        advanced.crash_recorded = in.host->crash_recorded;
    }
    out.advanced = decide_advanced_blends(advanced);
    return out;
}

}  // namespace pennon_render_software::hybrid
