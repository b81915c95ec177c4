// The open-URL question: it shows the whole address before asking, and only
// web and mail addresses reach the opener, as the parser serialises them.
#include "desktop/gui/dialogs/open_url_dialog.hpp"
#include "desktop/gui/tests/dialogs/container_rig.hpp"
#include "testlib/logs/log_lines.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::open_url_dialog_test {
namespace {

using testing::WindowTextRig;

// Shows the question for one address and records in opened what the dialog hands to its opener, so
// no browser is started. The constructor parses the address, builds the dialog with a recording
// callback and draws two frames. A click goes through pass, which drops the dialog when show()
// returns false. Tests then compare two results: whether the dialog is gone and what opened holds.
struct UrlRig : WindowTextRig {
    std::vector<std::string> opened;
    std::optional<OpenUrlDialog> dialog;
    std::function<void(const DialogUi&)> pass = [this](const DialogUi& ui) {
        if (dialog && !dialog->show(ui)) dialog.reset();
    };
    explicit UrlRig(std::string_view url) {
        auto parsed = pennon_url::Url::parse(url);
        // An ASSERT cannot be used in a constructor because it returns from the function. A failed
        // parse is recorded here, and dialog stays empty.
        EXPECT_TRUE(parsed) << url;
        // The callback receives a view, so the text is copied into a string of the rig's own
        // before the call ends.
        if (parsed) dialog.emplace(*parsed, [this](std::string_view u) { opened.emplace_back(u); });
        frame(pass);
        frame(pass);
    }
    // Hides the base class's click and fills in the window and the pass. The qualified name is
    // needed to reach the base version.
    void click(std::string_view item) { WindowTextRig::click("open-url-dialog", item, pass); }
};

TEST(OpenUrlDialog, ShowsTheWholeAddressAboveTheQuestion) {
    UrlRig rig("https://games.example/play?level=3&token=abc#top");
    EXPECT_EQ(rig.title("open-url-dialog"), "Open Website?");
    const auto message = rig.drawn.find("The movie wants to open the following website");
    const auto address = rig.drawn.find("https://games.example/play?level=3&token=abc#top");
    const auto question = rig.drawn.find("This will open in a new window, are you sure?");
    // npos is the largest size_t, so without these checks a missing question would still pass the
    // last order comparison.
    ASSERT_NE(message, std::string::npos) << rig.drawn;
    ASSERT_NE(address, std::string::npos) << rig.drawn;
    ASSERT_NE(question, std::string::npos) << rig.drawn;
    EXPECT_LT(message, address);
    EXPECT_LT(address, question);
}

TEST(OpenUrlDialog, OnlyWebAndMailAddressesReachTheOpenerSerialised) {
    const struct {
        const char* url;
        std::optional<std::string> opened;
    } cases[] = {
        {"https://games.example/a b", "https://games.example/a%20b"},
        {"HTTP://Games.Example:80/x", "http://games.example/x"},
        {"mailto:help@games.example", "mailto:help@games.example"},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"smb://server/share", std::nullopt},
    };
    for (const auto& c : cases) {
        UrlRig rig(c.url);
        // Created after the rig and just before the click, so lines logged while the dialog was
        // being built are not counted.
        pennon::testing::LogLines log("pennon_gui::dialogs");
        rig.click("###open");
        EXPECT_FALSE(rig.dialog) << c.url << ": the dialog closes either way";
        if (c.opened) {
            EXPECT_EQ(rig.opened, std::vector<std::string>{*c.opened}) << c.url;
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_TRUE(rig.opened.empty()) << c.url;
            // A refused address leaves exactly one log line, while an opened one leaves none.
            EXPECT_EQ(log.lines().size(), 1u) << c.url;
        }
    }
}

TEST(OpenUrlDialog, CancelAndTheCloseButtonOpenNothing) {
    for (const char* item : {"###cancel", "#CLOSE"}) {
        UrlRig rig("https://games.example/");
        rig.click(item);
        EXPECT_FALSE(rig.dialog) << item;
        EXPECT_TRUE(rig.opened.empty()) << item;
    }
}

}  // namespace
}  // namespace pennon_gui::open_url_dialog_test
