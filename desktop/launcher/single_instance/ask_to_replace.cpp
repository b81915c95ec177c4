#include "desktop/launcher/single_instance/hand_over.hpp"

#include <gtk/gtk.h>

namespace pennon_launcher::single_instance {

Answer ask_to_replace(const std::string& question) {
    if (!gtk_init_check(nullptr, nullptr)) return Answer::Neither;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_YES_NO, "%s",
                                               question.c_str());
    if (!dialog) return Answer::Neither;
    gtk_window_set_title(GTK_WINDOW(dialog), "Orvex Games Launcher · The Fraymark Engine");
    gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
    if (response == GTK_RESPONSE_YES) return Answer::Yes;
    if (response == GTK_RESPONSE_NO) return Answer::No;
    return Answer::Neither;
}

}  // namespace pennon_launcher::single_instance
