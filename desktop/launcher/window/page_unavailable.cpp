/*
 * Reports that the page can't be shown, offers the bug tracker and ends the process. The error
 * goes to standard error first, so it is on record before any dialog is tried.
 */
#include "desktop/launcher/window/page_unavailable.hpp"

#include "desktop/launcher/outside/open_outside.hpp"
#include "desktop/launcher/window/launcher_window.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pennon_launcher {

void page_unavailable(GtkWindow* window, std::string_view error) {
    std::fputs(fmt::format("Couldn't show the launcher page: {}\n", error).c_str(), stderr);
    if (window) gtk_widget_hide(GTK_WIDGET(window));
    std::string text = fmt::format(
        "{} couldn't show its page.\n\n{}\n\nPlease report this so that we can fix it. Thank you!\n"
        "Pressing Yes will open the bug tracker in a browser window.",
        LAUNCHER_TITLE, error);
    // The text goes through "%s" because a percent sign in the error would otherwise be read as a
    // format.
    GtkWidget* box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_YES_NO, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), launcher_window_title().c_str());
    // Blocks in a nested main loop until answered; closing the box counts as not Yes.
    int answer = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    if (answer == GTK_RESPONSE_YES) open_url(BUG_TRACKER_ADDRESS);
    // std::exit doesn't unwind the stack, so the callers' local objects aren't destroyed.
    std::exit(PAGE_UNAVAILABLE_EXIT);
}

}  // namespace pennon_launcher
