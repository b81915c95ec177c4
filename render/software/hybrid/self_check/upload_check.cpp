/*
 * Sorts the difference between two grids of cells into a verdict, through tests whose order
 * matters: no read-back, nothing differing, more than one colour, a single cell off, then what was
 * already done about uploads. poll_upload_check() gets both grids and judge_upload() decides and
 * logs. No state is kept here, so the caller must report an earlier change through the facts, or a
 * target still blank could ask for the same change again.
 */
#include "render/software/hybrid/self_check/upload_check.hpp"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "base/log.hpp"

namespace pennon_render_software::hybrid::self_check {

namespace {

constexpr std::string_view kPresenterTarget = "pennon_render_gpu::presenter";

// One channel over the limit is enough, and the limit itself still counts as equal: with `by` 8,
// 100 against 108 is the same and 100 against 109 differs.
bool cells_differ(const Cell& a, const Cell& b, int by) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(a[c]) - int(b[c])) > by) return true;
    }
    return false;
}

std::string cell_text(const Cell& c) { return fmt::format("[{}, {}, {}]", c[0], c[1], c[2]); }

}  // namespace

UploadVerdict judge_upload(std::span<const Cell> texture, std::span<const Cell> picture, const UploadFacts& facts) {
    using Kind = UploadVerdict::Kind;
    // Must come first: with no cells to compare, the count below would stay 0 and read as AsDrawn.
    if (texture.empty()) {
        PENNON_INFO(kPresenterTarget, "Picture check (KX-144): the read back failed, no verdict");
        return {Kind::NoReadback};
    }
    const std::size_t cells = std::min(texture.size(), picture.size());
    std::size_t differing = 0;
    // `cells` stands for none found yet; `first` is a usable index only once `differing` is above
    // 0, which holds after the AsDrawn return.
    std::size_t first = cells;
    for (std::size_t i = 0; i < cells; ++i) {
        if (cells_differ(texture[i], picture[i], 8)) {
            ++differing;
            if (first == cells) first = i;
        }
    }
    if (differing == 0) {
        PENNON_INFO(kPresenterTarget,
                    "Picture check (KX-144): the CPU's picture reached the target's texture as drawn (uploads {}); a "
                    "black window would come after it, in the copy to the window or the window",
                    facts.mode);
        return {Kind::AsDrawn};
    }
    if (!pennon_render_gpu::presenter::flat(texture)) {
        PENNON_INFO(kPresenterTarget,
                    "Picture check (KX-144): the target's texture differs from the CPU's picture in {} of {} cells, "
                    "but isn't blank (a cell {} against {})",
                    differing, cells, cell_text(texture[first]), cell_text(picture[first]));
        return {Kind::NotBlank};
    }
    // Reached only with a texture of one colour. A black grid against a picture with one cell at
    // [9, 0, 0] ends here; with two such cells it goes on as blank.
    if (differing == 1) {
        PENNON_INFO(kPresenterTarget,
                    "Picture check (KX-144): the target's texture differs from the CPU's picture in {} of {} cells "
                    "only, which is the reads' rounding (a row of samples one apart): not an upload fault",
                    differing, cells);
        return {Kind::Rounding};
    }
    // The texture is flat by now, so its first cell can speak for all of them.
    const std::string colour = cell_text(texture[0]);
    // Tested before changed_by_check, so facts with both set give LeftAlone, not StillBlank.
    if (facts.bound_anew_in_pieces || facts.chosen_by_env) {
        PENNON_INFO(kPresenterTarget,
                    "Picture check (KX-144): the target's texture is {} all over where the CPU's picture isn't ({} of "
                    "{} cells differ), with uploads {} already (bound anew and through pieces, or set by "
                    "PENNON_UPLOADS): left as they are",
                    colour, differing, cells, facts.mode);
        return {Kind::LeftAlone};
    }
    if (facts.changed_by_check) {
        PENNON_ERROR(kPresenterTarget,
                     "Picture check (KX-144): the target's texture is still {} all over after uploads changed ({}): "
                     "the uploads aren't the cause, or no way of them reaches it",
                     colour, facts.mode);
        return {Kind::StillBlank};
    }
    PENNON_WARN(kPresenterTarget,
                "Picture check (KX-144): the target's texture is {} all over where the CPU's picture isn't ({} of {} "
                "cells differ), with uploads {}: uploads now bind the texture anew and go through staging buffers, "
                "and the next frame is drawn whole",
                colour, differing, cells, facts.mode);
    // Nothing is changed here: the caller has to act on the verdict, and keeps the probe for a
    // second look.
    return {Kind::ChangeUploads};
}

std::optional<UploadVerdict> poll_upload_check(pennon_render_gpu::PictureProbe& probe,
                                               const pennon_webgpu::Device& device,
                                               std::span<const std::uint8_t> cpu_rgba, std::uint32_t width,
                                               std::uint32_t height, const UploadFacts& facts) {
    auto reading = probe.take(device);
    if (std::holds_alternative<pennon_render_gpu::PictureProbe::NotReady>(reading)) return std::nullopt;
    // The CPU's picture is cut into cells only now, when the read-back is in, so `cpu_rgba` must
    // still hold the picture that the probed texture was given; a newer one would count as
    // differing.
    const auto picture = pennon_render_gpu::picture_probe::cells_of(cpu_rgba, width, height);
    if (auto* cells = std::get_if<std::vector<Cell>>(&reading)) return judge_upload(*cells, picture, facts);
    // A reading that is neither pending nor cells goes on as an empty grid, which judge_upload()
    // turns into NoReadback.
    return judge_upload({}, picture, facts);
}

}  // namespace pennon_render_software::hybrid::self_check
