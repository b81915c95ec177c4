/*
 * Settles a hang noted before a device change by comparing the GPU that hung with the one now in
 * use. When the GPU was replaced, the traces of the hang are undone in order: this run's record,
 * the note on disk, then the raster-off reason. A note that can't be rewritten or removed is only
 * logged, so the rest of the verdict still goes through.
 */
#include "render/software/hybrid/device_change/pending_hang.hpp"

#include <atomic>
#include <fstream>
#include <system_error>

#include <fmt/format.h>
#include <unistd.h>

#include "base/log.hpp"
#include "render/gpu/device/gpu_loss.hpp"

namespace pennon_render_software::hybrid {

bool same_gpu_other_backend(const pennon_webgpu::AdapterInfo& a, const pennon_webgpu::AdapterInfo& b) {
    // A vendor of 0 never matches, while a device of 0 or an empty bus id on either side fits
    // anything. Without the vendor test, two adapters that report no ids at all would pass as one
    // GPU.
    return a.backend != b.backend && a.vendor == b.vendor && a.vendor != 0 &&
           (a.device == b.device || a.device == 0 || b.device == 0) &&
           (a.pci_bus_id == b.pci_bus_id || a.pci_bus_id.empty() || b.pci_bus_id.empty());
}

std::expected<void, NoteError> write_note_text(const std::filesystem::path& path, const std::string& text) {
    static std::atomic<std::uint64_t> counter{0};
    auto temp = path;
    // The suffix is added to the full path, so the temporary file sits in the target's own
    // directory and the rename needn't cross file systems.
    temp += fmt::format(".{}.{}.new", ::getpid(), counter.fetch_add(1));
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return std::unexpected(NoteError{fmt::format("couldn't write {}", temp.string())});
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return std::unexpected(NoteError{ec.message()});
    }
    return {};
}

bool decide_hang(const PendingHang& hang, const pennon_webgpu::AdapterInfo& now_adapter,
                 std::optional<std::string>& raster_off, const HangNotes& notes) {
    if (pennon_render_gpu::gpu_loss::same_gpu(hang.adapter, now_adapter)) return false;
    // Neither case shows that the hung GPU was replaced by another, so the hang and its note
    // stand.
    if (same_gpu_other_backend(hang.adapter, now_adapter) ||
        now_adapter.device_type == pennon_webgpu::DeviceType::Cpu) {
        return false;
    }
    PENNON_WARN(
        "pennon_render_software::hybrid",
        "The GPU was lost with a GPU change ({} replaced by {}): not put down to a hang, note removed{}; counted "
        "as any loss",
        pennon_render_gpu::gpu_loss::describe_gpu(hang.adapter), pennon_render_gpu::gpu_loss::describe_gpu(now_adapter),
        hang.earlier_note ? " (the one before it put back)" : "");
    if (notes.note_path && notes.machine_memory_known && notes.device_key) {
        const std::string key = notes.device_key(hang.adapter);
        if (notes.not_hung_this_run) notes.not_hung_this_run(hang.adapter);
        const auto read = notes.read_gpu_key ? notes.read_gpu_key() : std::nullopt;
        // The note is touched only while it still names the hung GPU; one that names another
        // device, or doesn't read, stays as it is.
        if (read && *read == key) {
            std::expected<void, NoteError> done;
            if (hang.earlier_note) {
                done = write_note_text(*notes.note_path, *hang.earlier_note);
            } else {
                std::error_code ec;
                std::filesystem::remove(*notes.note_path, ec);
                if (ec) done = std::unexpected(NoteError{ec.message()});
            }
            if (!done) {
                PENNON_WARN("pennon_render_software::hybrid",
                            "Router: couldn't remove the note that the GPU hung here: {}", done.error());
            }
        }
    }
    // Any other reason for raster being off stays, and the answer is then false whatever
    // hang.counted says.
    if (raster_off && *raster_off == kHungReason) raster_off.reset();
    return !raster_off && hang.counted;
}

}  // namespace pennon_render_software::hybrid
