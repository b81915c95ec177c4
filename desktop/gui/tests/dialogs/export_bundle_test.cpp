// The bundle writer and the export dialog: a folder movie with nested files
// and a link, read back by the bundle reader and by Python's zipfile; the
// failures and the file they leave (none, or the user's earlier bundle).
#include "desktop/gui/dialogs/bundle_export.hpp"
#include "desktop/gui/dialogs/export_bundle_dialog.hpp"
#include "desktop/gui/tests/dialogs/container_rig.hpp"
#include "desktop/gui/tests/dialogs/dialog_test_support.hpp"
#include "frontend-utils/bundle.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/wait/eventually.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace pennon_gui::export_bundle_test {
namespace {

namespace fs = std::filesystem;
using pennon_desktop::host::DialogAnswer;
using pennon_desktop::host::DialogRequest;
using pennon_frontend::ContentDescriptor;
using pennon_frontend::PlayerOptions;
using Kind = FilesystemHelperError::Kind;

// Makes the missing parents, then writes in binary mode so the bytes are kept as given. An
// existing file is replaced, which lets a test lay down an earlier bundle.
void put(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The result is dereferenced unchecked, so callers must pass text that parses.
pennon_url::Url url(std::string_view text) { return *pennon_url::Url::parse(text); }

std::string file_url(const fs::path& path) { return ContentDescriptor::new_local(path, std::nullopt)->url.href(); }

// A mix of strings, a duration, an address, a flag and a fraction, so reading the manifest back
// exercises each of these forms.
PlayerOptions some_options() {
    PlayerOptions o;
    o.parameters = {{"level", "3"}, {"who", "a b"}};
    o.script_timeout = std::chrono::seconds(15);
    o.base_url = url("https://example.org/base/");
    o.force_align = true;
    o.frame_rate = 30.5;
    return o;
}

// A movie folder: the movie, nested files, and links that are not offered.
struct MovieFolder {
    // Declared first because the paths below are built from it, and members are initialized in the
    // order of declaration.
    testlib::TempFolder dir{"export"};
    // The space makes the movie's file address differ from its plain path, so the export has to
    // convert between the two.
    fs::path root = dir.path / "Game Folder";
    fs::path movie = root / "main.swf";
    // Lies beside the movie folder and not in it, so a written bundle cannot turn up among the
    // files offered for export.
    fs::path out = dir.path / "out" / "game.pnb";
    MovieFolder() {
        // The length 4 is given for the header, and 20000 more bytes follow: the 20004 that Python
        // reports for this entry later.
        put(movie, std::string("FWS\x0a", 4) + std::string(20000, 'm'));
        put(root / "assets" / "pic.png", "png bytes");
        put(root / "assets" / "deep" / "data.bin", std::string(70000, '\x07'));
        // One link to a file and one to a folder. A walk that followed them would offer pic.png
        // again under other names.
        fs::create_symlink(root / "assets" / "pic.png", root / "pic-link.png");
        fs::create_directory_symlink(root / "assets", root / "assets-link");
        // The target's folder exists from the start and is empty, so whatever appears in it was
        // left by an export.
        fs::create_directories(out.parent_path());
    }
    ContentDescriptor content() const { return ContentDescriptor{url(file_url(movie)), root}; }
    // Collects the paths the export itself would offer, in the order of the walk.
    std::vector<fs::path> all() const {
        std::vector<fs::path> paths;
        for (const auto& f : files_to_export(content().url, root)) paths.push_back(f.path);
        return paths;
    }
    // The folder holds only what the test put there: no temporary file is left.
    std::vector<std::string> out_folder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out.parent_path())) names.push_back(e.path().filename());
        // A directory iterator has no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Runs a shell command and returns its standard output. The output is read to its end before
// pclose() waits for the command; the other way round, a command with much to say could block on a
// full pipe.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // pclose() gives the exit status, so a command that fails, such as a Python assert, fails the
    // test even if the caller looks only at the text.
    EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << out;
    return out;
}

