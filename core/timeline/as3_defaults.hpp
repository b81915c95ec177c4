#pragma once
// The timelines' answers where the player has no ActionScript 3 machine of
// its own for them: through the AVM2 side's plain calls where it has them,
// refusals otherwise. The machine's answers derive from these to fall back
// on them.
#include "core/display/ops.hpp"
#include "core/seams/timeline_as3.hpp"

namespace pennon_timeline {

using pennon_core::As3Error;
using pennon_core::ClassRequirement;
using pennon_core::UpdateContext;
using pennon_display::DisplayObject;

class As3Defaults : public pennon_core::TimelineAs3 {
public:
    std::optional<pennon_gc::GcErased> allocate(UpdateContext& ctx, const DisplayObject& clip,
                                                const std::optional<std::string>& class_name) override;
    std::expected<void, As3Error> construct(UpdateContext& ctx, const DisplayObject& clip) override;
    std::expected<void, As3Error> call_frame_script(UpdateContext& ctx, const DisplayObject& clip,
                                                    pennon_gc::GcErased script) override;
    void uncaught_error(UpdateContext& ctx, const DisplayObject& clip, std::string_view text,
                        std::string_view error) override;
    std::expected<std::optional<std::uint32_t>, As3Error> do_abc(UpdateContext& ctx, const DisplayObject& clip,
                                                                 std::span<const std::uint8_t> abc,
                                                                 std::optional<std::string> name,
                                                                 std::uint32_t flags) override;
    std::expected<void, As3Error> check_class(UpdateContext& ctx, const DisplayObject& clip,
                                              std::string_view class_name, ClassRequirement required) override;
    void bind_font_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                         std::uint16_t id) override;
    void bind_button_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                           std::uint16_t id) override;
    void bind_library_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                            std::uint16_t id) override;
    std::expected<void, As3Error> run_eager_script(UpdateContext& ctx, const DisplayObject& clip,
                                                   std::uint32_t script) override;
};

// The player's answers (its seam's), else the defaults.
pennon_core::TimelineAs3& as3_of(UpdateContext& ctx);

}  // namespace pennon_timeline
