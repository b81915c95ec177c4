/*
 * Draws the Information panel: a save button, a two-column grid of header fields, and a
 * collapsible table of the movie's parameters. The texts are made anew each frame from the movie's
 * data, which is only read. A click on the button goes through save_swf into `messages`.
 */
#include <imgui.h>

#include <string>

#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/movie_info_text.hpp"
#include "core/debug_ui/movie_window.hpp"

namespace pennon_debug_ui {

namespace {

// Call only inside an open table with at least two columns.
void movie_info_row(const char* name, std::string_view value) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    label(name);
    ImGui::TableSetColumnIndex(1);
    label(value);
}

// A field the text can be selected and copied from, never edited.
void movie_read_only_field(const char* id, const std::string& text) {
    // InputText takes a writable buffer, so it gets a copy. The size passed counts the terminating
    // zero that std::string keeps after its text.
    std::string copy = text;
    ImGui::SetNextItemWidth(-1);
    ImGui::InputText(id, copy.data(), copy.size() + 1, ImGuiInputTextFlags_ReadOnly);
}

void movie_parameters(const pennon_common::tag_utils::SwfMovieData& movie) {
    if (movie.parameters.empty()) return;
    if (!ImGui::CollapsingHeader("Parameters")) return;
    if (!ImGui::BeginTable("parameters", 2)) return;
    int index = 0;
    for (const auto& [name, value] : movie.parameters) {
        // The two field ids repeat in every row, so the pushed index tells the rows apart, even
        // when two parameters share a name.
        ImGui::PushID(index++);
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        movie_read_only_field("##name", name);
        ImGui::TableSetColumnIndex(1);
        movie_read_only_field("##value", value);
        ImGui::PopID();
    }
    ImGui::EndTable();
}

}  // namespace

void show_movie_information(MovieRef movie, std::vector<pennon_core::Message>& messages) {
    const auto& data = *movie;
    // A movie without bytes gets no save button.
    if (!data.bytes().empty() && ImGui::Button("Save File...")) save_swf(movie, messages);
    if (ImGui::BeginTable("information", 2)) {
        const auto& header = data.header.header;
        movie_info_row("URL", data.url);
        // An absent loader URL still gets its row, with an empty value.
        movie_info_row("Loader URL", data.loader_url ? *data.loader_url : std::string());
        movie_info_row("Version", std::to_string(header.version));
        movie_info_row("Encoding", movie_encoding_text(data.encoding));
        movie_info_row("Size", movie_stage_size_text(header.stage_size));
        movie_info_row("Frame Rate", movie_frame_rate_text(header.frame_rate));
        movie_info_row("Compression", movie_compression_text(header.compression));
        movie_info_row("Length", movie_length_text(data));
        movie_info_row("Num Frames", std::to_string(header.num_frames));
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        label("Flags");
        ImGui::TableSetColumnIndex(1);
        // All the labels go into the one cell, below each other.
        for (const char* flag : movie_flag_labels(data.header.file_attributes)) label(flag);
        ImGui::EndTable();
    }
    movie_parameters(data);
}

}  // namespace pennon_debug_ui
