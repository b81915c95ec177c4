/*
 * Turns the stage's text properties, frame rate and background colour into engine settings and
 * back. Text is parsed before anything is stored: an unknown scale mode or display state is an
 * error, an unknown quality is ignored, and alignment is left to the display layer's parser.
 * Accepted values land in the stage settings, the context or the stage record. Scale mode and
 * quality also request a new render.
 */
#include "core/avm2/flash/display/logic/stage_rules.hpp"

#include <array>
#include <cmath>

#include "core/backend/ui.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/display/stage.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/stage/stage_view.hpp"
#include "render/backend.hpp"

namespace pennon_core::avm2::flash::display {

using pennon_wstr::WStr;

namespace {

// Whole-string comparison ignoring ASCII case with a lower-case name.
bool equals_ignoring_case(WStr text, std::string_view lower) noexcept {
    // Equal lengths are required first, which rules out prefixes and keeps the index into the name
    // in range.
    if (text.len() != lower.size()) return false;
    for (std::uint32_t i = 0; i < text.len(); ++i) {
        std::uint16_t c = text.at(i);
        // Only the script's text is folded, so the name passed in must already be lower case.
        // Adding 32 maps 'A' (65) to 'a' (97); other characters must match exactly.
        if (c >= 'A' && c <= 'Z') c = static_cast<std::uint16_t>(c + 32);
        if (c != static_cast<unsigned char>(lower[i])) return false;
    }
    return true;
}

// quality_from_name casts the position in this table to StageQuality, so the order must match the
// enum's numbering.
constexpr std::array<std::string_view, 8> kQualityNames = {"low", "medium",    "high",  "best",
                                                           "8x8", "8x8linear", "16x16", "16x16linear"};

}  // namespace

std::string align_for_script(UpdateContext& ctx) {
    return pennon_display::stage_align_text(ctx.root.stage_settings.align);
}

void set_align_from_script(UpdateContext& ctx, WStr text) {
    pennon_display::set_stage_align(ctx, pennon_display::stage_align_from_script(text));
}

std::string_view scale_mode_name(StageScaleMode mode) noexcept {
    switch (mode) {
        case StageScaleMode::ExactFit: return "exactFit";
        case StageScaleMode::NoBorder: return "noBorder";
        case StageScaleMode::NoScale: return "noScale";
        case StageScaleMode::ShowAll: return "showAll";
    }
    // Reached only for a value outside the enum; it reads as the "showAll" mode.
    return "showAll";
}

std::optional<StageScaleMode> scale_mode_from_name(WStr text) noexcept {
    if (equals_ignoring_case(text, "exactfit")) return StageScaleMode::ExactFit;
    if (equals_ignoring_case(text, "noborder")) return StageScaleMode::NoBorder;
    if (equals_ignoring_case(text, "noscale")) return StageScaleMode::NoScale;
    if (equals_ignoring_case(text, "showall")) return StageScaleMode::ShowAll;
    return std::nullopt;
}

ApiResult<void> set_scale_mode_from_script(UpdateContext& ctx, WStr text) {
    auto mode = scale_mode_from_name(text);
    if (!mode) return std::unexpected(error_2008("scaleMode"));
    // A render is requested only when the display layer reports a change.
    if (pennon_display::set_stage_scale_mode(ctx, *mode)) ctx.needs_render = true;
    return {};
}

std::string_view display_state_name(StageDisplayState state) noexcept {
    switch (state) {
        case StageDisplayState::FullScreen: return "fullScreen";
        case StageDisplayState::FullScreenInteractive: return "fullScreenInteractive";
        case StageDisplayState::Normal: return "normal";
    }
    return "normal";
}

ApiResult<void> set_display_state_from_script(UpdateContext& ctx, WStr text) {
    bool full = false;
    // Both full-screen names are treated alike, and the state entered below is
    // FullScreenInteractive for either, so that is what a script reads back.
    if (equals_ignoring_case(text, "fullscreen") || equals_ignoring_case(text, "fullscreeninteractive")) full = true;
    else if (!equals_ignoring_case(text, "normal")) return std::unexpected(error_2008("displayState"));
    auto& stage = ctx.root.stage_settings;
    // Asking for the current state, or for a change while full screen is not allowed, succeeds
    // without effect; only an unknown name is an error.
    if (full == stage.is_fullscreen() || !stage.allow_fullscreen) return {};
    // The window changes first. If the user interface refuses, the stored state stays as it was
    // and the script sees no error.
    if (!ctx.ui.set_fullscreen(full)) return {};
    pennon_core::change_display_state(ctx, full ? StageDisplayState::FullScreenInteractive : StageDisplayState::Normal);
    return {};
}

std::string_view quality_name(StageQuality q) noexcept {
    switch (q) {
        case StageQuality::Low: return "LOW";
        case StageQuality::Medium: return "MEDIUM";
        case StageQuality::High: return "HIGH";
        case StageQuality::Best: return "BEST";
        case StageQuality::High8x8:
        // The linear variants share a name with the plain ones, so writing "8x8linear" reads back
        // as "8X8", and writing that back selects plain 8x8.
        case StageQuality::High8x8Linear: return "8X8";
        case StageQuality::High16x16:
        case StageQuality::High16x16Linear: return "16X16";
    }
    return "HIGH";
}

std::optional<StageQuality> quality_from_name(WStr text) noexcept {
    for (std::size_t i = 0; i < kQualityNames.size(); ++i)
        if (equals_ignoring_case(text, kQualityNames[i])) return static_cast<StageQuality>(i);
    return std::nullopt;
}

void set_quality_from_script(UpdateContext& ctx, WStr text) {
    auto q = quality_from_name(text);
    if (!q) return;
    auto& stage = ctx.root.stage_settings;
    const bool changed = stage.quality != *q;
    stage.quality = *q;
    if (changed) {
        // Cached bitmaps were drawn at the old quality and must be redrawn. This is skipped when
        // the value is unchanged or there is no stage.
        if (auto s = pennon_display::stage_of(ctx)) pennon_display::invalidate_bitmap_caches(*s);
    }
    // Compares enum numbers, so it holds for Best and everything numbered after it.
    stage.best_or_finer = static_cast<std::uint8_t>(*q) >= static_cast<std::uint8_t>(StageQuality::Best);
    ctx.renderer.set_quality(*q);
    ctx.needs_render = true;
}

std::optional<double> clamp_frame_rate(double value) noexcept {
    // The frame clock divides by the rate: NaN would stop it.
    if (std::isnan(value)) return std::nullopt;
    // Infinity also ends here, at 1000.
    if (value > 1000.0) return 1000.0;
    // Zero and negative rates become 0.01, so the stored rate stays positive.
    if (!(value > 0.0)) return 0.01;
    return value;
}

double frame_rate_reading(double stored) noexcept {
    // Wraps a negative rate into 0 up to but not including 256: −1 reads as 255 and −256 as 0.
    // Script writes cannot store a negative rate, since clamp_frame_rate raises them to 0.01.
    if (stored < 0) return stored - 256.0 * std::floor(stored / 256.0);
    return stored;
}

double frame_rate_for_script(const UpdateContext& ctx) { return frame_rate_reading(ctx.frame_rate); }

void set_frame_rate_from_script(UpdateContext& ctx, double value) {
    // A forced rate wins: the script's value is dropped without an error.
    if (ctx.forced_frame_rate) return;
    if (auto r = clamp_frame_rate(value)) ctx.frame_rate = *r;
}

std::uint32_t stage_color(UpdateContext& ctx) {
    auto rec = pennon_display::stage_record(ctx);
    // Without a stage record or a background colour the answer is opaque white.
    if (!rec || !rec->background_color) return 0xFFFFFFFFu;
    const auto& c = *rec->background_color;
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

void set_stage_color(UpdateContext& ctx, std::uint32_t argb) {
    auto rec = pennon_display::stage_record(ctx);
    if (!rec) return;
    // The top byte of the argument is ignored: 0x80FF0000 stores red 255, green 0, blue 0.
    rec.write(ctx.mc).background_color = swf::Color::rgb(
        static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb));
}

}  // namespace pennon_core::avm2::flash::display
