/*
 * Draws the View menu, which reads the running movie's view settings afresh each frame and writes
 * a clicked change straight back to the player. Scale mode and its forced flag live in the stage
 * settings and are reached through an update context; letterbox, full screen and quality use the
 * player's own setters. Because nothing is cached here, ticks and checkboxes follow changes made
 * elsewhere, such as by the movie. Without a player the menu is still drawn, but disabled.
 */
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/stage/stage_view.hpp"
#include "desktop/gui/menu_bar/menu_bar.hpp"
#include "desktop/gui/menu_bar/menu_rows.hpp"

#include <imgui.h>

#include <array>

namespace pennon_gui {

using pennon_core::Letterbox;
using pennon_core::StageQuality;
using pennon_core::StageScaleMode;
using pennon_core::StageSettings;
using pennon_core::UpdateContext;

namespace {
struct ScaleModeEntry {
    const char* id;
    const char* tooltip;
    StageScaleMode mode;
};
// The order here is the order of the rows, and each id serves as both message id and row id.
constexpr std::array<ScaleModeEntry, 4> kScaleModeEntries{{
    {"scale-mode-noscale", "scale-mode-noscale-tooltip", StageScaleMode::NoScale},
    {"scale-mode-showall", "scale-mode-showall-tooltip", StageScaleMode::ShowAll},
    {"scale-mode-exactfit", "scale-mode-exactfit-tooltip", StageScaleMode::ExactFit},
    {"scale-mode-noborder", "scale-mode-noborder-tooltip", StageScaleMode::NoBorder},
}};

struct QualityEntry {
    const char* id;
    StageQuality quality;
};
constexpr std::array<QualityEntry, 8> kQualityEntries{{
    {"quality-low", StageQuality::Low},
    {"quality-medium", StageQuality::Medium},
    {"quality-high", StageQuality::High},
    {"quality-best", StageQuality::Best},
    {"quality-high8x8", StageQuality::High8x8},
    {"quality-high8x8linear", StageQuality::High8x8Linear},
    {"quality-high16x16", StageQuality::High16x16},
    {"quality-high16x16linear", StageQuality::High16x16Linear},
}};

// One read of the stage, in an update context of its own.
template <class F>
auto read_stage(pennon_core::Player& player, F&& f) {
    // The result is made before the context opens and assigned inside it, so its type must be
    // default-constructible. The callback should return a value, since a reference to the settings
    // would outlive the context.
    decltype(f(std::declval<const StageSettings&>())) out{};
    player.mutate_with_update_context([&](UpdateContext& ctx) { out = f(ctx.root.stage_settings); });
    return out;
}
}  // namespace

void MenuBar::view_menu(MainPlayer* main) {
    // Disabling greys the rows out but the code below still runs, so each use of the player also
    // tests main for null.
    ImGui::BeginDisabled(main == nullptr);
    if (ImGui::BeginMenu(menu_rows::label(t("scale-mode"), "scale-mode").c_str())) {
        // Left empty without a player, it compares unequal to each mode, so no row is ticked.
        std::optional<StageScaleMode> current;
        if (main) current = read_stage(main->player, [](const StageSettings& s) { return s.scale_mode; });
        for (const auto& entry : kScaleModeEntries) {
            const bool clicked = menu_rows::item(t(entry.id), entry.id, nullptr, current == entry.mode);
            // The text goes through "%s" so that a percent sign in a translation isn't read as a
            // format.
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", t(entry.tooltip).c_str());
            // The forced flag keeps only the movie's own scripts from changing the mode.
            if (clicked && main)
                main->player.mutate_with_update_context([&](UpdateContext& ctx) {
                    // The matrices depend on the scale mode, so it is set before they are rebuilt;
                    // the render flag then gets the new layout drawn even if the movie itself is
                    // idle.
                    ctx.root.stage_settings.scale_mode = entry.mode;
                    pennon_core::build_stage_matrices(ctx);
                    ctx.needs_render = true;
                });
        }
        ImGui::Separator();
        bool forced = main && read_stage(main->player, [](const StageSettings& s) { return s.forced_scale_mode; });
        // The checkbox flips its variable in place, so the old value is kept to write only on a
        // real change.
        const bool was = forced;
        const bool changed =
            ImGui::Checkbox(menu_rows::label(t("scale-mode-force"), "scale-mode-force").c_str(), &forced);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", t("scale-mode-force-tooltip").c_str());
        if (changed && forced != was && main)
            main->player.mutate_with_update_context(
                [&](UpdateContext& ctx) { ctx.root.stage_settings.forced_scale_mode = forced; });
        ImGui::EndMenu();
    }
    // Full screen only shows unticked; the menu sets on or off, never that.
    bool letterbox =
        main && read_stage(main->player, [](const StageSettings& s) { return s.letterbox == Letterbox::On; });
    const bool was_letterbox = letterbox;
    if (ImGui::Checkbox(menu_rows::label(t("letterbox"), "letterbox").c_str(), &letterbox) &&
        letterbox != was_letterbox && main)
        main->player.set_letterbox(letterbox ? Letterbox::On : Letterbox::Off);
    ImGui::Separator();
    // This only ever enters full screen; the row has no tick and doesn't toggle.
    if (menu_rows::item(t("view-menu-fullscreen"), "view-menu-fullscreen", "F11") && main)
        main->player.set_fullscreen(true);
    ImGui::Separator();
    if (ImGui::BeginMenu(menu_rows::label(t("quality"), "quality").c_str())) {
        std::optional<StageQuality> current;
        if (main) current = main->player.quality();
        for (const auto& entry : kQualityEntries)
            if (menu_rows::item(t(entry.id), entry.id, nullptr, current == entry.quality) && main)
                main->player.set_quality(entry.quality);
        ImGui::EndMenu();
    }
    // Pairs with BeginDisabled above, so an early return between the two would leave the toolkit's
    // disabled stack unbalanced.
    ImGui::EndDisabled();
}

}  // namespace pennon_gui
