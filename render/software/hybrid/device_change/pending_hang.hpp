#pragma once
// A GPU noted as hung whose verdict waits for the next device change: when the
// new device is another GPU, the hang is put down to the change, its note is
// removed (or the one before it put back) and the loss counts as any loss.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "render/software/hybrid/device_change/note_error.hpp"

#include "render/webgpu/webgpu.hpp"

namespace pennon_render_software::hybrid {

struct PendingHang {
    pennon_webgpu::AdapterInfo adapter;
    std::optional<std::string> earlier_note;  // the "gpu-hung" note before the hang was written
    bool counted = false;                     // the loss rules counted the loss
};

// The notes' side of a verdict, each optional.
struct HangNotes {
    std::optional<std::filesystem::path> note_path;  // the "gpu-hung" note
    bool machine_memory_known = false;
    // The note's device key of an adapter.
    std::function<std::string(const pennon_webgpu::AdapterInfo&)> device_key;
    // The `gpu` key of the "gpu-hung" note, none when it doesn't read.
    std::function<std::optional<std::string>()> read_gpu_key;
    // This process no longer counts the adapter as hung.
    std::function<void(const pennon_webgpu::AdapterInfo&)> not_hung_this_run;
};

inline constexpr std::string_view kHungReason = "the GPU hung or was reset while drawing frames";

// The same GPU under another back end.
bool same_gpu_other_backend(const pennon_webgpu::AdapterInfo& a, const pennon_webgpu::AdapterInfo& b);

// Decides a pending hang on a device change. `raster_off` is the backend's
// reason; answers whether the loss is now counted as any loss.
bool decide_hang(const PendingHang& hang, const pennon_webgpu::AdapterInfo& now_adapter,
                 std::optional<std::string>& raster_off, const HangNotes& notes);

// Writes `text` to `path` through a temporary file named with the process id
// and a counter, renamed over it; the temporary file goes when a step fails.
std::expected<void, NoteError> write_note_text(const std::filesystem::path& path, const std::string& text);

}  // namespace pennon_render_software::hybrid
