/*
 * Edits the launch options of one movie in place and posts them with its location when Start is
 * pressed. The constructor seeds one field object per option from options_; each frame, row()
 * hands a field the matching option as its target, so options_ follows the edits without waiting
 * for Start. show resets valid_, lets the path and the sections clear it, and only then draws
 * Start, which is disabled while valid_ is false. A collapsed section returns early and leaves its
 * options as they were.
 */
#include "desktop/gui/dialogs/open_dialog.hpp"

#include "base/block_on.hpp"
#include "desktop/gui/dialogs/open_dialog_choices.hpp"
#include "desktop/gui/picker/file_picker.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <memory>

namespace pennon_gui {

namespace {

using pennon_player::LaunchOptions;

// An option that is not set gives an empty text and an unticked row; the hint is only an example
// address and never becomes the value here.
OptionalField<UrlField> url_row(const std::optional<pennon_url::Url>& set, std::string hint) {
    return OptionalField<UrlField>(UrlField{set ? set->href() : std::string(), std::move(hint)}, set.has_value());
}

// The fallback picks the entry shown while the option is unset. The tick comes from has_value()
// alone, so an unset option is not taken for one set to the fallback. The field type is whatever
// make returns, which lets one helper serve both the enum and the boolean rows.
template <typename T, typename Make>
auto choice_row(const std::optional<T>& set, T fallback, Make make) {
    return OptionalField<decltype(make(fallback))>(make(set.value_or(fallback)), set.has_value());
}

// Whole seconds and the remainder are converted apart: 1,500,000,000 ns gives whole = 1 and a rest
// of 500,000,000, so 1 + 0.5 = 1.5.
double seconds_of(std::chrono::nanoseconds d) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(d);
    return static_cast<double>(whole.count()) + static_cast<double>((d - whole).count()) / 1e9;
}

// The label cell and the field cell of one two-column row.
void open_row_label(const DialogUi& ui, const char* label) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(ui.t(label).c_str());
    ImGui::TableNextColumn();
}

}  // namespace

// Without a picker both callbacks stay unset. With one, each callback blocks until its pick
// completes, so it belongs on the field's browse thread and not on the thread that draws the
// window.
FieldPicker field_picker_of(const std::optional<FilePicker>& picker) {
    FieldPicker out;
    if (!picker) return out;
    out.pick_file = [picker = *picker](const FieldPicker::Start& start) {
        auto future = picker.pick_pennon_file(start);
        return pennon::block_on(future);
    };
    out.pick_directory_and_content =
        [picker = *picker](
            const FieldPicker::Start& start) -> std::optional<std::pair<std::filesystem::path, std::filesystem::path>> {
        auto future = picker.pick_pennon_directory_and_content(start);
        auto chosen = pennon::block_on(future);
        // No choice is passed on as nullopt; otherwise the folder comes first in the pair and the
        // content second.
        if (!chosen) return std::nullopt;
        return std::pair{chosen->folder, chosen->content};
    };
    return out;
}

// The field initialisers read options_, not the parameter, which has already been moved from; this
// works because options_ is declared before them in the class, so that order must be kept. The
// force boxes start ticked only if the value itself is set too: force_align = true without an
// align shows an unticked box. An unset script timeout shows 30 seconds, within the field's range
// of 1 to 600.
OpenDialog::OpenDialog(LaunchOptions options, std::optional<pennon_frontend::ContentDescriptor> movie,
                       FieldPicker picker, MenuPoster poster)
    : options_(std::move(options)),
      poster_(std::move(poster)),
      path_(std::move(movie), HintId{"open-dialog-path"}, std::move(picker)),
      base_url_(url_row(options_.player.base_url, "https://example.org/")),
      spoof_url_(url_row(options_.player.spoof_url, "https://example.org/game.swf")),
      referer_(url_row(options_.player.referer, "https://example.org/")),
      proxy_(url_row(options_.proxy, "socks5://localhost:8080")),
      cookie_(CookieField{options_.player.cookie.value_or(""), "value1=cookie1; value2=cookie2"},
              options_.player.cookie.has_value()),
      upgrade_http_(choice_row(options_.player.upgrade_http_to_https, false, open_choices::boolean)),
      tcp_connections_(
          choice_row(options_.tcp_connections, pennon_desktop::SocketMode::Ask, open_choices::socket_mode)),
      load_behavior_(
          choice_row(options_.player.load_behavior, pennon_core::LoadBehavior::Streaming, open_choices::load_behavior)),
      script_timeout_(DurationField{options_.player.script_timeout ? seconds_of(*options_.player.script_timeout) : 30.0,
                                    1.0, 600.0},
                      options_.player.script_timeout.has_value()),
      quality_(choice_row(options_.player.quality, pennon_core::StageQuality::High, open_choices::quality)),
      letterbox_(choice_row(options_.player.letterbox, pennon_core::Letterbox::On, open_choices::letterbox)),
      align_(
          FieldWithCheckbox<EnumDropdownField<pennon_core::StageAlign>>{
              open_choices::align(options_.player.align.value_or(pennon_core::StageAlign{})), "align-force",
              std::nullopt, options_.player.align.has_value() && options_.player.force_align.value_or(false)},
          options_.player.align.has_value()),
      scale_mode_(
          FieldWithCheckbox<EnumDropdownField<pennon_core::StageScaleMode>>{
              open_choices::scale_mode(options_.player.scale_mode.value_or(pennon_core::StageScaleMode::ShowAll)),
              "scale-mode-force", std::string("scale-mode-force-tooltip"),
              options_.player.scale_mode.has_value() && options_.player.force_scale_mode.value_or(false)},
          options_.player.scale_mode.has_value()),
      mock_external_interface_(choice_row(options_.player.mock_external_interface, false, open_choices::boolean)),
      version_(NumberFieldU8{options_.player.version.value_or(32), 1, 51}, options_.player.version.has_value()),
      runtime_(choice_row(options_.player.runtime, pennon_core::PlayerRuntime::FlashPlayer, open_choices::runtime)) {}

