// The device key of the GPU note: the one part of the notes that needs the
// GPU layer's names (kept apart so the note parsers stand alone).
#include <limits>

#include <fmt/format.h>

#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/notes/note_text.hpp"

namespace pennon_render_software::hybrid {

std::string GpuNote::key(const pennon_webgpu::AdapterInfo& info, std::uint64_t machine_memory) {
    constexpr std::uint64_t half = std::uint64_t{1} << 29;
    const std::uint64_t rounded = machine_memory > std::numeric_limits<std::uint64_t>::max() - half
                                      ? std::numeric_limits<std::uint64_t>::max()
                                      : machine_memory + half;
    return note_text::clean_key(fmt::format("{} | {} | {} | {} | {} GB", pennon_webgpu::api_name(info.backend),
                                            info.name, info.driver, info.driver_info, rounded >> 30));
}

}  // namespace pennon_render_software::hybrid
