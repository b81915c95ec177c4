// The two permission questions with fake requesters: the folders a
// remembered answer may allow, Allow and Remember answering a waiting
// request unseen, Allow without remember leaving the list alone, and the
// network question's texts in German.
#include "desktop/gui/dialogs/filesystem_access_dialog.hpp"
#include "desktop/gui/tests/dialogs/container_rig.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace pennon_gui::permission_dialogs_test {
namespace {

namespace host = pennon_desktop::host;
namespace fs = std::filesystem;
using testing::ask;
using testing::ContainerRig;
using testing::Got;

// Puts permission requests into the dialog container and checks what the asking side receives.
// ask() returns two ends: one moves into the request, and the other reads the answer after a click
// or after the dialog is dropped. Requests also carry an allow list, which a remembered folder is
// added to and which can answer a later request. The folder rule is tested first by itself,
// without any GUI.
TEST(FilesystemAccessDialog, RememberCandidatesStopAboveTwoNamesBelowTheRoot) {
    // want runs from the file's own folder upwards. "/Users/user/games/x.swf" yields
    // "/Users/user/games" and "/Users/user", then stops, because "/Users" is a single name below
    // the root.
    const struct {
        const char* file;
        std::vector<fs::path> want;
    } cases[] = {
        {"/Users/user/games/x.swf", {"/Users/user/games", "/Users/user"}},
        {"/x.swf", {}},
        {"/games/x.swf", {}},  // "/games" has two parts
        {"/a/b/c/d/x.swf", {"/a/b/c/d", "/a/b/c", "/a/b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(remember_candidates(c.file), c.want) << c.file;
}

// Real files in a temporary folder. dir has to be declared before root, since members are
// initialised in that order and root is computed from dir.
struct Tree {
    testlib::TempFolder dir{"fs-dialog"};
    // Resolves symbolic links in the temporary path, so that it compares equal to the canonical
    // paths make() returns.
    fs::path root = fs::canonical(dir.path);
    // Folders come first because ofstream does not create them, and the file is written before
    // canonical(), which fails on a path that does not exist. The temporary stream is closed at
    // the end of its statement.
    fs::path make(const fs::path& rel) {
        const auto p = root / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
        return fs::canonical(p);
    }
};

TEST(FilesystemAccessDialog, AllowAndRememberOnTheGrandparentAnswersAWaitingRequestUnseen) {
    Tree tree;
    // Both requests work on this one list, which is how the folder remembered for the first can
    // answer the second.
    host::PathAllowList list;
    const auto first = tree.make("game/assets/level1/map.xml");
    const auto second = tree.make("game/assets/sounds/boom.mp3");
    ContainerRig rig;
    auto [tx1, asker1] = ask();
    auto [tx2, asker2] = ask();
    rig.dialogs.open_dialog(host::FilesystemAccessRequest{std::move(tx1), first, list});
    rig.dialogs.open_dialog(host::FilesystemAccessRequest{std::move(tx2), second, list});
    rig.frames_n(3);
    ASSERT_TRUE(rig.dialogs.filesystem_access_dialog);
    // Valid until the click on Allow: that closes the first dialog and the waiting request takes
    // its turn, so the reference is not used afterwards.
    auto& dialog = *rig.dialogs.filesystem_access_dialog;
    EXPECT_EQ(dialog.candidates().front(), first.parent_path());
    EXPECT_EQ(dialog.chosen_folder(), first.parent_path());
    EXPECT_TRUE(rig.drew("Do not ask again for files from the following directory")) << rig.drawn;
    EXPECT_TRUE(rig.drew("Allow"));
    // "Allow" is also part of "Allow and Remember", so the absence of the longer label is what
    // shows that remember is still off.
    EXPECT_FALSE(rig.drew("Allow and Remember"));

    rig.click("filesystem-access-dialog", "##remember");
    EXPECT_TRUE(dialog.remember);
    EXPECT_TRUE(rig.drew("Allow and Remember")) << rig.drawn;
    // Candidate 0 is game/assets/level1 and candidate 1 is game/assets. The second file lies in
    // game/assets/sounds, so the wider folder is needed to cover it.
    dialog.choose_folder(1);
    rig.frame();
    EXPECT_TRUE(rig.drew(tree.root.string() + "/game/assets")) << rig.drawn;
    rig.click("filesystem-access-dialog", "###allow");
    EXPECT_EQ(asker1.answer(), Got::Allow);
    EXPECT_EQ(list.entries(), std::vector<fs::path>{tree.root / "game/assets"});

    // Built the frame the first closed, answered at once, never drawn.
    EXPECT_EQ(asker2.answer(), Got::Allow);
    // Further frames confirm that the second question does not turn up late, after its request has
    // been answered.
    for (int i = 0; i < 2; ++i) {
        rig.frame();
        EXPECT_FALSE(rig.shown("filesystem-access-dialog"));
    }
    EXPECT_FALSE(rig.dialogs.filesystem_access_dialog);
}

TEST(FilesystemAccessDialog, AllowWithoutRememberLeavesTheListAlone) {
    Tree tree;
    host::PathAllowList list;
    ContainerRig rig;
    auto [tx, asker] = ask();
    rig.dialogs.open_dialog(host::FilesystemAccessRequest{std::move(tx), tree.make("a/b/c.swf"), list});
    rig.frames_n(3);
    rig.click("filesystem-access-dialog", "###allow");
    EXPECT_EQ(asker.answer(), Got::Allow);
    // The answer holds for this request alone: without remember, no folder is stored.
    EXPECT_TRUE(list.entries().empty());
}

TEST(FilesystemAccessDialog, AFileOneNameBelowTheRootOffersNoFolder) {
    ContainerRig rig;
    host::PathAllowList list;
    auto [tx, asker] = ask();
    // Not a real file: nothing allows it, and the question is shown all the same.
    rig.dialogs.open_dialog(host::FilesystemAccessRequest{std::move(tx), "/pennon-test-x.swf", list});
    rig.frames_n(3);
    EXPECT_TRUE(rig.shown("filesystem-access-dialog"));
    EXPECT_TRUE(rig.drew("/pennon-test-x.swf"));
    // With no candidate folder the remember row is left out altogether, so its text is not drawn,
    // the chosen folder is empty and there is no check box to hover.
    EXPECT_FALSE(rig.drew("Do not ask again"));
    EXPECT_TRUE(rig.dialogs.filesystem_access_dialog->chosen_folder().empty());
    EXPECT_FALSE(rig.hover("filesystem-access-dialog", "##remember", rig.pass));
    rig.click("filesystem-access-dialog", "#CLOSE");
    // Closing the window counts as a refusal, so the asking side still gets an answer.
    EXPECT_EQ(asker.answer(), Got::Refuse);
}

TEST(NetworkAccessDialog, GermanTextsAndThePortAsPlainDigits) {
    ContainerRig rig;
    rig.language = *pennon_desktop::LanguageIdentifier::parse("de-DE");
    auto [tx, asker] = ask();
    rig.dialogs.open_dialog(host::NetworkAccessRequest{std::move(tx), "server.example", 12345});
    rig.frames_n(2);
    EXPECT_EQ(rig.title("network-access-dialog"), "Netzwerkzugriff angefordert");
    // German number formatting would group the digits as 12.345, which is wrong for a port.
    EXPECT_TRUE(rig.drew("(Port 12345)")) << rig.drawn;
    EXPECT_TRUE(rig.drew("Erlauben"));
    EXPECT_TRUE(rig.drew("Abbrechen"));
    // Dropping the dialog unanswered answers Refuse.
    rig.dialogs.network_access_dialogs.clear();
    EXPECT_EQ(asker.answer(), Got::Refuse);
}

}  // namespace
}  // namespace pennon_gui::permission_dialogs_test
