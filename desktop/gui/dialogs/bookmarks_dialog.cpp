/*
 * Draws the bookmark manager frame by frame: a table on top, a draggable bar, and below it an edit
 * panel for the selected row. The table sets the selection itself but only reports a start or a
 * removal; `show` hands that to `apply` and draws the panel afterwards, so the panel sees the
 * selection as the action left it. Edits and removals go through `write_bookmarks`, addressed by
 * list index. `selection_` joins the two halves with its own copy of the name and location plus
 * that index, so it can't outlive a shift of positions.
 */
#include "desktop/gui/dialogs/bookmarks_dialog.hpp"

#include "desktop/gui/dialogs/bookmark_edits.hpp"
#include "desktop/gui/dialogs/open_dialog.hpp"
#include "desktop/player/launch_options.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace pennon_gui {

namespace {

constexpr float kBookmarksTopMinimum = 100.0f;
constexpr float kBookmarksSplitterHeight = 6.0f;

// The text in the middle of the area left.
void bookmarks_centred_text(const std::string& text) {
    const ImVec2 room = ImGui::GetContentRegionAvail();
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    // Text larger than the room left starts at the cursor: the offset is held at zero, so it never
    // moves up or left out of the area.
    ImGui::SetCursorPos(ImVec2(ImGui::GetCursorPosX() + std::max(0.0f, (room.x - size.x) * 0.5f),
                               ImGui::GetCursorPosY() + std::max(0.0f, (room.y - size.y) * 0.5f)));
    ImGui::TextUnformatted(text.c_str());
}

}  // namespace

// A bookmark without `dir` yields content without a folder, not one with an empty path.
pennon_frontend::ContentDescriptor content_of(const pennon_desktop::Bookmark& bookmark) {
    pennon_frontend::ContentDescriptor content{bookmark.url, std::nullopt};
    if (bookmark.dir) content.dir = std::filesystem::path(*bookmark.dir);
    return content;
}

BookmarksDialog::BookmarksDialog(std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences,
                                 MenuPoster poster, std::optional<FilePicker> picker)
    : preferences_(std::move(preferences)), poster_(std::move(poster)), picker_(std::move(picker)) {}

bool BookmarksDialog::show(const DialogUi& ui) {
    bool open = true;
    bool finished = false;
    if (begin_dialog_window(ui.t("bookmarks-dialog"), "bookmarks-dialog", &open, {600.0f, 400.0f})) {
        // The top panel, its lower edge dragged by the user.
        ImGui::BeginChild("##bookmarks-top", ImVec2(0, top_height_), false);
        // Starts as `std::monostate`, which `apply` takes as nothing to do, so a frame without a
        // request passes straight through.
        Action action;
        if (!preferences_->have_bookmarks()) bookmarks_centred_text(ui.t("bookmarks-dialog-no-bookmarks"));
        else action = show_bookmark_table(ui);
        ImGui::EndChild();
        ImGui::InvisibleButton("##bookmarks-splitter", ImVec2(-1.0f, kBookmarksSplitterHeight));
        // The bar stays active while the button is held, even if the pointer runs off it, so the
        // height follows each frame's movement. From 110, a move of -30 would give 80 and is held
        // at 100.
        if (ImGui::IsItemActive())
            top_height_ = std::max(kBookmarksTopMinimum, top_height_ + ImGui::GetIO().MouseDelta.y);
        if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
        ImGui::Separator();
        // Applied only now: the table has let go of the list.
        finished = apply(std::move(action));

        ImGui::BeginChild("##bookmarks-bottom", ImVec2(0, 0), false);
        if (!selection_) bookmarks_centred_text(ui.t("bookmarks-dialog-not-selected"));
        else show_bookmark_panel(ui);
        ImGui::EndChild();
    }
    // Reached whether or not the window's contents were drawn, since the begin and end calls are
    // paired outside the condition.
    end_dialog_window();
    return open && !finished;
}

