#include "desktop/launcher/reports/answers.hpp"
#include "desktop/launcher/reports/form_request.hpp"
#include "desktop/launcher/reports/manual.hpp"
#include "desktop/launcher/reports/manual_parts.hpp"
#include "desktop/launcher/reports/report_jobs.hpp"
#include "desktop/launcher/tests/scoped_env.hpp"
#include "desktop/reports/chars.hpp"
#include "desktop/reports/session.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace pennon_launcher::reports {
namespace {

namespace rn = pennon_reports::reportnow;
using namespace std::chrono_literals;

TEST(ReportForm, ParseTakesTheEightKeysAndCutsTexts) {
    std::string long_text;
    for (int i = 0; i < 1500; ++i) long_text += "\xc3\xa9";
    nlohmann::json j{{"game", "g"}, {"reason", "graphics"}, {"description", long_text}, {"gamechar", long_text}};
    auto form = Manual::parse(j.dump());
    ASSERT_TRUE(form);
    EXPECT_EQ(pennon_reports::chars::count(form->description), 1000u);
    EXPECT_EQ(form->description.size(), 2000u);
    EXPECT_EQ(pennon_reports::chars::count(form->gamechar), 100u);
    auto minimal = Manual::parse(R"({"game":"","reason":"other","description":7})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(*minimal, (Manual{"", "other", "", ""}));
    for (std::string bad : {R"({"game":"g","reason":"Other"})", R"({"game":"g"})", R"({"reason":"slow"})",
                            R"({"game":1,"reason":"slow"})", R"(["g","slow"])", "not json"})
        EXPECT_FALSE(Manual::parse(bad)) << bad;
}

TEST(ReportForm, Answers) {
    EXPECT_EQ(outcome_answer(rn::Sent{"1234"}), R"({"status":"sent","id":"1234"})");
    EXPECT_EQ(outcome_answer(rn::Sent{std::nullopt}), R"({"status":"sent","id":null})");
    EXPECT_EQ(outcome_answer(rn::TooSoon{}), R"({"status":"wait"})");
    EXPECT_EQ(outcome_answer(rn::Busy{}), R"({"status":"busy"})");
    EXPECT_EQ(outcome_answer(rn::Rejected{"no \"way\""}), R"({"status":"failed","message":"no \"way\""})");
    EXPECT_EQ(outcome_answer(rn::Failed{"timed out"}), R"({"status":"failed","message":"timed out"})");
    EXPECT_EQ(failed_answer(NOWHERE_TO_KEEP), R"({"status":"failed","message":"There's nowhere to keep the report."})");
    EXPECT_EQ(preview_answer("g", "slow", {{"appID", "6"}, {"gamechar", ""}}),
              R"({"game":"g","reason":"slow","fields":[["appID","6"],["gamechar",""]]})");
}

TEST(ReportForm, GameIdOfKey) {
    EXPECT_EQ(game_id_of_key("Game Name!"), "gamename");
    EXPECT_EQ(game_id_of_key("!!! ..."), "unknown");
    EXPECT_EQ(game_id_of_key("A_b-C"), "a_b-c");
    EXPECT_EQ(game_id_of_key(std::string(40, 'x')), std::string(32, 'x'));
}

void write_text(const std::filesystem::path& p, std::string_view text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

TEST(ReportForm, RequestFileAgeAndGame) {
    testlib::TempFolder dir("lnchweb-request");
    auto file = dir.path / "open-form.json";
    auto now = std::chrono::system_clock::now();
    auto set_age = [&](std::chrono::seconds age) {
        auto t = std::chrono::file_clock::from_sys(now - age);
        std::filesystem::last_write_time(file, t);
    };
    write_text(file, R"({"game":"fray-01"})");
    set_age(1s);
    EXPECT_EQ(take_form_request(dir.path, now), "fray-01");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(take_form_request(dir.path, now), std::nullopt);

    write_text(file, R"({"game":"fray"})");
    set_age(61s);
    EXPECT_EQ(take_form_request(dir.path, now), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file));

    write_text(file, R"({"game":"future"})");
    set_age(-30s);
    EXPECT_EQ(take_form_request(dir.path, now), "future");

    for (std::string bad : {R"({"game":""})", R"({"game":"a.b"})", R"({"game":7})", "[", R"({"other":"x"})"}) {
        write_text(file, bad);
        set_age(0s);
        EXPECT_EQ(take_form_request(dir.path, now), std::nullopt) << bad;
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_EQ(form_request_game(nlohmann::json{{"game", std::string(32, 'a')}}.dump()), std::string(32, 'a'));
    EXPECT_EQ(form_request_game(nlohmann::json{{"game", std::string(33, 'a')}}.dump()), std::nullopt);
}

pennon_reports::session::Record record_for(std::string game, std::uint64_t started, std::optional<std::string> log) {
    pennon_reports::session::Record r;
    r.report.game = std::move(game);
    r.report.kind = "session";
    r.report.time = "2026-01-01T00:00:00Z";
    r.started = started;
    r.log = std::move(log);
    return r;
}

TEST(ReportForm, PartsWithoutRunsUseTheLauncherLog) {
    testlib::TempFolder dir("lnchweb-parts");
    auto reports = dir.path / "reports";
    auto logs = dir.path / "log";
    write_text(logs / "launcher.log", "2026-01-01 00:00:00Z [1] Running\n");
    auto [report, parts] =
        manual_parts("Game Name!", "slow", "words", "Hero", reports, logs, std::chrono::system_clock::now());
    EXPECT_EQ(report.game, "gamename");
    EXPECT_EQ(report.kind, "manual");
    EXPECT_EQ(report.reason, "slow");
    EXPECT_FALSE(report.game_url);
    EXPECT_FALSE(report.session_seconds);
    EXPECT_EQ(parts.description, "words");
    EXPECT_EQ(parts.character, "Hero");
    EXPECT_FALSE(parts.crash_text);
    EXPECT_TRUE(parts.log_digest);
}

TEST(ReportForm, CrashedRunWithoutLogTakesTheRunBefore) {
    testlib::TempFolder dir("lnchweb-crashed");
    auto reports = dir.path / "reports";
    auto logs = dir.path / "log";
    write_text(logs / "older.log", "2026-01-01 00:00:00Z older run\n");
    // A dead run (no one holds its lock) and an ended run before it.
    pennon_reports::create_private_folders(reports / "sessions");
    pennon_reports::session::write(reports / "sessions", 999999,
                                   record_for("fray", 2000, (logs / "gone.log").string()));
    write_text(reports / "last" / "fray.json",
               pennon_reports::session::to_json(record_for("fray", 1000, (logs / "older.log").string())));
    write_text(logs / "crash.txt", "boom");
    auto [report, parts] = manual_parts("fray", "crashed", "", "", reports, logs, std::chrono::system_clock::now());
    ASSERT_TRUE(parts.crash_text);
    EXPECT_TRUE(parts.crash_text->starts_with("boom\n")) << *parts.crash_text;
    EXPECT_TRUE(parts.crash_text->ends_with(
        "The crashed run's log was not found; the lines below are from the run before it."));
    EXPECT_TRUE(parts.log_digest);
    EXPECT_EQ(report.kind, "manual");
    EXPECT_FALSE(report.session_seconds);
}

TEST(ReportForm, PreviewHasTheRequestFieldsInWireOrder) {
    testlib::TempFolder dir("lnchweb-preview");
    launcher_tests::ScopedEnv env;
    env.set("HOME", dir.path.string())
        .set("XDG_DATA_HOME", (dir.path / "data").string())
        .set("XDG_CACHE_HOME", (dir.path / "cache").string())
        .set("XDG_CONFIG_HOME", (dir.path / "config").string());
    auto j = nlohmann::json::parse(preview_job("Fray Mark!", "slow"));
    EXPECT_EQ(j["game"], "Fray Mark!");
    EXPECT_EQ(j["reason"], "slow");
    std::vector<std::string> names;
    for (const auto& f : j["fields"]) names.push_back(f[0].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"appID", "categoryID", "engineType", "engineVersion", "serverDesc",
                                               "gamechar", "emailAddress", "resolution", "shortDesc", "longDesc",
                                               "crashDesc", "problemName", "problemDesc", "deviceID"}));
    EXPECT_EQ(j["fields"][11][1], "Slow or laggy");
    EXPECT_EQ(j["fields"][5][1], "");
}

}  // namespace
}  // namespace pennon_launcher::reports
