/* The outside anchor of the menu benchmark: a bare GtkMenu of the same four
 * rows popped at the pointer on a right press, closed by Escape. */
#include <gtk/gtk.h>

static GtkWidget* menu;

static gboolean on_press(GtkWidget* window, GdkEventButton* event, gpointer data) {
    (void)window;
    (void)data;
    if (event->type != GDK_BUTTON_PRESS || event->button != 3) return FALSE;
    gtk_menu_popup_at_pointer(GTK_MENU(menu), (GdkEvent*)event);
    return TRUE;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "gtk menu anchor");
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    menu = gtk_menu_new();
    static const char* rows[] = {"Smooth Motion", "Lower resolution when slow", "Softer edges (faster)"};
    for (unsigned i = 0; i < 3; ++i) gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_check_menu_item_new_with_label(rows[i]));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label("Report a problem"));
    gtk_widget_show_all(menu);
    gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(window, "button-press-event", G_CALLBACK(on_press), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
