#pragma once
// The window's file picker as a location field's browse buttons ask it: each
// browse waits for the user on the field's own browse thread.
#include "desktop/gui/picker/file_picker.hpp"
#include "desktop/gui/widgets/path_or_url_field.hpp"

#include <optional>

namespace pennon_gui {

// Without a picker the buttons open nothing.
FieldPicker field_picker_of(const std::optional<FilePicker>& picker);

}  // namespace pennon_gui
