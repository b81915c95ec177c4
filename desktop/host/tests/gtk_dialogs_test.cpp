// The process's GTK dialogs closed while one is on screen (the player's exit):
// run in a process of its own, as nothing shows a GTK dialog after it.
#include "desktop/host/file_dialogs.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "testlib/wait/eventually.hpp"

namespace gtk_dialogs_test {

using namespace pennon_desktop::host;

namespace {

// Ready at once with a cancel: the slot dropped or sent empty.
void expect_cancel_ready(pennon::Receiver<DialogAnswer>& rx) {
    auto polled = rx.poll(pennon::Waker());
    ASSERT_TRUE(polled.is_ready()) << "no answer";
    auto answer = polled.take();
    EXPECT_TRUE(!answer || !*answer) << "an answer other than cancel";
}

TEST(GtkDialogsClosing, AnOpenDialogAnswersCancelAndALaterOneAtOnce) {
    static std::atomic<int> shown{0};
    set_gtk_dialog_shown_hook([](void*) { shown.fetch_add(1); });
    const auto dialogs = gtk_dialogs();
    std::vector<pennon::Receiver<DialogAnswer>> open;
    for (auto kind : {DialogRequest::Kind::Open, DialogRequest::Kind::Save}) {
        auto [tx, rx] = pennon::oneshot<DialogAnswer>();
        dialogs->show({kind, {}, "a", {}, {}, {}}, std::move(tx));
        open.push_back(std::move(rx));
    }
    ASSERT_TRUE(pennon_testlib::eventually([&] { return shown.load() == 2; }));
    for (auto& rx : open) EXPECT_FALSE(rx.poll(pennon::Waker()).is_ready());

    // From a thread other than the one that opened them, as the exit does.
    std::thread([&] { dialogs->close(); }).join();
    for (auto& rx : open) expect_cancel_ready(rx);

    auto [tx, rx] = pennon::oneshot<DialogAnswer>();
    dialogs->show({DialogRequest::Kind::Open, {}, {}, {}, {}, {}}, std::move(tx));
    expect_cancel_ready(rx);
    dialogs->close();
    EXPECT_EQ(shown.load(), 2);
    set_gtk_dialog_shown_hook(nullptr);
}

}  // namespace
}  // namespace gtk_dialogs_test
