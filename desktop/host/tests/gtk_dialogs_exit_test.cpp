// The process ending while a dialog is on screen: the exit closes the GTK
// thread before the exit handlers GTK's libraries registered while showing it
// (HarfBuzz frees its languages so) free what that thread still uses. Forks a
// child in which nothing had started GTK: run in a process of its own.
#include "desktop/host/file_dialogs.hpp"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace gtk_dialogs_exit_test {

using namespace pennon_desktop::host;

namespace {

std::mutex shown_mutex;
std::condition_variable shown_ready;
bool shown = false;
std::atomic<bool> destroyed{false};

// Exits 0 when the dialog was gone before the library's handler ran, 3 when not.
[[noreturn]] void exit_with_a_dialog_on_screen() {
    set_gtk_dialog_shown_hook([](void* dialog) {
        g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { destroyed = true; }), nullptr);
        // As a library of GTK's does on its first use while a dialog is shown.
        std::atexit([] {
            if (!destroyed) ::_exit(3);
        });
        // Told once the showing is over: the exit comes after all the showing
        // itself does, as a user's would.
        g_idle_add(
            +[](gpointer) -> gboolean {
                std::lock_guard lock(shown_mutex);
                shown = true;
                shown_ready.notify_all();
                return G_SOURCE_REMOVE;
            },
            nullptr);
    });
    auto [tx, rx] = pennon::oneshot<DialogAnswer>();
    gtk_dialogs()->show({DialogRequest::Kind::Open, {}, {}, {}, {}, {}}, std::move(tx));
    {
        std::unique_lock lock(shown_mutex);
        shown_ready.wait(lock, [] { return shown; });
    }
    std::exit(0);
}

TEST(GtkDialogsExit, TheGtkThreadEndsBeforeHandlersRegisteredWhileADialogShows) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) exit_with_a_dialog_on_screen();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the GTK thread outlived a library's exit handler";
}

}  // namespace
}  // namespace gtk_dialogs_exit_test
