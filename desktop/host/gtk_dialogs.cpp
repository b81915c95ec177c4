#include "desktop/host/gtk_dialogs.hpp"

#include "base/log.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace pennon_desktop::host {

namespace {

constexpr const char* kGtkDialogsLog = "pennon_desktop::host";

std::mutex hook_mutex;
std::function<void(void*)> shown_hook;

const char* kind_name(DialogRequest::Kind kind) {
    switch (kind) {
        case DialogRequest::Kind::Open: return "open file";
        case DialogRequest::Kind::OpenMultiple: return "open files";
        case DialogRequest::Kind::Save: return "save file";
        case DialogRequest::Kind::Folder: return "choose folder";
    }
    return "file";
}

// Every dialog on screen, on the GTK thread only.
using OpenDialogs = std::vector<GtkWidget*>;

// The showers whose GTK thread has shown a dialog, closed first thing at exit.
std::mutex exit_mutex;
std::vector<std::weak_ptr<DialogShower>> exit_showers;

void close_showers() {
    std::vector<std::shared_ptr<DialogShower>> showers;
    {
        std::lock_guard lock(exit_mutex);
        for (const auto& weak : exit_showers)
            if (auto shower = weak.lock()) showers.push_back(std::move(shower));
    }
    for (const auto& shower : showers) shower->close();
}

// GTK's libraries register their exit handlers as they first need them (HarfBuzz
// frees its languages so, registered at the first text laid out), and exit runs
// the handlers in the reverse order: registered after what was just shown or
// destroyed, the closing ends the GTK thread before anything of theirs is freed
// under it. Called on the GTK thread after each showing and before each answer.
void close_first_at_exit(const std::weak_ptr<DialogShower>& shower) {
    {
        std::lock_guard lock(exit_mutex);
        std::erase_if(exit_showers, [](const auto& weak) { return weak.expired(); });
        const bool known = std::any_of(exit_showers.begin(), exit_showers.end(), [&](const auto& weak) {
            return !weak.owner_before(shower) && !shower.owner_before(weak);
        });
        if (!known) exit_showers.push_back(shower);
    }
    std::atexit(close_showers);
}

// Owned by the dialog's "response" handler from the dialog's showing on: its
// end (the dialog destroyed, answered or not) drops an unsent answer, which
// reads as cancel.
struct Job {
    const GtkLibrary* gtk;
    OpenDialogs* open;
    DialogRequest request;
    pennon::Sender<DialogAnswer> answer;
    std::weak_ptr<DialogShower> shower;
    GtkWidget* dialog = nullptr;
};

void end_job(gpointer data, GClosure*) {
    auto* job = static_cast<Job*>(data);
    std::erase(*job->open, job->dialog);
    delete job;
}

// GTK's cast macros call into the library: these casts are plain, as every
// object here is known to be the dialog.
void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* job = static_cast<Job*>(data);
    const GtkLibrary& gtk = *job->gtk;
    DialogAnswer answer;
    if (response == GTK_RESPONSE_ACCEPT) {
        std::vector<std::filesystem::path> paths;
        GSList* files = gtk.gtk_file_chooser_get_filenames(reinterpret_cast<GtkFileChooser*>(dialog));
        for (GSList* f = files; f != nullptr; f = f->next) {
            paths.emplace_back(static_cast<char*>(f->data));
            gtk.g_free(f->data);
        }
        gtk.g_slist_free(files);
        answer = std::move(paths);
    }
    // The dialog goes before the answer (its end still lays text out): the
    // asker may end the process on the answer.
    pennon::Sender<DialogAnswer> to = std::move(job->answer);
    const std::weak_ptr<DialogShower> shower = job->shower;
    // Ends the job too.
    gtk.gtk_widget_destroy(reinterpret_cast<GtkWidget*>(dialog));
    close_first_at_exit(shower);
    std::move(to).send(std::move(answer));
}

// The dialog stays above the player's window: that window is not GTK's, so
// it is reached by its X11 id.
void attach_to_parent(const GtkLibrary& gtk, GtkWidget* dialog, std::uint64_t xid) {
    GdkDisplay* display = gtk.gtk_widget_get_display(dialog);
    if (display == nullptr ||
        !gtk.g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(display), gtk.gdk_x11_display_get_type()))
        return;
    GdkWindow* parent = gtk.gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(xid));
    if (parent == nullptr) return;  // the window is gone
    gtk.gtk_widget_realize(dialog);
    gtk.gdk_window_set_transient_for(gtk.gtk_widget_get_window(dialog), parent);
    gtk.gtk_window_set_position(reinterpret_cast<GtkWindow*>(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    gtk.g_object_set_data_full(reinterpret_cast<GObject*>(dialog), "pennon-parent", parent, gtk.g_object_unref);
}

gboolean show_job(gpointer data) {
    auto* job = static_cast<Job*>(data);
    const GtkLibrary& gtk = *job->gtk;
    const DialogRequest& request = job->request;
    const bool save = request.kind == DialogRequest::Kind::Save;
    const bool folder = request.kind == DialogRequest::Kind::Folder;
    const char* title = !request.title.empty() ? request.title.c_str() : save ? "Save" : "Open";
    const GtkFileChooserAction action = save     ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                 : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = gtk.gtk_file_chooser_dialog_new(title, nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                        save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = reinterpret_cast<GtkFileChooser*>(dialog);
    if (request.start_folder && !request.start_folder->empty())
        gtk.gtk_file_chooser_set_current_folder(chooser, request.start_folder->c_str());
    gtk.gtk_file_chooser_set_select_multiple(chooser, request.kind == DialogRequest::Kind::OpenMultiple);
    if (save) {
        gtk.gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!request.file_name.empty()) gtk.gtk_file_chooser_set_current_name(chooser, request.file_name.c_str());
    }
    for (const auto& f : request.filters) {
        GtkFileFilter* filter = gtk.gtk_file_filter_new();
        gtk.gtk_file_filter_set_name(filter, f.description.c_str());
        for (const auto& ext : f.extensions)
            gtk.gtk_file_filter_add_pattern(filter, ext == "*" ? "*" : ("*." + ext).c_str());
        gtk.gtk_file_chooser_add_filter(chooser, filter);
    }
    job->dialog = dialog;
    job->open->push_back(dialog);
    gtk.g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), job, end_job, GConnectFlags{});
    if (request.parent_x11) attach_to_parent(gtk, dialog, *request.parent_x11);
    gtk.gtk_widget_show(dialog);
    std::function<void(void*)> hook;
    {
        std::lock_guard lock(hook_mutex);
        hook = shown_hook;
    }
    if (hook) hook(dialog);
    close_first_at_exit(job->shower);
    return G_SOURCE_REMOVE;
}

