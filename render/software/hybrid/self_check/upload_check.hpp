#pragma once
// The picture check of the window upload (KX-144): the GPU texture that holds
// the CPU's picture read back as a 16 x 9 grid and compared with the CPU's
// own picture, to tell an upload fault from a fault further on.
#include <cstdint>
#include <span>
#include <string>

#include <optional>

#include "render/gpu/presenter/picture_cells.hpp"
#include "render/gpu/presenter/picture_probe.hpp"

namespace pennon_render_software::hybrid::self_check {

using pennon_render_gpu::Cell;

struct UploadFacts {
    std::string mode;                   // the upload mode's text
    bool bound_anew_in_pieces = false;  // uploads already bind anew and go through pieces
    bool chosen_by_env = false;         // PENNON_UPLOADS chose them
    bool changed_by_check = false;      // this check changed them once already
};

struct UploadVerdict {
    enum class Kind : std::uint8_t {
        NoReadback,     // no verdict
        AsDrawn,        // the upload is fine
        NotBlank,       // differs, but isn't one colour
        Rounding,       // one colour, one cell off: the reads' rounding
        LeftAlone,      // blank, with the uploads already the safe way
        StillBlank,     // blank again after the uploads changed
        ChangeUploads,  // blank: bind the texture anew, go through staging buffers, draw the next frame whole
    };
    Kind kind = Kind::NoReadback;
    // The probe is kept for a second look (only after changing the uploads).
    bool keep_probe() const { return kind == Kind::ChangeUploads; }
};

// Judges and logs; `texture` empty means the read-back failed.
UploadVerdict judge_upload(std::span<const Cell> texture, std::span<const Cell> picture, const UploadFacts& facts);

// One look at the probe of the target's texture, without blocking: none while
// its read-back is pending, else the verdict against the CPU's picture (RGBA
// bytes of that size).
std::optional<UploadVerdict> poll_upload_check(pennon_render_gpu::PictureProbe& probe,
                                               const pennon_webgpu::Device& device,
                                               std::span<const std::uint8_t> cpu_rgba, std::uint32_t width,
                                               std::uint32_t height, const UploadFacts& facts);

}  // namespace pennon_render_software::hybrid::self_check
