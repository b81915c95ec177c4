/*
 * Draws the field's row and keeps the shown text and the content it stands for in step. Each
 * frame, ui() shows the text, passes an edit through value_of_typed_text and calls browse() for a
 * pressed button. browse() runs the picker on a detached thread and writes to the same Shared.
 * Text and result change together under its lock, so value() can't return a mismatched pair.
 */
#include "desktop/gui/widgets/path_or_url_field.hpp"

#include "desktop/gui/locale/text.hpp"
#include "desktop/reports/chars.hpp"
#include "url/url.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <system_error>
#include <thread>

namespace pennon_gui {

namespace {

using pennon_frontend::ContentDescriptor;

// The local path of a "file" URL; none for other URLs and for files on another host.
std::optional<std::filesystem::path> field_local_path(const pennon_url::Url& url) {
    if (url.scheme() != "file" || url.has_opaque_path()) return std::nullopt;
    if (url.host() && !url.host()->empty() && *url.host() != "localhost") return std::nullopt;
    // The URL's path is percent-encoded, so /a%20b has to become "/a b" before the file system can
    // find it.
    return std::filesystem::path(pennon_url::percent_decode(url.path()));
}

// egui's error red: the toolkit's style has no error colour of its own.
const ImVec4 kFieldErrorColour(1.0f, 0.0f, 0.0f, 1.0f);

}  // namespace

std::string PathOrUrlFieldValue::path_to_representation(const std::filesystem::path& path) {
    const std::filesystem::path name = path.filename();
    // "/movies/a.swf" is shown as "a.swf", but "/movies/" has an empty last part and is shown
    // whole.
    const bool is_name = !name.empty() && name != "." && name != "..";
    return pennon_reports::chars::lossy(is_name ? name.native() : path.native());
}

PathOrUrlFieldValue value_of_typed_text(std::string typed) {
    PathOrUrlFieldValue value;
    std::error_code error;
    const std::filesystem::path path(typed);
    // The overload with an error code doesn't throw: a path that can't be examined counts as no
    // file and is tried as a URL. A relative path is looked up from the process's current
    // directory.
    if (std::filesystem::is_regular_file(path, error)) {
        value.text = PathOrUrlFieldValue::path_to_representation(path);
        // The result keeps the path as typed, though the text may now show only its last part.
        value.result = ContentDescriptor::new_local(path, std::nullopt);
        return value;
    }
    value.text = std::move(typed);
    if (auto url = pennon_url::Url::parse(value.text)) value.result = ContentDescriptor{std::move(*url), std::nullopt};
    return value;
}

PathOrUrlField::PathOrUrlField(std::optional<ContentDescriptor> default_content, FieldHint hint, FieldPicker picker)
    : hint_(std::move(hint)), picker_(std::move(picker)) {
    if (!default_content) return;
    // The text is worked out first, because the constructor's last line moves default_content
    // away.
    if (auto path = field_local_path(default_content->url))
        shared_->value.text = pennon_reports::chars::lossy(path->native());
    else shared_->value.text = default_content->url.href();
    shared_->value.result = std::move(default_content);
}

std::optional<ContentDescriptor> PathOrUrlField::result() const {
    std::lock_guard lock(shared_->lock);
    return shared_->value.result;
}

PathOrUrlFieldValue PathOrUrlField::value() const {
    std::lock_guard lock(shared_->lock);
    return shared_->value;
}

// The thread captures copies of picker_ and shared_ but not `this`, as the field may be destroyed
// while the user is choosing. A cancel leaves the value as it was. Two tasks can run at once, and
// the one that finishes last sets the value.
void PathOrUrlField::browse(bool folder, FieldPicker::Start start) {
    // Nothing holds on to the task: it writes into the value even when the
    // field's dialog has closed meanwhile.
    std::thread([picker = picker_, shared = shared_, folder, start = std::move(start)] {
        if (folder) {
            if (!picker.pick_directory_and_content) return;
            auto chosen = picker.pick_directory_and_content(start);
            if (!chosen) return;
            auto result = ContentDescriptor::new_local(chosen->second, chosen->first);
            // Locked only after the picker has returned: ui() takes this lock every frame and
            // would otherwise freeze while the user is choosing.
            std::lock_guard lock(shared->lock);
            shared->value.text = PathOrUrlFieldValue::path_to_representation(chosen->first);
            shared->value.result = std::move(result);
        } else {
            if (!picker.pick_file) return;
            auto chosen = picker.pick_file(start);
            if (!chosen) return;
            auto result = ContentDescriptor::new_local(*chosen, std::nullopt);
            std::lock_guard lock(shared->lock);
            shared->value.text = PathOrUrlFieldValue::path_to_representation(*chosen);
            shared->value.result = std::move(result);
        }
    }).detach();
}

PathOrUrlField& PathOrUrlField::ui(ImGuiContext* context, const pennon_desktop::LanguageIdentifier& language) {
    // ImGui's calls act on one current context, so it is selected before anything is measured or
    // drawn.
    ImGui::SetCurrentContext(context);
    const std::string folder_label = locale::text(language, "path-or-url-field-open-directory");
    const std::string file_label = locale::text(language, "path-or-url-field-open-file");
    const std::string hint = std::holds_alternative<HintId>(hint_) ? locale::text(language, std::get<HintId>(hint_).id)
                                                                   : std::get<std::string>(hint_);
    FieldPicker::Start start;
    {
        // The inner block releases the lock before the box takes it again below; the mutex isn't
        // recursive.
        std::lock_guard lock(shared_->lock);
        if (shared_->value.result)
            if (auto path = field_local_path(shared_->value.result->url)) start = path->parent_path();
    }

    // The field's address as ID keeps the widgets of two fields in one window apart.
    ImGui::PushID(this);
    const ImGuiStyle& style = ImGui::GetStyle();
    // Measures a button as its label plus the frame padding on both sides. With 400 available,
    // buttons of 90 and 70 and a spacing of 8, the box gets 400 - 90 - 70 - 16 = 224.
    const auto button_width = [&](const std::string& label) {
        return ImGui::CalcTextSize(label.data(), label.data() + label.size(), false).x + 2 * style.FramePadding.x;
    };
    // Laid out from the right: the folder button, the file button, then the box fills what is left.
    const float box_width = std::max(ImGui::GetContentRegionAvail().x - button_width(folder_label) -
                                         button_width(file_label) - 2 * style.ItemSpacing.x,
                                     1.0f);
    bool edited = false;
    std::string text;
    {
        // Held from copying the text until an edit is stored, so a browse task can't finish in
        // between and have its choice overwritten by an edit of the older text.
        std::lock_guard lock(shared_->lock);
        text = shared_->value.text;
        // Kept in a constant so that the push and the pop of the colour match. It describes the
        // value before this frame's edit, so the colour follows an edit one frame later.
        const bool no_result = !shared_->value.result;
        if (no_result) ImGui::PushStyleColor(ImGuiCol_Text, kFieldErrorColour);
        // The width is at least 1, because ImGui reads a negative one as a distance from the right
        // edge.
        ImGui::SetNextItemWidth(box_width);
        edited = ImGui::InputTextWithHint("##path_or_url", hint.c_str(), &text);
        if (no_result) ImGui::PopStyleColor();
        if (edited) {
            shared_->value = value_of_typed_text(text);
            // The box keeps its own copy while it is being edited: let it go, so it shows the file's name.
            if (shared_->value.text != text) ImGui::ClearActiveID();
        }
    }
    ImGui::SameLine();
    // Button IDs come from the translated labels, so the extra ID keeps the two buttons apart even
    // if a language gives them the same label.
    ImGui::PushID("open_file");
    const bool open_file = ImGui::Button(file_label.c_str());
    ImGui::PopID();
    ImGui::SameLine();
    ImGui::PushID("open_directory");
    const bool open_directory = ImGui::Button(folder_label.c_str());
    ImGui::PopID();
    ImGui::PopID();
    // `start` is the parent folder of the local file held before this frame's edit, or empty when
    // there was none.
    if (open_directory) browse(true, start);
    if (open_file) browse(false, start);
    return *this;
}

}  // namespace pennon_gui
