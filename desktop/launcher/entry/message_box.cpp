/*
 * Shows a modal GTK box and returns once the user has answered it, keeping the shared dialog count
 * raised meanwhile.
 */
#include "desktop/launcher/entry/message_box.hpp"

#include "desktop/launcher/single_instance/protocol.hpp"

#include <gtk/gtk.h>

namespace pennon_launcher {

void message_box(const std::string& title, const std::string& text, BoxLevel level, _GtkWindow* parent) {
    // The destructor lowers the count on every return, the early one without a display included.
    struct Counted {
        Counted() { single_instance::DIALOGS.fetch_add(1); }
        ~Counted() { single_instance::DIALOGS.fetch_sub(1); }
    } counted;
    if (!gdk_display_get_default()) return;
    // Passed through "%s", a percent sign in the text stays literal.
    GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL,
                                            level == BoxLevel::Warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO,
                                            GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

}  // namespace pennon_launcher
