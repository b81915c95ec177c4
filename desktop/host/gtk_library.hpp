#pragma once
// GTK 3 opened at run time with the few functions the file dialogs use
// resolved by name. The player doesn't link GTK: its libraries would join the
// process's global symbol scope and slow every later load (the GPU driver's
// among them) for a dialog most runs never show. Opened with a scope of its
// own (RTLD_LOCAL) and never closed, as GTK can't be unloaded.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <expected>
#include <string>

#include "base/error.hpp"

namespace pennon_desktop::host {

// glib, gobject and gdk come through GTK's own dependencies.
#define PENNON_GTK_FUNCTIONS(X)                       \
    X(gtk_init_check)                                 \
    X(gtk_main)                                       \
    X(gtk_main_quit)                                  \
    X(gtk_file_chooser_dialog_new)                    \
    X(gtk_file_chooser_get_filenames)                 \
    X(gtk_file_chooser_set_current_folder)            \
    X(gtk_file_chooser_set_select_multiple)           \
    X(gtk_file_chooser_set_do_overwrite_confirmation) \
    X(gtk_file_chooser_set_current_name)              \
    X(gtk_file_chooser_add_filter)                    \
    X(gtk_file_filter_new)                            \
    X(gtk_file_filter_set_name)                       \
    X(gtk_file_filter_add_pattern)                    \
    X(gtk_widget_show)                                \
    X(gtk_widget_destroy)                             \
    X(gtk_widget_realize)                             \
    X(gtk_widget_get_display)                         \
    X(gtk_widget_get_window)                          \
    X(gtk_window_set_position)                        \
    X(gdk_x11_display_get_type)                       \
    X(gdk_x11_window_foreign_new_for_display)         \
    X(gdk_window_set_transient_for)                   \
    X(g_type_check_instance_is_a)                     \
    X(g_signal_connect_data)                          \
    X(g_object_set_data_full)                         \
    X(g_object_unref)                                 \
    X(g_idle_add)                                     \
    X(g_slist_free)                                   \
    X(g_free)

struct GtkLibrary {
#define PENNON_GTK_MEMBER(name) decltype(&::name) name = nullptr;
    PENNON_GTK_FUNCTIONS(PENNON_GTK_MEMBER)
#undef PENNON_GTK_MEMBER
};

// Opens `file` and resolves every function of the table; the error says what
// is missing (the loader's message, or the function's name).
std::expected<GtkLibrary, pennon::Error> load_gtk_library(const char* file);

// The process's GTK ("libgtk-3.so.0"), opened by the first call.
const std::expected<GtkLibrary, pennon::Error>& gtk_library();

}  // namespace pennon_desktop::host
