// The export through the GTK save dialog on the virtual screen: xdotool puts
// a folder before the suggested name and saves; the bundle is read back.
#include "desktop/gui/dialogs/export_bundle_dialog.hpp"
#include "desktop/gui/tests/menu_bar/menu_host.hpp"
#include "frontend-utils/bundle.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/wait/eventually.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace pennon_gui::export_save_xtest {
namespace {

namespace fs = std::filesystem;

// Two sides run at once: a second thread plays the person with xdotool while the test's thread
// starts the export and waits for its status. The bundle is then opened at the path that the typed
// folder and the suggested name make together.
TEST(GtkPicker, TheExportSavesUnderTheSuggestedNameWhereThePersonChooses) {
    testlib::TempFolder dir("gtk-save");
    fs::create_directories(dir.path / "movie" / "art");
    // The space in the name checks that the typed path arrives whole.
    fs::create_directories(dir.path / "saved here");
    std::ofstream(dir.path / "movie" / "Quest.swf") << "FWS";
    std::ofstream(dir.path / "movie" / "art" / "a.png") << "png";

    auto data = std::make_shared<pennon_desktop::host::FilePickerData>();
    data->shower = pennon_desktop::host::gtk_dialogs();
    auto queue = std::make_shared<pennon_desktop::EventQueue>();
    FilePicker picker({data,
                       nullptr,
                       pennon_desktop::host::HostPoster(pennon_desktop::EventLoopProxy(queue),
                                                        std::make_shared<pennon_desktop::host::HostMailbox>()),
                       {},
                       {}});
    auto movie = pennon_frontend::ContentDescriptor::new_local(dir.path / "movie" / "Quest.swf", dir.path / "movie");
    ASSERT_TRUE(movie);
    ExportBundleDialog dialog({}, *movie, picker);
    // Quest.swf and art/a.png, found because the movie was given its folder as root.
    ASSERT_EQ(dialog.local_files.size(), 2u);

    // Started before the dialog exists, so it has to find the window once it opens. It uses dir by
    // reference and must be joined before the test ends.
    std::thread person([&] {
        const std::string found = testing::focused_dialog("Save");
        // Takes the first line as the window's id; without a line break, the whole text is used.
        const std::string id = found.substr(0, found.find('\n'));
        // The name field holds the suggestion; the folder goes before it.
        (void)testing::run_command("xdotool windowfocus --sync " + id +
                                   " sleep 0.3 key Home sleep 0.2 type --delay 20 '" +
                                   (dir.path / "saved here").string() + "/'");
        (void)testing::run_command("xdotool sleep 0.3 key Return");
    });
    dialog.trigger_export();
    EXPECT_TRUE(pennon_testlib::eventually([&] { return dialog.status() != ExportStatus::Exporting; }));
    // Joined before the assertion below: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
    person.join();
    ASSERT_EQ(dialog.status(), ExportStatus::Done);
    // The field held Quest.pnb, and the folder with its slash was typed in front of it.
    auto bundle = pennon_frontend::Bundle::from_path(dir.path / "saved here" / "Quest.pnb");
    ASSERT_TRUE(bundle) << bundle.error().display();
    EXPECT_EQ(bundle->information.name, "Quest");
    EXPECT_EQ(bundle->information.url.href(), "file:///Quest.swf");
    // The nested file is found by its path relative to the movie's folder.
    EXPECT_TRUE(bundle->source.read_content("art/a.png"));
}

}  // namespace
}  // namespace pennon_gui::export_save_xtest