class GtkDialogs final : public DialogShower, public std::enable_shared_from_this<GtkDialogs> {
public:
    explicit GtkDialogs(std::function<std::expected<GtkLibrary, pennon::Error>()> load) : load_(std::move(load)) {}

    void show(DialogRequest request, pennon::Sender<DialogAnswer> answer) override {
        std::unique_lock lock(mutex_);
        // Started with the first dialog: a movie that never asks for a file
        // never connects GTK to the display.
        if (!closed_ && !thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
            ready_.wait(lock, [&] { return started_; });
        }
        if (closed_) return;  // the answer dropped: cancel
        if (!available_) {
            lock.unlock();
            PENNON_WARN(kGtkDialogsLog, "Dialog not available in this build: {}", kind_name(request.kind));
            std::move(answer).send(std::nullopt);
            return;
        }
        // Under the lock: no dialog is queued behind the closing.
        gtk_.g_idle_add(show_job, new Job{&gtk_, &open_, std::move(request), std::move(answer), weak_from_this()});
    }

    void close() override {
        std::thread ending;
        {
            std::unique_lock lock(mutex_);
            if (closed_) return;
            closed_ = true;
            // A thread still starting (for a dialog asked for meanwhile) is
            // told to end once its loop runs.
            if (thread_.joinable()) ready_.wait(lock, [&] { return started_; });
            if (available_) gtk_.g_idle_add(close_all, this);
            ending = std::move(thread_);
        }
        if (!ending.joinable()) return;
        if (ending.get_id() == std::this_thread::get_id()) ending.detach();
        else ending.join();
    }

    // The GTK thread ends before the rest of the process is torn down under it.
    ~GtkDialogs() override { close(); }

private:
    // On the GTK thread, after every dialog queued before it was shown.
    static gboolean close_all(gpointer data) {
        auto* self = static_cast<GtkDialogs*>(data);
        const OpenDialogs open = self->open_;
        for (GtkWidget* dialog : open) self->gtk_.gtk_widget_destroy(dialog);
        self->gtk_.gtk_main_quit();
        return G_SOURCE_REMOVE;
    }

    void run() {
        bool ok = false;
        if (auto loaded = load_()) {
            gtk_ = *loaded;
            ok = gtk_.gtk_init_check(nullptr, nullptr);
        } else {
            PENNON_WARN(kGtkDialogsLog, "Couldn't load GTK: {}", loaded.error());
        }
        {
            std::lock_guard lock(mutex_);
            available_ = ok;
            started_ = true;
        }
        ready_.notify_all();
        if (ok) gtk_.gtk_main();
    }

    std::function<std::expected<GtkLibrary, pennon::Error>()> load_;
    GtkLibrary gtk_;    // set on the GTK thread before `started_`
    OpenDialogs open_;  // the GTK thread's
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool started_ = false;
    bool available_ = false;
    bool closed_ = false;
};

}  // namespace

std::shared_ptr<DialogShower> make_gtk_dialogs(std::function<std::expected<GtkLibrary, pennon::Error>()> load) {
    return std::make_shared<GtkDialogs>(std::move(load));
}

std::shared_ptr<DialogShower> gtk_dialogs() {
    // One GTK thread for the process: GTK can't be started twice. A task
    // still waiting on a dialog keeps the shower alive past the exit's
    // destructors. The closing here is for a shower that never showed a
    // dialog; one that did is closed by close_first_at_exit's handler, ahead
    // of the exit handlers of GTK's libraries.
    static const struct Process {
        std::shared_ptr<DialogShower> dialogs = make_gtk_dialogs([] { return gtk_library(); });
        ~Process() { dialogs->close(); }
    } process;
    return process.dialogs;
}

void set_gtk_dialog_shown_hook(std::function<void(void*)> hook) {
    std::lock_guard lock(hook_mutex);
    shown_hook = std::move(hook);
}

}  // namespace pennon_desktop::host
