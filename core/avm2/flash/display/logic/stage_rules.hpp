#pragma once
// What scripts read and set of the stage: the names of its settings (parsed
// ignoring ASCII case, answered in canonical form), the host settings that
// override a script, the frame rate's clamps, the background colour and the
// full-screen switch.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/avm2/flash/display/logic/api_error.hpp"
#include "core/display/ops.hpp"
#include "core/stage/stage_settings.hpp"

namespace pennon_core::avm2::flash::display {

using pennon_core::StageDisplayState;
using pennon_core::StageQuality;
using pennon_core::StageScaleMode;
using pennon_core::UpdateContext;

std::string align_for_script(UpdateContext& ctx);
void set_align_from_script(UpdateContext& ctx, pennon_wstr::WStr text);

std::string_view scale_mode_name(StageScaleMode mode) noexcept;
std::optional<StageScaleMode> scale_mode_from_name(pennon_wstr::WStr text) noexcept;
// #2008 for a name not accepted; nothing changes while the mode is forced.
ApiResult<void> set_scale_mode_from_script(UpdateContext& ctx, pennon_wstr::WStr text);

std::string_view display_state_name(StageDisplayState state) noexcept;
// #2008 for a name not accepted; a refused or forbidden switch changes nothing.
ApiResult<void> set_display_state_from_script(UpdateContext& ctx, pennon_wstr::WStr text);

std::string_view quality_name(StageQuality q) noexcept;
std::optional<StageQuality> quality_from_name(pennon_wstr::WStr text) noexcept;
// A name that is not a quality is ignored.
void set_quality_from_script(UpdateContext& ctx, pennon_wstr::WStr text);

// The stored rate, a negative one read back as the unsigned header rate.
double frame_rate_for_script(const UpdateContext& ctx);
// Clamped to 0.01 … 1000; NaN and a forced rate leave the rate as it is.
void set_frame_rate_from_script(UpdateContext& ctx, double value);
// The stored frame rate's reading, separate for tests of the clamp.
std::optional<double> clamp_frame_rate(double value) noexcept;
double frame_rate_reading(double stored) noexcept;

// 0xAARRGGBB; 0xFFFFFFFF when no colour was set.
std::uint32_t stage_color(UpdateContext& ctx);
void set_stage_color(UpdateContext& ctx, std::uint32_t argb);

}  // namespace pennon_core::avm2::flash::display