TEST(BundleExport, DefaultNames) {
    struct Case {
        const char* url;
        const char* name;
    };
    // The name is the last path segment without its last extension. My%20Game.v2.swf?x=1#f loses
    // the query, the fragment and .swf, but keeps .v2 and the escape %20. No segment to use gives
    // "exported", while .swf alone is a segment with nothing before its extension and gives an
    // empty name.
    for (const Case& c : {Case{"https://example.org/games/My%20Game.v2.swf?x=1#f", "My%20Game.v2"},
                          Case{"https://example.org/games/", "exported"}, Case{"https://example.org", "exported"},
                          Case{"file:///a/movie", "movie"}, Case{"file:///a/.swf", ""}, Case{"data:text", "exported"}})
        EXPECT_EQ(default_bundle_name(url(c.url)), c.name) << c.url;
}

// Exports a whole folder and reads it twice, since the bundle's own reader could share a mistake
// with the writer. Python then checks what the first reader does not report: checksums, dates,
// compression method and the place of the manifest.
TEST(BundleExport, AFolderMovieReadsBackInTheBundleReaderAndInPython) {
    MovieFolder m;
    const auto offered = files_to_export(m.content().url, m.root);
    std::vector<std::string> shown;
    for (const auto& f : offered) {
        shown.push_back(f.display_name);
        // Every file offered starts out selected, so an export without further choices takes them
        // all.
        EXPECT_TRUE(f.selected);
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"assets/deep/data.bin", "assets/pic.png", "main.swf"}));

    // The quotes in the name have to be escaped in the manifest's TOML; both the read-back name
    // and the raw first line are checked.
    ASSERT_TRUE(perform_export(m.out, "My \"Game\"", m.content().url, some_options(), m.all()));
    EXPECT_EQ(m.out_folder(), (std::vector<std::string>{"game.pnb"}));

    auto bundle = pennon_frontend::Bundle::from_path(m.out);
    ASSERT_TRUE(bundle) << bundle.error().display();
    EXPECT_TRUE(bundle->source.is_zip());
    EXPECT_EQ(bundle->information.name, "My \"Game\"");
    // The address is rewritten to the bundle's own root, so nothing of the temporary folder's path
    // remains in it.
    EXPECT_EQ(bundle->information.url.href(), "file:///main.swf");
    const auto& p = bundle->information.player;
    EXPECT_EQ(p.parameters, some_options().parameters);
    EXPECT_EQ(p.script_timeout, std::chrono::nanoseconds(std::chrono::seconds(15)));
    EXPECT_EQ(p.base_url->href(), "https://example.org/base/");
    EXPECT_EQ(p.force_align, true);
    EXPECT_EQ(p.frame_rate, 30.5);
    EXPECT_TRUE(bundle->warnings.empty());
    // The reader is asked without the content/ prefix that the archive's entry names carry.
    auto data = bundle->source.read_content("assets/deep/data.bin");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 70000u);

    // Another reader: names in order, DOS dates, Deflate, and the manifest's text.
    const std::string script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    print(i.filename, i.date_time, i.compress_type, i.file_size)
print(z.read("pennon-bundle.toml").decode(), end="")
)";
    // Put beside the movie folder and the output folder, so it is in neither of their listings.
    const fs::path py = m.dir.path / "read.py";
    put(py, script);
    // The quotes keep the shell from splitting the paths at a space.
    const std::string listed = run("python3 '" + py.string() + "' '" + m.out.string() + "'");
    // Checked first so that the later search for the last content/ entry has something to find.
    const auto first = listed.find("content/");
    ASSERT_NE(first, std::string::npos) << listed;
    // The walk's order is the folder's: check each line, then the manifest's place.
    for (const char* line :
         {"content/main.swf (1980, 1, 1, 0, 0, 0) 8 20004\n", "content/assets/pic.png (1980, 1, 1, 0, 0, 0) 8 9\n",
          "content/assets/deep/data.bin (1980, 1, 1, 0, 0, 0) 8 70000\n"})
        EXPECT_NE(listed.find(line), std::string::npos) << line << listed;
    // The size is left out because it depends on the manifest's text. The 8 is Deflate's method
    // number in ZIP, and 1 January 1980 is the earliest date that a DOS time stamp can hold.
    const std::string manifest_line = "pennon-bundle.toml (1980, 1, 1, 0, 0, 0) 8 ";
    const auto manifest_at = listed.find(manifest_line);
    ASSERT_NE(manifest_at, std::string::npos) << listed;
    // Compared with the last content/ entry, so the manifest has to come after all of the files.
    EXPECT_GT(manifest_at, listed.rfind("content/"));
    // Both links have "link" in their names, so one search covers the two of them.
    EXPECT_EQ(listed.find("link"), std::string::npos) << listed;
    // The manifest's entry is the last one listed, so whatever follows its line is the text that
    // the script printed.
    const std::string manifest = listed.substr(listed.find('\n', manifest_at) + 1);
    EXPECT_EQ(manifest.substr(0, manifest.find('\n')),
              R"(bundle = { name = "My \"Game\"", url = "file:///main.swf" })");
    EXPECT_NE(manifest.find("\n[player]\n"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("force_align = true\n"), std::string::npos) << manifest;
}

