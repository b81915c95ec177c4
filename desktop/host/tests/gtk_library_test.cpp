// Xlib's macros (None, Status) come after the player's and the test's names.
#include "support.hpp"

#include <gtest/gtest.h>

#include "desktop/host/gtk_dialogs.hpp"
#include "desktop/host/gtk_library.hpp"

#include <string>
#include <vector>

using namespace pennon_desktop::host;
using host_testing::LogLines;

namespace {

constexpr const char* absent_gtk = "libpennon-no-such-gtk.so.0";

TEST(GtkLibrary, OpensGtkAndNamesWhatIsMissingElsewhere) {
    struct Case {
        const char* file;
        const char* error;  // null: opened
    };
    const Case cases[] = {
        {"libgtk-3.so.0", nullptr},
        // present, but not GTK: the first function of the table is missing
        {"libglib-2.0.so.0", "libglib-2.0.so.0: no function gtk_init_check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto gtk = load_gtk_library(c.file);
        if (c.error == nullptr) {
            ASSERT_TRUE(gtk) << gtk.error().message();
            // The same functions the test program links.
            EXPECT_EQ(gtk->gtk_file_chooser_dialog_new, &gtk_file_chooser_dialog_new);
            EXPECT_EQ(gtk->g_idle_add, &g_idle_add);
            EXPECT_EQ(gtk->gdk_x11_window_foreign_new_for_display, &gdk_x11_window_foreign_new_for_display);
        } else {
            ASSERT_FALSE(gtk);
            EXPECT_EQ(gtk.error().message(), c.error);
        }
    }
    auto absent = load_gtk_library(absent_gtk);
    ASSERT_FALSE(absent);
    EXPECT_NE(absent.error().message().find(absent_gtk), std::string::npos) << absent.error().message();
}

// Without GTK every dialog is refused as where no display can be opened; the
// loader's message is logged once.
TEST(GtkDialogsWithoutGtk, EveryDialogIsCancelledAndTheCauseLoggedOnce) {
    LogLines log;
    int loads = 0;
    auto dialogs = make_gtk_dialogs([&loads] {
        ++loads;
        return load_gtk_library(absent_gtk);
    });
    for (auto kind : {DialogRequest::Kind::Open, DialogRequest::Kind::Folder}) {
        auto [tx, rx] = pennon::oneshot<DialogAnswer>();
        dialogs->show({kind, {}, {}, {}}, std::move(tx));
        auto p = rx.poll(pennon::Waker());
        ASSERT_TRUE(p.is_ready());
        auto answer = p.take();
        ASSERT_TRUE(answer);
        EXPECT_FALSE(*answer);
    }
    EXPECT_EQ(loads, 1);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("Couldn't load GTK: ")) << lines[0];
    EXPECT_NE(lines[0].find(absent_gtk), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Dialog not available in this build: open file");
    EXPECT_EQ(lines[2], "Dialog not available in this build: choose folder");
}

}  // namespace
