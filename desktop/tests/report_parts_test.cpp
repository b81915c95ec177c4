#include "desktop/report_parts.hpp"

#include "desktop/build_info.hpp"
#include "desktop/reports/diag.hpp"
#include "desktop/reports/send.hpp"
#include "desktop/reports/session.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace pennon_desktop::reports::report_parts_test {
namespace {

namespace fs = std::filesystem;
namespace session = pennon_reports::session;
using Clock = std::chrono::system_clock;

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/pennon_report_parts_XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

const Clock::time_point NOW = Clock::time_point(std::chrono::seconds(1'800'000'000));

void keep_crash(const fs::path& reports, std::string_view game, std::uint64_t kept, std::optional<std::string> text) {
    session::Crashed c{pennon_reports::Crash{"0x1", {}, "boom"}, std::move(text), kept};
    fs::path p = session::crashed_path(reports, game);
    fs::create_directories(p.parent_path());
    std::ofstream(p) << session::to_json(c);
}

TEST(ReportParts, WithoutACurrentRun) {
    ::unsetenv("PENNON_LAUNCHER_GAME");
    auto [report, parts] = manual_parts("slow", "desc", "hero", std::nullopt, NOW);
    EXPECT_EQ(report.game, "unknown");
    EXPECT_EQ(report.kind, "manual");
    EXPECT_EQ(report.reason, "slow");
    EXPECT_EQ(report.app.version, build_info::engine_version);
    EXPECT_EQ(report.app.commit, build_info::short_commit);
    EXPECT_FALSE(parts.log_digest);
    EXPECT_FALSE(parts.crash_text);
    EXPECT_FALSE(parts.alt_engine_numbers);
    EXPECT_EQ(parts.description, "desc");
    EXPECT_EQ(parts.character, "hero");
}

TEST(ReportParts, RecentCrashOfTheRunBefore) {
    ::unsetenv("PENNON_LAUNCHER_GAME");
    TempDir d;
    const std::uint64_t now = 1'800'000'000;
    struct Case {
        std::uint64_t kept;
        std::optional<std::string> text;
        bool used;
    };
    const Case cases[] = {
        {now - 86400, "it broke", true},
        {now, std::nullopt, true},
        {now - 86401, "old", false},
        {now + 1, "future", false},
    };
    for (const Case& c : cases) {
        keep_crash(d.path, "unknown", c.kept, c.text);
        auto [report, parts] = manual_parts("crashed", "", "", d.path, NOW);
        fs::path p = session::crashed_path(d.path, "unknown");
        EXPECT_EQ(fs::exists(p), c.used) << c.kept;  // a stale one is removed, a used one stays
        if (c.used) {
            ASSERT_TRUE(report.crash);
            EXPECT_EQ(report.crash->message, "boom");
            EXPECT_EQ(parts.crash_text, "The run before this one ended in a crash.\n" + c.text.value_or(""));
        } else {
            EXPECT_FALSE(report.crash);
            EXPECT_FALSE(parts.crash_text);
        }
    }
}

TEST(ReportParts, CurrentRunGivesItsReportAndLog) {
    ::unsetenv("PENNON_LAUNCHER_GAME");
    TempDir d;
    fs::path log = d.path / "pennon.log";
    std::ofstream(log) << "2024-05-01T10:00:00Z INFO t: hello from the run\n";
    pennon_reports::Report r;
    r.game = "gearsong";
    r.crash = pennon_reports::Crash{{}, {}, "from notes"};
    session::begin_run(d.path, r, log.string());
    keep_crash(d.path, "gearsong", 1'800'000'000, "not looked at");
    auto [report, parts] = manual_parts("other", "d", "c", d.path, NOW);
    session::end_run(d.path);
    EXPECT_EQ(report.game, "gearsong");
    EXPECT_EQ(report.time, pennon_reports::iso_time(NOW));
    ASSERT_TRUE(report.crash);
    EXPECT_EQ(report.crash->message, "from notes");
    EXPECT_FALSE(parts.crash_text);
    ASSERT_TRUE(parts.log_digest);
    auto scan = pennon_reports::diag::scan_from_json(pennon_reports::send::gunzip_prefix(*parts.log_digest, 1 << 20));
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->engine, std::vector<std::string>{"10:00:00 INFO hello from the run"});
}

}  // namespace
}  // namespace pennon_desktop::reports::report_parts_test