// An empty selection is fine for a remote movie, though a local one is refused with
// NoFilesToExport. The manifest keeps the full address with its query, because the movie is still
// fetched from there.
TEST(BundleExport, RemoteMovieGivesTheManifestAlone) {
    testlib::TempFolder dir{"export"};
    const fs::path out = dir.path / "remote.pnb";
    const auto movie = url("https://example.org/g/Big%20Game.swf?session=1");
    EXPECT_TRUE(files_to_export(movie, std::nullopt).empty());
    ASSERT_TRUE(perform_export(out, default_bundle_name(movie), movie, {}, {}));
    auto bundle = pennon_frontend::Bundle::from_path(out);
    ASSERT_TRUE(bundle) << bundle.error().display();
    EXPECT_EQ(bundle->information.name, "Big%20Game");
    EXPECT_EQ(bundle->information.url.href(), movie.href());
    EXPECT_EQ(run("zipinfo -1 '" + out.string() + "'"), "pennon-bundle.toml\n");
}

// Without a root folder, the movie is offered by itself and its neighbours are left out. It is
// stored directly under content/, so the manifest's address is just its file name.
TEST(BundleExport, AMovieAloneIsNamedByItsFile) {
    MovieFolder m;
    const auto offered = files_to_export(m.content().url, std::nullopt);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].display_name, "main.swf");
    ASSERT_TRUE(perform_export(m.out, "x", m.content().url, {}, {m.movie}));
    EXPECT_EQ(run("zipinfo -1 '" + m.out.string() + "'"), "content/main.swf\npennon-bundle.toml\n");
    EXPECT_EQ(pennon_frontend::Bundle::from_path(m.out)->information.url.href(), "file:///main.swf");
}

TEST(BundleExport, FailuresLeaveNoFileOrTheEarlierOne) {
    MovieFolder m;
    const auto movie = m.content().url;
    struct Case {
        std::vector<fs::path> selected;
        Kind kind;
        std::string display;
    };
    // In the third case pic.png alone makes assets the common folder, and main.swf lies above it.
    // In the fourth both paths are well formed, so the failure comes only when gone.bin is to be
    // read.
    const Case cases[] = {
        {{}, Kind::NoFilesToExport, "Provided a local path, but there are no files to export"},
        {{"relative.swf"}, Kind::NotAbsolute, "Some provided paths are not absolute"},
        {{m.root / "assets" / "pic.png"},
         Kind::OutsideCommonDirectory,
         "Provided path is outside of the common directory: " + m.movie.string()},
        {{m.movie, m.root / "gone.bin"}, Kind::Io, "IO error: No such file or directory"},
    };
    for (const auto& c : cases) {
        auto written = perform_export(m.out, "x", movie, {}, c.selected);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().kind(), c.kind);
        EXPECT_EQ(written.error().display(), c.display);
        EXPECT_EQ(written.error().is_io(), c.kind == Kind::Io);
        // Looks at the whole folder and not just at game.pnb, so a leftover temporary file is
        // caught too.
        EXPECT_TRUE(m.out_folder().empty()) << c.display;
    }

    // Two files in two subfolders: their common folder is the one above.
    const fs::path a = m.root / "assets" / "pic.png", b = m.root / "assets" / "deep" / "data.bin";
    // The movie is remote here, so it need not lie in the common folder. The files sit in assets
    // and assets/deep, so assets is stripped: pic.png and deep/data.bin remain, in the order they
    // were passed.
    ASSERT_TRUE(perform_export(m.out, "x", url("https://example.org/m.swf"), {}, {a, b}));
    EXPECT_EQ(run("zipinfo -1 '" + m.out.string() + "'"),
              "content/pic.png\ncontent/deep/data.bin\npennon-bundle.toml\n");

    // A failure after the earlier bundle was written leaves it as it was.
    const std::string earlier = testlib::read_file(m.out);
    // main.swf can be read and gone.bin cannot, so this export fails partway. The target may
    // therefore be replaced only once the new bundle is complete.
    ASSERT_FALSE(perform_export(m.out, "x", movie, {}, {m.movie, m.root / "gone.bin"}));
    EXPECT_EQ(testlib::read_file(m.out), earlier);
    EXPECT_EQ(m.out_folder(), (std::vector<std::string>{"game.pnb"}));
}