// The cursor position is taken before the field is drawn, since drawing moves it. The recorded
// square has the side of one frame height, where the check box stands: at (10, 50) with a height
// of 20 it runs to (30, 70). Grouping makes the whole field a single ImGui item by the time note()
// runs under the "-row" name.
template <typename Field, typename Value>
void OpenDialog::row(const DialogUi& ui, const char* label, Field& field, std::optional<Value>& target) {
    open_row_label(ui, label);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float box = ImGui::GetFrameHeight();
    ImGui::BeginGroup();
    field.ui(ui, target);
    ImGui::EndGroup();
    shown_.set(label, ShownRect{at.x, at.y, at.x + box, at.y + box});
    shown_.note(std::string(label) + "-row");
}

bool OpenDialog::show(const DialogUi& ui) {
    // Emptied on each frame, so controls of a section that has since been collapsed do not keep a
    // stale place.
    shown_.clear();
    bool open = true;
    bool finished = false;
    ImGui::SetNextWindowSize(ImVec2(200.0f, 0.0f), ImGuiCond_FirstUseEver);
    // ImGui takes the window's identity from the part after "###", so a translated title does not
    // make it a different window. The section headers below use the same form.
    const std::string title = ui.t("open-dialog") + "###open-dialog";
    if (ImGui::Begin(title.c_str(), &open)) {
        // Starts true on each drawn frame and is only ever cleared below, so whatever can clear it
        // has to run before Start is drawn.
        valid_ = true;
        ImGui::BeginGroup();
        path_.ui(ImGui::GetCurrentContext(), ui.language);
        ImGui::EndGroup();
        shown_.note("path");
        if (!path_.result()) valid_ = false;
        network_settings(ui);
        player_settings(ui);
        movie_parameters(ui);
        ImGui::BeginDisabled(!valid_);
        if (ImGui::Button(ui.t("start").c_str())) finished = start();
        shown_.note("start");
        ImGui::EndDisabled();
    }
    // ImGui wants End after every Begin, even when Begin returned false, so this stands outside
    // the branch.
    ImGui::End();
    return open && !finished;
}

void OpenDialog::network_settings(const DialogUi& ui) {
    const bool open = ImGui::CollapsingHeader((ui.t("network-settings") + "###network-settings").c_str());
    shown_.note("network-settings");
    if (!open) return;
    // EndTable may only follow a BeginTable that returned true, hence the return without it.
    if (!ImGui::BeginTable("##network-settings", 2)) return;
    auto& p = options_.player;
    row(ui, "custom-base-url", base_url_, p.base_url);
    row(ui, "spoof-swf-url", spoof_url_, p.spoof_url);
    row(ui, "referer-url", referer_, p.referer);
    row(ui, "cookie", cookie_, p.cookie);
    row(ui, "proxy", proxy_, options_.proxy);
    row(ui, "upgrade-http", upgrade_http_, p.upgrade_http_to_https);
    row(ui, "tcp-connections", tcp_connections_, options_.tcp_connections);
    row(ui, "load-behavior", load_behavior_, p.load_behavior);
    ImGui::EndTable();
    // Of the rows in this section only these four can hold back Start; the cookie and the
    // dropdowns have no part in it.
    for (const auto* url : {&base_url_, &spoof_url_, &referer_, &proxy_})
        if (url->error) valid_ = false;
}