// Walks the list inside the `with_bookmarks` callback and only notes what was asked for. The
// returned action holds its own content or an index, no reference into the list, so it can be used
// after the callback ends.
BookmarksDialog::Action BookmarksDialog::show_bookmark_table(const DialogUi& ui) {
    Action action;
    const ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY;
    // `EndTable` may be called only when `BeginTable` returned true, hence the early return.
    if (!ImGui::BeginTable("##bookmarks-table", 2, flags)) return action;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("##name", ImGuiTableColumnFlags_WidthFixed, 100.0f);
    ImGui::TableSetupColumn("##location", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, 20.0f);
    ImGui::TableSetColumnIndex(0);
    ImGui::TextUnformatted(ui.t("bookmarks-dialog-name").c_str());
    ImGui::TableSetColumnIndex(1);
    ImGui::TextUnformatted(ui.t("bookmarks-dialog-location").c_str());
    const float row_height = std::max(ImGui::GetTextLineHeight(), ImGui::GetFrameHeight());
    std::optional<std::size_t> clicked;
    preferences_->with_bookmarks([&](const pennon_desktop::BookmarkList& list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& bookmark = list[i];
            // The row is skipped but still counted, so `i` remains the position in the list and in
            // the file that `select` and `remove` need.
            if (bookmark.url.href() == "invalid:///") continue;
            ImGui::TableNextRow(ImGuiTableRowFlags_None, row_height);
            ImGui::TableSetColumnIndex(0);
            // The index goes into the ImGui ID, so two bookmarks with the same name still have
            // separate rows and menus. The "##row" suffix isn't displayed and keeps the label from
            // being empty when the name is.
            ImGui::PushID(static_cast<int>(i));
            const bool selected = selection_ && selection_->index == i;
            const std::string label = bookmark.name + "##row";
            if (ImGui::Selectable(label.c_str(), selected,
                                  ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick,
                                  ImVec2(0, row_height))) {
                clicked = i;
                // A double click also counts as a click on the row, so the bookmark is both
                // selected and started in this pass.
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) action = OpenAction{content_of(bookmark)};
            }
            // Attaches to the item submitted just before it, so it has to follow the `Selectable`
            // directly. Plain buttons don't close a popup, which is why each branch does so
            // itself.
            if (ImGui::BeginPopupContextItem("##row-menu")) {
                if (ImGui::Button(ui.t("start").c_str())) {
                    action = OpenAction{content_of(bookmark)};
                    ImGui::CloseCurrentPopup();
                }
                if (ImGui::Button(ui.t("remove").c_str())) {
                    action = RemoveAction{i};
                    ImGui::CloseCurrentPopup();
                }
                ImGui::EndPopup();
            }
            ImGui::TableSetColumnIndex(1);
            const std::string href = bookmark.url.href();
            ImGui::TextUnformatted(href.c_str(), href.c_str() + href.size());
            ImGui::PopID();
        }
    });
    ImGui::EndTable();
    // Built after the walk: the selection reads the list under its own lock.
    if (clicked) select(*clicked);
    return action;
}

// An index past the end leaves `chosen` empty and so clears the selection. Otherwise name and
// field are rebuilt from the stored entry, replacing whatever the panel held.
void BookmarksDialog::select(std::size_t index) {
    std::optional<SelectedBookmark> chosen;
    preferences_->with_bookmarks([&](const pennon_desktop::BookmarkList& list) {
        if (index >= list.size()) return;
        chosen.emplace(SelectedBookmark{
            list[index].name, PathOrUrlField(content_of(list[index]), std::string(), field_picker_of(picker_)), index});
    });
    selection_ = std::move(chosen);
}

// Starting a bookmark takes the launch options from the preferences as they are at this moment and
// returns true, which makes `show` return false. A removal keeps the dialog open.
bool BookmarksDialog::apply(Action action) {
    if (auto* open = std::get_if<OpenAction>(&action)) {
        auto options =
            std::make_unique<pennon_player::LaunchOptions>(pennon_player::LaunchOptions::from(*preferences_));
        // A loop that has ended drops the request; the dialog closes all the same.
        (void)poster_.post(MenuRequest(OpenContent{std::move(open->content), std::move(options)}));
        return true;
    }
    if (auto* remove = std::get_if<RemoveAction>(&action)) {
        // Cleared whichever row goes, because indices after it shift: with 3 selected out of four
        // entries, removing 1 would leave the selection pointing past the end.
        selection_.reset();
        bookmark_edits::log_failed_write(preferences_->write_bookmarks(
            [&](bookmark_edits::Holder& holder) { bookmark_edits::remove(holder, remove->index); }));
    }
    return false;
}

// Stores the panel's copy of the name under the selected index. A failed write is only logged, and
// the selection keeps the typed text.
void BookmarksDialog::commit_name() {
    if (!selection_) return;
    bookmark_edits::log_failed_write(preferences_->write_bookmarks(
        [&](bookmark_edits::Holder& holder) { bookmark_edits::rename(holder, selection_->index, selection_->name); }));
}

void BookmarksDialog::commit_location(const pennon_frontend::ContentDescriptor& content) {
    if (!selection_) return;
    bookmark_edits::log_failed_write(preferences_->write_bookmarks(
        [&](bookmark_edits::Holder& holder) { bookmark_edits::relocate(holder, selection_->index, content); }));
}

// Needs a selection, as it is dereferenced without a test here; `show` draws the placeholder text
// instead when there is none.
void BookmarksDialog::show_bookmark_panel(const DialogUi& ui) {
    if (!ImGui::BeginTable("##bookmark-panel", 2, ImGuiTableFlags_None)) return;
    ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("##field", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(ui.t("bookmarks-dialog-name").c_str());
    ImGui::TableSetColumnIndex(1);
    ImGui::SetNextItemWidth(-1.0f);
    ImGui::InputText("##bookmark-name", &selection_->name);
    // Commits when the field loses focus, so typing a name causes one write and not one for each
    // key.
    if (ImGui::IsItemDeactivated()) commit_name();

    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(ui.t("bookmarks-dialog-location").c_str());
    ImGui::TableSetColumnIndex(1);
    // The location is compared before and after the field runs, so an idle frame writes nothing.
    // Input that gives no usable location leaves the stored entry alone; the first usable one
    // after it is committed.
    const auto before = selection_->url.result();
    selection_->url.ui(ImGui::GetCurrentContext(), ui.language);
    const auto after = selection_->url.result();
    if (after && (!before || bookmark_edits::differs(*before, *after))) commit_location(*after);
    ImGui::EndTable();
}

}  // namespace pennon_gui