// The save dialog: records what it was asked and answers with a path, or cancels.
struct AnsweringShower final : pennon_desktop::host::DialogShower {
    std::vector<DialogRequest> shown;
    // Set by the test before it triggers an export; a list of paths stands for a choice, none for
    // a cancelled dialog.
    DialogAnswer answer;
    // Answers within the call, so there is no dialog to wait for. Each request is kept, which lets
    // the tests check the suggested name and count how often a dialog was asked for.
    void show(DialogRequest dialog, pennon::Sender<DialogAnswer> sender) override {
        shown.push_back(std::move(dialog));
        std::move(sender).send(answer);
    }
};

// The members build on one another from top to bottom: the picker data needs the shower, the
// picker needs the data and the queue, and the dialog needs the picker and the movie folder.
// Reordering them would use members that are not yet made.
struct ExportRig {
    MovieFolder m;
    std::shared_ptr<AnsweringShower> shower = std::make_shared<AnsweringShower>();
    std::shared_ptr<pennon_desktop::host::FilePickerData> data = [this] {
        auto d = std::make_shared<pennon_desktop::host::FilePickerData>();
        d->shower = shower;
        return d;
    }();
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
    FilePicker picker{{data,
                       nullptr,
                       pennon_desktop::host::HostPoster(pennon_desktop::EventLoopProxy(queue),
                                                        std::make_shared<pennon_desktop::host::HostMailbox>()),
                       {},
                       {}}};
    // Held by the task too, which may end after the test.
    std::shared_ptr<std::atomic<int>> repaints = std::make_shared<std::atomic<int>>(0);
    ExportBundleDialog dialog{some_options(), m.content(), picker, [r = repaints] { ++*r; }};

    // Waits for the export to leave Exporting and returns how it ended. This relies on
    // trigger_export() setting Exporting before it returns; otherwise a second export would be
    // taken for finished with the first one's status.
    ExportStatus finished() {
        EXPECT_TRUE(pennon_testlib::eventually([&] { return dialog.status() != ExportStatus::Exporting; }));
        return dialog.status();
    }
};

// The plain success: two of three files ticked, a path chosen, a bundle written. It also checks
// what the save dialog was asked and that the finished dialog closes itself.
TEST(ExportBundleDialog, ExportsTheSelectedFilesUnderTheSuggestedName) {
    ExportRig rig;
    EXPECT_EQ(rig.dialog.bundle_name, "main");
    EXPECT_TRUE(rig.dialog.movie_is_local());
    ASSERT_EQ(rig.dialog.local_files.size(), 3u);
    // Unticks one file, so its absence from the archive shows that the selection is respected.
    for (auto& f : rig.dialog.local_files) f.selected = f.display_name != "assets/pic.png";
    rig.shower->answer = std::vector<fs::path>{rig.m.out};
    rig.dialog.trigger_export();
    EXPECT_EQ(rig.finished(), ExportStatus::Done);
    // Awaited separately, because the status can be seen as Done before the repaint callback has
    // been counted.
    EXPECT_TRUE(pennon_testlib::eventually([&] { return rig.repaints->load() == 1; }));
    ASSERT_EQ(rig.shower->shown.size(), 1u);
    EXPECT_EQ(rig.shower->shown[0].kind, DialogRequest::Kind::Save);
    EXPECT_EQ(rig.shower->shown[0].file_name, "main.pnb");
    EXPECT_TRUE(rig.shower->shown[0].filters.empty());
    const std::string names = run("zipinfo -1 '" + rig.m.out.string() + "'");
    EXPECT_EQ(names.find("pic.png"), std::string::npos) << names;
    EXPECT_NE(names.find("content/assets/deep/data.bin\n"), std::string::npos) << names;

    // Done: the dialog asks to close.
    testing::GuiFrames frames;
    testing::DialogTexts texts;
    bool open = true;
    // show() returns whether the dialog stays open; once the export is done, one frame is enough
    // for it to return false.
    frames.frame({}, [&] { open = rig.dialog.show(texts.ui()); });
    EXPECT_FALSE(open);
}

