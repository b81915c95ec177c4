// The report dialog in headless GUI frames: its form's limits, one preview
// job per reason, the send's states and outcomes with fake jobs, and the real
// send job against a loopback report service.
#include "desktop/gui/dialogs/report_dialog.hpp"
#include "desktop/gui/dialogs/report_jobs.hpp"
#include "desktop/gui/tests/dialogs/dialog_rig.hpp"
#include "desktop/reports/session.hpp"
#include "desktop/reports/tests/loopback_server.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/wait/eventually.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace pennon_gui::report_dialog_test {
namespace {

namespace reportnow = pennon_reports::reportnow;
using pennon_testlib::eventually;

// A send job that waits until the test lets it answer.
struct HeldSend {
    std::mutex lock;
    std::condition_variable changed;
    std::optional<reportnow::Outcome> answer;
    std::vector<std::tuple<std::string, std::string, std::string>> calls;

    void release(reportnow::Outcome o) {
        std::lock_guard l(lock);
        answer = std::move(o);
        changed.notify_all();
    }
};

struct ReportRig {
    std::shared_ptr<HeldSend> send = std::make_shared<HeldSend>();
    std::shared_ptr<std::atomic<int>> previews = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> repaints = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<ReportDialog> dialog;
    testing::DialogRig rig;

