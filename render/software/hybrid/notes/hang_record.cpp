/*
 * Keeps two records of a GPU hang with different effects. The list in memory decides: while it has
 * an entry for the GPU, remember_hangs returns a reason that keeps frames on the CPU. The note on
 * disk only feeds the log, so reading it never yields a reason. hung() fills both when a hang
 * happens, and remember_hangs asks the list first and the note second. The list is shared by the
 * whole process and guarded by hung_lock.
 */
#include "render/software/hybrid/notes/hang_record.hpp"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "render/gpu/device/gpu_loss.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/notes/note_file.hpp"

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kHangTarget = "pennon_render_software::hybrid";

std::mutex hung_lock;
// Use the reference only with hung_lock held.
std::vector<std::pair<std::filesystem::path, pennon_webgpu::AdapterInfo>>& hung_gpus() {
    static std::vector<std::pair<std::filesystem::path, pennon_webgpu::AdapterInfo>> hung;
    return hung;
}

// Stays at the maximum instead of wrapping to 0, which would make a count from a note look like
// none.
std::uint32_t plus_one(std::uint32_t v) { return v == std::numeric_limits<std::uint32_t>::max() ? v : v + 1; }

// The GPU that hung seen through another back end: its vendor and, where
// this adapter knows them, its device id and driver texts.
bool hung_gpu_under_other_backend(const pennon_webgpu::AdapterInfo& hung, const pennon_webgpu::AdapterInfo& info) {
    // The same back end is left to same_gpu. A vendor of 0 identifies nothing, so it never
    // matches.
    if (hung.backend == info.backend || hung.vendor == 0 || hung.vendor != info.vendor) return false;
    // From here on a detail missing on either side doesn't count against a match: with equal
    // vendors, a hung device 0 matches device 42, while a hung device 41 doesn't.
    if (info.device != 0 && hung.device != 0 && hung.device != info.device) return false;
    return info.driver_info.empty() || hung.driver_info.empty() || hung.driver_info == info.driver_info;
}

}  // namespace

void set_hung_this_run(const std::filesystem::path& note_path, const pennon_webgpu::AdapterInfo& info, bool hung) {
    std::lock_guard lock(hung_lock);
    auto& list = hung_gpus();
    // Removing first keeps repeated hangs from piling up entries, and is all that happens when
    // hung is false. It goes by same_gpu alone, so an entry made through another back end that
    // hung_this_run would also match can stay.
    std::erase_if(list, [&](const auto& entry) {
        return same_note_path(entry.first, note_path) && pennon_render_gpu::gpu_loss::same_gpu(entry.second, info);
    });
    if (hung) list.emplace_back(note_path, info);
}

bool hung_this_run(const std::filesystem::path& note_path, const pennon_webgpu::AdapterInfo& info) {
    std::lock_guard lock(hung_lock);
    const auto& list = hung_gpus();
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) {
        return same_note_path(entry.first, note_path) && (pennon_render_gpu::gpu_loss::same_gpu(entry.second, info) ||
                                                          hung_gpu_under_other_backend(entry.second, info));
    });
}

void note_hang(const std::filesystem::path& note_path, const pennon_webgpu::AdapterInfo& info,
               std::uint64_t machine_memory) {
    const std::string key = GpuNote::key(info, machine_memory);
    std::uint32_t count = 1;
    if (const auto old = GpuNote::read(note_path); old && old->gpu == key) {
        // A note of this device stands for at least one hang even if its count reads 0, so the
        // next hang makes it 2.
        count = plus_one(std::max<std::uint32_t>(old->hang_count, 1));
    }
    // Starts from an empty note rather than the old one, so sessions returns to 0 and counts those
    // since this latest hang. A note about another device is overwritten.
    GpuNote note;
    note.gpu = key;
    note.saved = unix_seconds_now();
    note.hang_count = count;
    if (auto written = note.write(note_path)) {
        PENNON_INFO(kHangTarget,
                    "Router: saved a note that the GPU hung here ({}; {} time(s) so far), for the log only: it "
                    "doesn't keep frames on the CPU in the next sessions",
                    key, count);
    } else {
        PENNON_WARN(kHangTarget, "Router: couldn't save the note that the GPU hung here: {}",
                    written.error().message());
    }
}

void hung(const std::optional<std::filesystem::path>& note_path, const pennon_webgpu::AdapterInfo& info,
          std::optional<std::uint64_t> machine_memory, std::string_view loss_text) {
    PENNON_WARN(kHangTarget,
                "The GPU hung or was reset while drawing frames or making pipelines ({}): frames are drawn on the "
                "CPU and only shown with the GPU until this game is closed; the next game started tries the GPU "
                "again",
                loss_text);
    // Without both, the hang is only logged, and a renderer built later in this process won't
    // learn of it from here.
    if (!note_path || !machine_memory) return;
    // The list comes before the file, so a note that can't be written still leaves the GPU marked
    // for this process.
    set_hung_this_run(*note_path, info, true);
    note_hang(*note_path, info, *machine_memory);
}

std::optional<std::string> remember_hangs(const std::filesystem::path& note_path,
                                          const pennon_webgpu::AdapterInfo& info, std::uint64_t machine_memory) {
    if (hung_this_run(note_path, info)) {
        PENNON_WARN(kHangTarget,
                    "Router: the GPU hung or was reset earlier in this session ({}, {}): frames are drawn on the CPU "
                    "and only shown with the GPU until this game is closed; the next game started tries the GPU "
                    "again",
                    info.name, info.driver_info);
        return std::string("the GPU hung or was reset while drawing frames");
    }
    // A note that is missing, unreadable or not whole is passed over without a message.
    auto note = GpuNote::read(note_path);
    if (!note) return std::nullopt;
    const std::string key = GpuNote::key(info, machine_memory);
    // The key includes the driver texts and the rounded memory, so a driver update alone is enough
    // to end up here. The note is left as it is, and its sessions don't grow.
    if (note->gpu != key) {
        PENNON_INFO(kHangTarget,
                    "Router: the note that the GPU hung here is of another GPU, driver or memory ({}), not this one "
                    "({}): kept as a record",
                    note->gpu, key);
        return std::nullopt;
    }
    PENNON_INFO(kHangTarget,
                "Router: the GPU hung or was reset here before ({}, {}, {}, {} time(s), {} sessions since): the GPU "
                "is tried again this session; a hang keeps frames on the CPU for the rest of its own session only",
                info.name, info.driver_info, date(note->saved), std::max<std::uint32_t>(note->hang_count, 1),
                note->sessions);
    // Several renderers built in one process add one session between them. The message above shows
    // the count before this session is added. The saved time isn't touched, so the logged date
    // remains that of the hang, and a failed write only loses one count.
    if (GpuNote::first_in_process(note_path)) {
        note->sessions = plus_one(note->sessions);
        (void)note->write(note_path);
    }
    return std::nullopt;
}

void say_pipelines_not_ahead(std::size_t left) {
    PENNON_INFO(kHangTarget,
                "Router: the pipelines aren't made ahead of time ({} left on the drawing thread, threads stop at "
                "their next)",
                left);
}

}  // namespace pennon_render_software::hybrid
