/*
 * Turns an optional file picker into the two browse callbacks of a location field, each of which
 * starts a pick and blocks the calling thread until it completes.
 */
#include "desktop/gui/dialogs/field_picker_of.hpp"

#include "base/block_on.hpp"

namespace pennon_gui {

FieldPicker field_picker_of(const std::optional<FilePicker>& picker) {
    FieldPicker field;
    if (!picker) return field;
    // Each closure holds its own copy of the picker, so neither refers to the argument after the
    // return.
    field.pick_file = [picker = *picker](const FieldPicker::Start& start) {
        auto task = picker.pick_pennon_file(start);
        return pennon::block_on(task);
    };
    field.pick_directory_and_content =
        [picker = *picker](
            const FieldPicker::Start& start) -> std::optional<std::pair<std::filesystem::path, std::filesystem::path>> {
        auto task = picker.pick_pennon_directory_and_content(start);
        auto chosen = pennon::block_on(task);
        if (!chosen) return std::nullopt;
        return std::pair{chosen->folder, chosen->content};
    };
    return field;
}

}  // namespace pennon_gui