    ReportRig() {
        ReportDialog::Jobs jobs;
        jobs.send = [send = send](std::string reason, std::string description, std::string character) {
            std::unique_lock l(send->lock);
            send->calls.emplace_back(reason, description, character);
            send->changed.wait(l, [&] { return send->answer.has_value(); });
            return *std::exchange(send->answer, std::nullopt);
        };
        jobs.preview = [previews = previews](std::string reason) {
            ++*previews;
            return std::optional<report_dialog::Fields>(report_dialog::Fields{{"problemName", reason}});
        };
        jobs.repaint = [repaints = repaints] { ++*repaints; };
        dialog = std::make_unique<ReportDialog>(std::move(jobs));
        rig.draw = [this] { return dialog->show(rig.ui); };
        rig.shown = [this]() -> const ShownItems& { return dialog->shown(); };
        // Tall enough for the whole form; the window takes its size over the first frames.
        rig.frames.height = 1000;
        rig.frames_n(3);
    }
    void choose_reason(std::size_t i) {
        ASSERT_TRUE(rig.click("reason"));
        ASSERT_TRUE(rig.click("reason-" + std::to_string(i)));
        ASSERT_EQ(dialog->reason(), i);
    }
    void type_description(const std::string& text) {
        ASSERT_TRUE(rig.click("description"));
        rig.type(text);
    }
    // Sends and waits until the job has the report.
    void press_send() {
        const std::size_t before = calls();
        ASSERT_TRUE(rig.click("send"));
        ASSERT_TRUE(eventually([&] { return calls() > before; }));
    }
    std::size_t calls() {
        std::lock_guard l(send->lock);
        return send->calls.size();
    }
    // Frames until the job's outcome is taken.
    void frames_until_idle() {
        ASSERT_TRUE(eventually([&] {
            rig.frame();
            return !dialog->sending();
        }));
    }
};

TEST(ReportDialog, OtherNeedsADescriptionBesidesWhiteSpace) {
    ReportRig r;
    r.choose_reason(7);
    r.rig.click("send");
    r.type_description("  \n ");
    r.rig.click("send");
    EXPECT_EQ(r.calls(), 0u) << "Send is disabled for Other without a description";
    EXPECT_FALSE(r.dialog->sending());
    r.type_description("x");
    r.press_send();
    EXPECT_TRUE(r.dialog->sending());
    EXPECT_EQ(std::get<0>(r.send->calls[0]), "other");
    EXPECT_EQ(std::get<1>(r.send->calls[0]), "  \n x");
    r.send->release(reportnow::Busy{});
    r.frames_until_idle();
}

TEST(ReportDialog, DescriptionAndCharacterStopAtTheirLimitsInCharacters) {
    ReportRig r;
    std::string many;
    for (int i = 0; i < 999; ++i) many += "\xC3\xA9";  // é: two bytes, one character
    r.type_description(many + "ab");
    EXPECT_EQ(r.dialog->description(), many + "a");
    ASSERT_TRUE(r.rig.click("character"));
    r.rig.type(std::string(120, 'c'));
    EXPECT_EQ(r.dialog->character(), std::string(100, 'c'));
}

TEST(ReportDialog, WhatsSentStartsOnePreviewJobPerReason) {
    ReportRig r;
    ASSERT_TRUE(r.rig.click("whats-sent"));
    ASSERT_TRUE(eventually([&] { return *r.repaints >= 1; }));
    r.rig.frames_n(3);
    EXPECT_EQ(*r.previews, 1);
    // Closed and opened again: no new job.
    ASSERT_TRUE(r.rig.click("whats-sent"));
    ASSERT_TRUE(r.rig.click("whats-sent"));
    r.rig.frames_n(3);
    EXPECT_EQ(*r.previews, 1);
    // Another reason while it is open: one more, and back again: none.
    r.choose_reason(3);
    ASSERT_TRUE(eventually([&] { return *r.repaints == 2; }));
    EXPECT_EQ(*r.previews, 2);
    // The list in: the window has grown and stays put.
    r.rig.frames_n(3);
    r.choose_reason(0);
    r.rig.frames_n(3);
    EXPECT_EQ(*r.previews, 2);
}

TEST(ReportDialog, WhileSendingTheFormIsLockedThenASentReportLeavesOnlyClose) {
    ReportRig r;
    r.type_description("it froze");
    r.press_send();
    EXPECT_TRUE(r.dialog->sending());
    EXPECT_FALSE(r.dialog->status());
    // The form is greyed: typing changes nothing and Send is gone from reach.
    r.type_description(" more");
    EXPECT_EQ(r.dialog->description(), "it froze");
    r.rig.click("send");
    EXPECT_EQ(r.calls(), 1u);

    r.send->release(reportnow::Sent{"1234"});
    r.frames_until_idle();
    EXPECT_TRUE(r.dialog->sent());
    EXPECT_EQ(r.dialog->status(), r.rig.ui.t("report-dialog-sent-number") + " #1234");
    EXPECT_FALSE(r.dialog->shown().find("send"));
    EXPECT_FALSE(r.dialog->shown().find("cancel"));
    ASSERT_TRUE(r.rig.click("close"));
    EXPECT_FALSE(r.rig.open);
}

TEST(ReportDialog, EachOutcomeGivesItsStatusLine) {
    struct Case {
        reportnow::Outcome outcome;
        std::string status;
        bool sent;
    };
    testing::DialogRig texts;
    const auto t = [&](const char* id) { return texts.ui.t(id); };
    const std::vector<Case> cases = {
        {reportnow::Sent{}, t("report-dialog-sent"), true},
        {reportnow::Sent{"1234"}, t("report-dialog-sent-number") + " #1234", true},
        {reportnow::TooSoon{}, t("report-dialog-wait"), false},
        {reportnow::Busy{}, t("report-dialog-busy"), false},
        {reportnow::Rejected{"no game"}, t("report-dialog-failed") + " no game", false},
        {reportnow::Failed{"the server answered 500"}, t("report-dialog-failed") + " the server answered 500", false},
    };
    for (const Case& c : cases) {
        ReportRig r;
        r.type_description("slow menus");
        r.press_send();
        r.send->release(c.outcome);
        r.frames_until_idle();
        EXPECT_EQ(r.dialog->status(), c.status);
        EXPECT_EQ(r.dialog->sent(), c.sent);
        if (c.sent) continue;
        // Not sent: the text stays, Send and Cancel remain and send again.
        EXPECT_EQ(r.dialog->description(), "slow menus");
        r.press_send();
        EXPECT_FALSE(r.dialog->status());
        r.send->release(reportnow::Busy{});
        r.frames_until_idle();
        ASSERT_TRUE(r.rig.click("cancel"));
        EXPECT_FALSE(r.rig.open);
    }
}

// The real jobs: the body goes to a loopback service only on Send, and a sent
// report removes the game's kept crash record.
TEST(ReportDialog, RealSendJobReachesALoopbackServiceAndForgetsTheCrash) {
    testlib::TempFolder data("report-dialog");
    ::setenv("XDG_DATA_HOME", data.path.c_str(), 1);
    auto folder = pennon_reports::folder();
    ASSERT_TRUE(folder);
    pennon_reports::testing::LoopbackServer server;
    ASSERT_TRUE(reportnow::use_test_endpoint(server.base()));
    server.answer({201, "Created", R"({"id":"4321"})"});

    auto preview = report_dialog::preview("sound");
    ASSERT_TRUE(preview);
    std::vector<std::string> names;
    for (const auto& f : *preview) names.push_back(f.first);
    EXPECT_EQ(names, (std::vector<std::string>{"appID", "categoryID", "engineType", "engineVersion", "serverDesc",
                                               "gamechar", "emailAddress", "resolution", "shortDesc", "longDesc",
                                               "crashDesc", "problemName", "problemDesc", "deviceID"}));
    EXPECT_TRUE(server.received().empty()) << "a preview sends nothing";

    // The game of a report made outside a run is the "unknown" game.
    const auto crashed = pennon_reports::session::crashed_path(*folder, "unknown");
    std::filesystem::create_directories(crashed.parent_path());
    std::ofstream(crashed) << "{}";
    const auto outcome = report_dialog::run("sound", "no music after level 2", "Mira");
    EXPECT_EQ(outcome, reportnow::Outcome(reportnow::Sent{"4321"}));
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    const auto body = nlohmann::json::parse(got[0].body);
    EXPECT_EQ(body["problemDesc"], "no music after level 2");
    EXPECT_EQ(body["gamechar"], "Mira");
    EXPECT_EQ(body["problemName"], "Sound");
    EXPECT_EQ(body["deviceID"].get<std::string>().size(), 32u);
    EXPECT_FALSE(std::filesystem::exists(crashed));
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace pennon_gui::report_dialog_test
