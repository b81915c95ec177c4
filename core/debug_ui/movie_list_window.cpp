/*
 * Draws the list of known movies under a URL filter and tells the caller whether to keep the
 * window open. The search text lives in the window's state; it is lowercased once per frame and
 * tested against each movie's URL. The buttons in a row open no window and write no file
 * themselves but append requests to `messages`.
 */
#include "core/debug_ui/movie_list_window.hpp"

#include <imgui.h>

#include <string>

#include "base/text.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/known_movies.hpp"
#include "core/debug_ui/lowercase_filter.hpp"

namespace pennon_debug_ui {

namespace {

void movie_list_search_row(std::string& search) {
    const float side = ImGui::GetFrameHeight();
    // Leaves room for the square clear button and the gap before it: with 300 available, a side of
    // 20 and a spacing of 8, the field is 272 wide.
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - side - ImGui::GetStyle().ItemSpacing.x);
    string_input("##search", "Search", search);
    ImGui::SameLine();
    // The key is made after this row is drawn, so clearing shows the full list in the same frame.
    if (ImGui::Button("\xe2\x9c\x95", ImVec2(side, side))) search.clear();
}

void movie_list_row(pennon_core::UpdateContext& ctx, MovieRef movie, std::vector<pennon_core::Message>& messages) {
    ImGui::TableNextRow(ImGuiTableRowFlags_None, 18.0f);
    ImGui::TableSetColumnIndex(0);
    open_movie_button(ctx, movie, messages);
    ImGui::TableSetColumnIndex(1);
    // Lowers the plain text to the baseline of the framed button in the same row.
    ImGui::AlignTextToFramePadding();
    label(movie->url);
    ImGui::TableSetColumnIndex(2);
    ImGui::AlignTextToFramePadding();
    label(movie->is_action_script_3() ? "AVM 2" : "AVM 1");
    ImGui::TableSetColumnIndex(3);
    ImGui::AlignTextToFramePadding();
    label(std::to_string(movie->header.uncompressed_len));
    ImGui::TableSetColumnIndex(4);
    if (movie->bytes().empty()) {
        ImGui::AlignTextToFramePadding();
        dimmed_label("(Empty)");
    } else {
        // Every row's button has the same label, so the movie's address sets its id apart. The
        // address stays the same when the filter changes the row's position.
        ImGui::PushID(movie.get());
        if (ImGui::Button("Save File...")) save_swf(movie, messages);
        ImGui::PopID();
    }
}

}  // namespace

bool show_movie_list(pennon_core::MovieListWindow& window, pennon_core::UpdateContext& ctx,
                     std::vector<pennon_core::Message>& messages) {
    // ImGui sets this to false when the close button is clicked.
    bool keep_open = true;
    // Its table and tree give no size to fit a new window to.
    ImGui::SetNextWindowSize(ImVec2(480, 320), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Known Movie List", &keep_open, ImGuiWindowFlags_HorizontalScrollbar)) {
        movie_list_search_row(window.search);
        const std::string key = pennon::ascii_lowercase(window.search);
        constexpr ImGuiTableFlags table_flags =
            ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable | ImGuiTableFlags_ScrollY | ImGuiTableFlags_NoClip;
        if (ImGui::BeginTable("movies", 5, table_flags)) {
            // Keeps the header row in view while the list scrolls.
            ImGui::TableSetupScrollFreeze(0, 1);
            // The fixed columns fit their content (a width given here would
            // stay as given, and cut long URLs).
            ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableSetupColumn("URL", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableSetupColumn("AVM", ImGuiTableColumnFlags_WidthStretch);
            ImGui::TableSetupColumn("Size", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableSetupColumn("Save", ImGuiTableColumnFlags_WidthStretch);
            // The headers are drawn by hand as plain labels, with the names read back from the
            // column setup above.
            ImGui::TableNextRow(ImGuiTableRowFlags_Headers, 20.0f);
            for (int column = 0; column < 5; ++column) {
                ImGui::TableSetColumnIndex(column);
                label(ImGui::TableGetColumnName(column));
            }
            for (const MovieRef movie : known_movies(ctx)) {
                if (!holds_lowercase_key(movie->url, key)) continue;
                movie_list_row(ctx, movie, messages);
            }
            ImGui::EndTable();
        }
    }
    // End must follow Begin even when Begin returns false for a collapsed window, whereas EndTable
    // may only follow a BeginTable that returned true.
    ImGui::End();
    return keep_open;
}

}  // namespace pennon_debug_ui
