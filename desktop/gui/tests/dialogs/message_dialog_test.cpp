// The message dialog: ids through the texts, literals exactly as given, OK
// and the close button closing it.
#include "desktop/gui/dialogs/message_dialog.hpp"
#include "desktop/gui/tests/dialogs/container_rig.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::message_dialog_test {
namespace {

namespace host = pennon_desktop::host;
using testing::WindowTextRig;

// Builds a message dialog from two texts and draws it in headless ImGui frames, so the tests can
// read back its title and drawn text. The constructor runs pass twice, and the tests then click
// through the same pass, which drops the dialog once show() returns false. An empty dialog is
// therefore how a test sees that it closed. pass captures this, so a rig has to stay where it was
// built.
struct MessageRig : WindowTextRig {
    std::optional<MessageDialog> dialog;
    std::function<void(const DialogUi&)> pass = [this](const DialogUi& ui) {
        if (dialog && !dialog->show(ui)) dialog.reset();
    };
    MessageRig(host::DialogText title, host::DialogText message) {
        dialog.emplace(std::move(title), std::move(message));
        frame(pass);
        frame(pass);
    }
};

TEST(MessageDialog, IdsAreLookedUpAndLiteralsShownAsTheyAre) {
    MessageRig ids(host::DialogText::id("message-dialog-root-movie-load-error-title"),
                   host::DialogText::id("message-dialog-root-movie-load-error-description"));
    EXPECT_EQ(ids.title("message-dialog"), "Movie Failed to Load");
    EXPECT_TRUE(ids.drew("Failed to open or download this movie.")) << ids.drawn;
    EXPECT_TRUE(ids.drew("OK"));

    MessageRig literals(host::DialogText::literal("dialog-cancel"), host::DialogText::literal("dialog-ok # 100%"));
    // "dialog-cancel" has the form of a text id, so a literal that was looked up by mistake could
    // come out as a different text.
    EXPECT_EQ(literals.title("message-dialog"), "dialog-cancel");
    EXPECT_TRUE(literals.drew("dialog-ok # 100%")) << literals.drawn;
}

TEST(MessageDialog, AnIdNoLanguageHasShowsTheId) {
    MessageRig rig(host::DialogText::literal("T"), host::DialogText::id("no-such-message-id"));
    EXPECT_TRUE(rig.drew("no-such-message-id"));
}

TEST(MessageDialog, OkAndTheCloseButtonCloseIt) {
    // ImGui hashes a label from "###" on, so "###ok" finds the button whatever its visible text.
    // "#CLOSE" is ImGui's own id for the title bar's close button.
    for (const char* item : {"###ok", "#CLOSE"}) {
        MessageRig rig(host::DialogText::literal("T"), host::DialogText::literal("Line one\nLine two"));
        EXPECT_TRUE(rig.drew("Line two"));
        rig.click("message-dialog", item, rig.pass);
        EXPECT_FALSE(rig.dialog) << item;
    }
}

TEST(MessageDialog, ALongMessageScrollsInsideTheScreen) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    MessageRig rig(host::DialogText::literal("T"), host::DialogText::literal(text));
    // A third frame after the constructor's two: ImGui decides on a scrollbar from the content
    // size measured in an earlier frame.
    rig.frame(rig.pass);
    const ImGuiWindow* w = ImGui::FindWindowByName("###message-dialog");
    ASSERT_NE(w, nullptr);
    EXPECT_LE(w->Size.y, static_cast<float>(rig.frames.height));
    // The 200 lines must be taller than the window, which the check above holds to the frame's
    // height.
    EXPECT_TRUE(w->ScrollbarY);
}

}  // namespace
}  // namespace pennon_gui::message_dialog_test