// The failure must reach the person as well as the log: the dialog stays open with the reason, and
// the earlier bundle is untouched.
TEST(ExportBundleDialog, AFileDeletedAfterListingIsAnIoErrorAndTheEarlierBundleStays) {
    ExportRig rig;
    // Created before the export, so that it is listening when the failure is logged.
    pennon::testing::LogLines log("pennon_gui::dialogs::export_bundle");
    put(rig.m.out, "the user's earlier bundle");
    // The dialog listed its files when the rig was built, so pic.png is still selected although it
    // is gone from the disk.
    fs::remove(rig.m.root / "assets" / "pic.png");
    rig.shower->answer = std::vector<fs::path>{rig.m.out};
    rig.dialog.trigger_export();
    EXPECT_EQ(rig.finished(), ExportStatus::IoError);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Failed exporting bundle: IO error: No such file or directory"});
    EXPECT_EQ(testlib::read_file(rig.m.out), "the user's earlier bundle");
    EXPECT_EQ(rig.m.out_folder(), (std::vector<std::string>{"game.pnb"}));

    // The window stays and says why, in German too.
    for (const auto& [tag, failed, why] :
         {std::tuple{"en-US", "Exporting failed.", "Error writing bundle."},
          std::tuple{"de-DE", "Export fehlgeschlagen.", "Fehler beim Schreiben des Pakets."}}) {
        // A new rig for each language, so texts drawn in the first cannot satisfy the checks of
        // the second.
        testing::WindowTextRig shown;
        shown.language = *pennon_desktop::LanguageIdentifier::parse(tag);
        bool open = true;
        auto draw = [&](const DialogUi& ui) { open = rig.dialog.show(ui); };
        shown.frame(draw);
        // Drawn twice, because a window's first frame only sizes it.
        shown.frame(draw);
        EXPECT_TRUE(open);
        EXPECT_TRUE(shown.drew(failed)) << shown.drawn;
        EXPECT_TRUE(shown.drew(why)) << shown.drawn;
        // A failed write and a cancelled dialog are different endings and must not be reported
        // alike.
        EXPECT_FALSE(shown.drew("Canceled")) << shown.drawn;
    }
}

// Uses one dialog for three exports in a row: cancelled, refused because a picker is already open,
// and completed. Each must start afresh from the status that the last one left.
TEST(ExportBundleDialog, CancelledOrBusySaveDialogs) {
    ExportRig rig;
    rig.shower->answer = std::nullopt;
    rig.dialog.trigger_export();
    EXPECT_EQ(rig.finished(), ExportStatus::UserCanceled);
    EXPECT_TRUE(rig.m.out_folder().empty());

    // Marks a picker as open by hand. The export then fails inside trigger_export(), so the status
    // is read at once without waiting.
    rig.data->opening.store(true);
    rig.dialog.trigger_export();
    EXPECT_EQ(rig.dialog.status(), ExportStatus::FailedToShowPicker);
    // Still the one request from the cancelled export: the busy picker was not asked again.
    EXPECT_EQ(rig.shower->shown.size(), 1u);
    // Cleared again, since the next export would otherwise be refused too.
    rig.data->opening.store(false);

    // An empty name suggests ".pnb" alone; pressing Export again starts over.
    rig.dialog.bundle_name.clear();
    rig.shower->answer = std::vector<fs::path>{rig.m.out};
    rig.dialog.trigger_export();
    EXPECT_EQ(rig.finished(), ExportStatus::Done);
    // The last request is the one of interest; the first, from the cancelled export, is still in
    // the list.
    EXPECT_EQ(rig.shower->shown.back().file_name, ".pnb");
    // An empty name is allowed in the manifest too, and the bundle can still be read.
    EXPECT_EQ(pennon_frontend::Bundle::from_path(rig.m.out)->information.name, "");
}

}  // namespace
}  // namespace pennon_gui::export_bundle_test
