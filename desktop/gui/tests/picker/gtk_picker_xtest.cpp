// The file picker over the GTK chooser on the virtual screen: xdotool finds
// the dialog by its title, types a movie's path and picks it; the dialog
// belongs to the player's window through its X11 id.
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/picker/file_picker.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"
#include "desktop/gui/tests/sdl_video.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

namespace pennon_gui::gtk_picker_xtest {
namespace {

namespace fs = std::filesystem;
using testing::focused_dialog;
using testing::run_command;

// Wakes the test's thread when what it polls can go on.
class GtkPickerWake final : public pennon::WakeSink {
public:
    void post(pennon::TaskId) override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        ready_.notify_all();
    }
    // False when nothing woke it within the time.
    bool wait(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        const bool woken = ready_.wait_for(lock, limit, [&] { return woken_; });
        woken_ = false;
        return woken;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    bool woken_ = false;
};

template <class T>
std::optional<T> wait_for(pennon::Future<T>& future) {
    auto sink = std::make_shared<GtkPickerWake>();
    const pennon::Waker waker(sink, 1);
    for (;;) {
        auto polled = future.poll(waker);
        if (polled.is_ready()) return polled.take();
        if (!sink->wait(std::chrono::seconds(60))) return std::nullopt;
    }
}

TEST(GtkPicker, XdotoolTypesAPathAndPicksAMovieInADialogOfThePlayersWindow) {
    ASSERT_TRUE(testing::sdl_video_for_run()) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("picker parent", 0, 0, 400, 300, 0);
    ASSERT_NE(window, nullptr);
    const auto handle = window_handle(window);
    ASSERT_TRUE(handle);
    const std::uint64_t xid = handle->xlib_window;

    testlib::TempFolder dir("gtk-picker");
    fs::create_directories(dir.path / "games");
    std::ofstream(dir.path / "games/chosen.swf") << "FWS";
    std::ofstream(dir.path / "games/other.swf") << "FWS";

    auto queue = std::make_shared<pennon_desktop::EventQueue>();
    auto data = std::make_shared<pennon_desktop::host::FilePickerData>();
    data->shower = pennon_desktop::host::gtk_dialogs();
    FilePicker picker({data,
                       nullptr,
                       pennon_desktop::host::HostPoster(pennon_desktop::EventLoopProxy(queue),
                                                        std::make_shared<pennon_desktop::host::HostMailbox>()),
                       [xid] { return std::optional<std::uint64_t>(xid); },
                       {}});

    // The person at the screen, on a thread of their own while the pick waits.
    std::string transient_for;
    std::thread person([&] {
        const std::string dialog = focused_dialog("Open a single file");
        const std::string id = dialog.substr(0, dialog.find('\n'));
        transient_for = run_command("xprop -id " + id + " WM_TRANSIENT_FOR");
        // A typed "/" opens the location entry, shown or not (Ctrl+L would hide a shown one).
        (void)run_command("xdotool sleep 0.3 type --delay 20 '" + (dir.path / "games/chosen.swf").string() + "'");
        (void)run_command("xdotool sleep 0.3 key Return");
    });
    auto pick = picker.pick_pennon_file(dir.path);
    auto chosen = wait_for(pick);
    person.join();
    ASSERT_TRUE(chosen) << "the dialog was not answered";
    ASSERT_TRUE(*chosen) << "the dialog was cancelled";
    EXPECT_EQ(**chosen, dir.path / "games/chosen.swf");
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(xid));
    EXPECT_NE(transient_for.find(hex), std::string::npos) << transient_for << " for " << hex;
    SDL_DestroyWindow(window);
}

TEST(GtkPicker, XdotoolTypesAFolderWhoseOnlyMovieLiesThreeDown) {
    testlib::TempFolder dir("gtk-folder");
    fs::create_directories(dir.path / "game/a/b/c");
    std::ofstream(dir.path / "game/a/b/c/root.swf") << "FWS";
    auto data = std::make_shared<pennon_desktop::host::FilePickerData>();
    data->shower = pennon_desktop::host::gtk_dialogs();
    auto queue = std::make_shared<pennon_desktop::EventQueue>();
    FilePicker picker({data,
                       nullptr,
                       pennon_desktop::host::HostPoster(pennon_desktop::EventLoopProxy(queue),
                                                        std::make_shared<pennon_desktop::host::HostMailbox>()),
                       {},
                       {}});
    std::thread person([&] {
        const std::string dialog = focused_dialog("Open a folder");
        const std::string id = dialog.substr(0, dialog.find('\n'));
        // A typed "/" opens the location entry whether or not an earlier dialog left it shown
        // (Ctrl+L would hide a shown one).
        (void)run_command("xdotool sleep 0.3 type --delay 20 '" + (dir.path / "game").string() + "'");
        // The entry's inline completion (the folder's only child) is selected text: it goes first.
        (void)run_command("xdotool sleep 0.5 key Delete sleep 0.2 key Return");
    });
    auto pick = picker.pick_pennon_directory_and_content(dir.path);
    auto chosen = wait_for(pick);
    person.join();
    ASSERT_TRUE(chosen) << "the dialog was not answered";
    ASSERT_TRUE(*chosen) << "the dialog was cancelled";
    EXPECT_EQ((*chosen)->folder, dir.path / "game");
    EXPECT_EQ((*chosen)->content, dir.path / "game/a/b/c/root.swf");
    EXPECT_FALSE(queue->try_take());
}

}  // namespace
}  // namespace pennon_gui::gtk_picker_xtest
