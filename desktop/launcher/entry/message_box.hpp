#pragma once
// The event loop's modal message boxes, counted in single_instance::DIALOGS
// while they are up.
#include <string>

struct _GtkWindow;

namespace pennon_launcher {

enum class BoxLevel { Information, Warning };

// Without GTK (no display) nothing is shown.
void message_box(const std::string& title, const std::string& text, BoxLevel level, _GtkWindow* parent);

}  // namespace pennon_launcher