void OpenDialog::player_settings(const DialogUi& ui) {
    const bool open = ImGui::CollapsingHeader((ui.t("player-settings") + "###player-settings").c_str());
    shown_.note("player-settings");
    if (!open) return;
    if (!ImGui::BeginTable("##player-settings", 2)) return;
    auto& p = options_.player;
    row(ui, "max-execution-duration", script_timeout_, p.script_timeout);
    row(ui, "quality", quality_, p.quality);
    row(ui, "letterbox", letterbox_, p.letterbox);
    // The row edits the value and its force box as one pair, while the options keep two optionals.
    // The pair is split after the row: (TOP, true) sets align to TOP and force_align to true, and
    // an empty pair clears both, so no force flag is left without its value. The scale mode below
    // works the same way.
    std::optional<std::pair<pennon_core::StageAlign, bool>> align;
    row(ui, "align", align_, align);
    p.align = align ? std::optional(align->first) : std::nullopt;
    p.force_align = align ? std::optional(align->second) : std::nullopt;
    std::optional<std::pair<pennon_core::StageScaleMode, bool>> scale;
    row(ui, "scale-mode", scale_mode_, scale);
    p.scale_mode = scale ? std::optional(scale->first) : std::nullopt;
    p.force_scale_mode = scale ? std::optional(scale->second) : std::nullopt;
    row(ui, "dummy-external-interface", mock_external_interface_, p.mock_external_interface);
    row(ui, "player-version", version_, p.version);
    row(ui, "player-runtime", runtime_, p.runtime);
    ImGui::EndTable();
}

void OpenDialog::movie_parameters(const DialogUi& ui) {
    const bool open = ImGui::CollapsingHeader((ui.t("movie-parameters") + "###movie-parameters").c_str());
    shown_.note("movie-parameters");
    if (!open) return;
    // Parameters have no field objects of their own: the inputs write straight into this vector,
    // and a new one starts as a pair of empty strings.
    auto& parameters = options_.player.parameters;
    if (ImGui::Button(ui.t("open-dialog-add-parameter").c_str())) parameters.emplace_back();
    shown_.note("open-dialog-add-parameter");
    ImGui::SameLine();
    ImGui::BeginDisabled(parameters.empty());
    if (ImGui::Button(ui.t("open-dialog-remove-parameters").c_str())) parameters.clear();
    shown_.note("open-dialog-remove-parameters");
    ImGui::EndDisabled();
    if (!ImGui::BeginTable("##movie-parameters", 2)) return;
    const std::string wastebasket = "\xF0\x9F\x97\x91";  // U+1F5D1
    // Only the index is kept during the loop and the erase waits until the table is finished.
    // Erasing at once would shift later elements under the running index: with three parameters,
    // removing 1 moves the old 2 to 1, and the loop would skip it.
    std::optional<std::size_t> removed;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // The inputs have the same labels in each row, so the index is what tells their ImGui ids
        // apart.
        ImGui::PushID(static_cast<int>(i));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // A tiny negative width makes ImGui stretch the input to the right edge of the cell.
        ImGui::SetNextItemWidth(-FLT_MIN);
        ImGui::InputText("##name", &parameters[i].first);
        shown_.note("parameter-name-" + std::to_string(i));
        ImGui::TableNextColumn();
        const float button = ImGui::CalcTextSize(wastebasket.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
        // Leaves room for the button and the gap before it, but never goes below 40: with 200
        // available, a button of 24 and a spacing of 8 the input gets 168, while 60 available
        // would give 28 and is raised to 40.
        ImGui::SetNextItemWidth(
            std::max(40.0f, ImGui::GetContentRegionAvail().x - button - ImGui::GetStyle().ItemSpacing.x));
        ImGui::InputText("##value", &parameters[i].second);
        shown_.note("parameter-value-" + std::to_string(i));
        ImGui::SameLine();
        if (ImGui::Button(wastebasket.c_str())) removed = i;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ui.t("open-dialog-remove-parameter").c_str());
        shown_.note("remove-parameter-" + std::to_string(i));
        ImGui::PopID();
    }
    ImGui::EndTable();
    if (removed) parameters.erase(parameters.begin() + static_cast<std::ptrdiff_t>(*removed));
}

// The location is checked again here, and false keeps the window open. The options are copied into
// the message, not moved, because location() and options() can still be read from this dialog
// after Start.
bool OpenDialog::start() {
    auto content = path_.result();
    if (!content) return false;
    // Delivered: the dialog is done; with the loop gone it stays as it is.
    return poster_.post(OpenContent{std::move(*content), std::make_unique<LaunchOptions>(options_)});
}

}  // namespace pennon_gui
