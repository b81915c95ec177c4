#pragma once
// The record of GPU hangs: a hang keeps frames on the CPU for the rest of the
// process that saw it (every renderer of the process on that GPU), and is
// noted in "gpu-hung" for the log of later runs only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "render/webgpu/webgpu.hpp"

namespace pennon_render_software::hybrid {

// Adds (when `hung`) or removes this GPU's entry for the note path in the
// process's record of hung GPUs.
void set_hung_this_run(const std::filesystem::path& note_path, const pennon_webgpu::AdapterInfo& info, bool hung);
bool hung_this_run(const std::filesystem::path& note_path, const pennon_webgpu::AdapterInfo& info);

// Writes the hang into the note: its count grows when the note is of this
// device key, else it starts at 1.
void note_hang(const std::filesystem::path& note_path, const pennon_webgpu::AdapterInfo& info,
               std::uint64_t machine_memory);

// The GPU hung or was reset while the GPU side drew: logs it and, with a note
// path and the machine's memory, records it for the process and the note.
void hung(const std::optional<std::filesystem::path>& note_path, const pennon_webgpu::AdapterInfo& info,
          std::optional<std::uint64_t> machine_memory, std::string_view loss_text);

// At construction: a hang earlier in this process gives the raster-off
// reason (the caller then cancels the pipeline warm-ups); otherwise a note of
// this device is logged and its sessions counted once per process.
std::optional<std::string> remember_hangs(const std::filesystem::path& note_path,
                                          const pennon_webgpu::AdapterInfo& info, std::uint64_t machine_memory);

// "Router: the pipelines aren't made ahead of time ...", after a warm-up was
// cancelled with that many pipelines left.
void say_pipelines_not_ahead(std::size_t left);

}  // namespace pennon_render_software::hybrid
