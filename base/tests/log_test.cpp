/*
 * Exercises the log as a whole: filter decisions, the environment variable, delivery to writers
 * and the printed layout. The macros check the filter before they evaluate their arguments.
 * Records reach the writers on another thread, so a test flushes, or reads through a capture that
 * does, before it checks what was written. The filter and the set of writers are shared by the
 * process, so tests that change them put them back at their end.
 */
#include "base/log.hpp"
#include "base/log_filter.hpp"
#include "base/log_writer.hpp"
#include "base/tests/capture.hpp"

#include "base/log_spdlog.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace pennon::log::log_test {
namespace {

using pennon::testing::ScopedCapture;

TEST(Log, MacrosFormatOnlyWhatPasses) {
    ScopedCapture capture;
    set_filter(parse_filter("warn,pennon_core=debug").filter);
    int formatted = 0;
    auto counted = [&] { return ++formatted; };
    // Two of these four lines pass: the first meets pennon_core=debug, and the error clears the
    // global warn. Debug from pennon_render and trace from pennon_core fall short.
    PENNON_DEBUG("pennon_core::player", "shown {}", counted());
    PENNON_DEBUG("pennon_render", "hidden {}", counted());
    PENNON_TRACE("pennon_core", "hidden {}", counted());
    PENNON_ERROR("elsewhere", "error {}", counted());
    EXPECT_EQ(formatted, 2) << "arguments of a line that doesn't pass must not be evaluated";
    auto lines = capture->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].target, "pennon_core::player");
    EXPECT_EQ(lines[0].level, Level::Debug);
    EXPECT_EQ(lines[0].message, "shown 1");
    EXPECT_EQ(lines[1].message, "error 2");
    set_filter(Filter::default_filter());
}

TEST(Log, NewFilterReplacesCachedDecisions) {
    // The same target and level are asked about under three filters in turn, so a decision kept
    // from an earlier filter would break the sequence true, false, true.
    set_filter(parse_filter("warn,pennon_core=trace").filter);
    EXPECT_TRUE(enabled("pennon_core::player", Level::Debug));
    set_filter(parse_filter("warn").filter);
    EXPECT_FALSE(enabled("pennon_core::player", Level::Debug));
    set_filter(parse_filter("warn,pennon_core::player=debug").filter);
    EXPECT_TRUE(enabled("pennon_core::player", Level::Debug));
    EXPECT_FALSE(enabled("pennon_core::loader", Level::Debug));
    // Decisions for targets held in short-lived strings (same address, other text).
    for (int i = 0; i < 3; ++i) {
        // The rounds ask for loader, player and loader again. A cache that compared addresses
        // alone could answer for player with loader's decision.
        std::string t = i % 2 ? "pennon_core::player" : "pennon_core::loader";
        EXPECT_EQ(enabled(t, Level::Debug), i % 2 == 1) << t;
    }
    set_filter(Filter::default_filter());
}

TEST(Log, DecisionsAgreeAcrossThreads) {
    set_filter(parse_filter("info,pennon_core=trace,pennon_core::avm2=error").filter);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // One line for each rule: avm1 falls under pennon_core=trace, avm2::verify under
                // the longer error directive, and other under the global info, once below it and
                // once at it.
                if (!enabled("pennon_core::avm1", Level::Trace)) ++wrong;
                if (enabled("pennon_core::avm2::verify", Level::Warn)) ++wrong;
                if (enabled("other", Level::Debug)) ++wrong;
                if (!enabled("other", Level::Info)) ++wrong;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    set_filter(Filter::default_filter());
}

// Decides two lines as it is destroyed: a thread's objects and the exit
// handlers may log after the thread's cache of decisions is gone.
struct DecidesAtTheEnd {
    std::atomic<int>* wrong;
    ~DecidesAtTheEnd() {
        if (!enabled("pennon_core::avm1", Level::Trace)) ++*wrong;
        if (enabled("other", Level::Debug)) ++*wrong;
    }
};

TEST(Log, DecisionsHoldAfterTheThreadsCacheIsGone) {
    set_filter(parse_filter("info,pennon_core=trace").filter);
    std::atomic<int> wrong{0};
    // The thread's thread_local objects are destroyed before join returns, so wrong is complete
    // when it is read.
    std::thread([&wrong] {
        // Made before the cache, so destroyed after it.
        thread_local DecidesAtTheEnd last{&wrong};
        if (!enabled("pennon_core::avm1", Level::Trace)) ++wrong;
    }).join();
    EXPECT_EQ(wrong.load(), 0);
    set_filter(Filter::default_filter());
}

TEST(Log, BadEnvironmentIsReportedOnceAndIgnored) {
    ScopedCapture capture;
    ASSERT_EQ(setenv(filter_variable, "info,pennon_core=loud,bad target=debug,avm_trace=off", 1), 0);
    reload_from_environment();
    // The good directives apply.
    EXPECT_TRUE(enabled("anything", Level::Info));
    EXPECT_FALSE(enabled("avm_trace", Level::Error));
    // Two of the four directives are bad: loud is no level, and "bad target" has a space in it.
    // Each gives one warning.
    EXPECT_EQ(capture->count_containing("log directive"), 2u);
    // Later decisions use the parsed filter and must not repeat the report.
    for (int i = 0; i < 10; ++i) (void)enabled("pennon_core", Level::Info);
    EXPECT_EQ(capture->count_containing("log directive"), 2u);
    for (const auto& l : capture->lines()) {
        EXPECT_EQ(l.level, Level::Warn);
        EXPECT_EQ(l.target, "pennon::log");
    }

    // Nothing usable: the default filter, and the reason.
    ASSERT_EQ(setenv(filter_variable, "garbage!!", 1), 0);
    reload_from_environment();
    EXPECT_TRUE(enabled("pennon_core", Level::Info));
    EXPECT_FALSE(enabled("other", Level::Info));
    EXPECT_EQ(capture->count_containing("no usable directive"), 1u);
    // The variable has to go before the reload, or its filter would stay in force for the tests
    // that follow.
    unsetenv(filter_variable);
    reload_from_environment();
}

// A writer stuck on a terminal that doesn't read.
class StuckWriter : public Writer {
public:
    void write(const Record& r) override {
        std::unique_lock lock(mutex_);
        // Announced before the wait, so the test can tell that the writer thread is held here. The
        // wait gives up the mutex, which lets the test lock it meanwhile.
        entered_ = true;
        released_.notify_all();
        released_.wait(lock, [&] { return open_; });
        last_ = std::string(r.message);
        // The log's note about lost lines arrives as a record like the others. The test's own
        // lines read "line N", so the word can't come from them.
        if (last_.find("dropped") != std::string::npos) drop_notes_++;
        ++written_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex, so the waiting thread can't miss the change between testing
            // open_ and going to sleep.
            open_ = true;
        }
        released_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable released_;
    bool entered_ = false;
    bool open_ = false;
    std::string last_;
    int drop_notes_ = 0;
    int written_ = 0;
};

TEST(Log, WritingNeverWaitsForTheWriters) {
    // Taken out so that the flood isn't printed as well.
    remove_writer(standard_output_writer());
    auto stuck = std::make_shared<StuckWriter>();
    add_writer(stuck);
    constexpr int lines = 60000;
    // Hold the writer thread in its first line before the flood: every drop then
    // falls within one stall and is reported once, however the threads are scheduled.
    write("pennon::test", Level::Info, "line 0");
    {
        std::unique_lock lock(stuck->mutex_);
        ASSERT_TRUE(stuck->released_.wait_for(lock, std::chrono::seconds(30), [&] { return stuck->entered_; }));
    }
    auto start = std::chrono::steady_clock::now();
    for (int i = 1; i < lines; ++i) write("pennon::test", Level::Info, "line " + std::to_string(i));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(10)) << std::chrono::duration<double>(took).count() << " s";
    stuck->release();
    // Flushing has to follow the release; before it, the held writer could not finish its lines.
    flush();
    {
        std::lock_guard lock(stuck->mutex_);
        // The newest lines survive; the overrun is reported, not silent.
        EXPECT_EQ(stuck->last_, "line " + std::to_string(lines - 1));
        EXPECT_EQ(stuck->drop_notes_, 1);
        // Even with the drop note counted in, fewer records than lines came through, so lines
        // really were dropped.
        EXPECT_LT(stuck->written_, lines);
    }
    remove_writer(stuck);
    add_writer(standard_output_writer());
}

// "2026-12-16T19:52:22.123456Z " followed by `rest`.
bool has_layout(std::string_view line, std::string_view rest) {
    constexpr std::string_view stamp = "dddd-dd-ddTdd:dd:dd.ddddddZ ";
    // The length is compared first, which keeps substr from throwing on a line shorter than the
    // stamp and the loop below within the line.
    if (line.size() != stamp.size() + rest.size() || line.substr(stamp.size()) != rest) return false;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        bool digit = line[i] >= '0' && line[i] <= '9';
        // A d in the pattern accepts any digit; the other characters have to match exactly.
        if (stamp[i] == 'd' ? !digit : line[i] != stamp[i]) return false;
    }
    return true;
}

TEST(Log, StandardLineLayout) {
    std::ostringstream out;
    // The sink keeps a reference to out, so the writer is flushed and removed before the text is
    // read and out goes away.
    auto writer = make_sink_writer(std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
    add_writer(writer);
    write("pennon_core::player", Level::Warn, "The movie could not be loaded, so the player shows nothing.");
    write("avm_trace", Level::Info, "hello");
    flush();
    remove_writer(writer);
    std::string text = out.str();
    std::string first = "The movie could not be loaded, so the player shows nothing.";
    std::size_t cut = text.find('\n');
    ASSERT_NE(cut, std::string::npos) << text;
    EXPECT_TRUE(has_layout(text.substr(0, cut), "warning pennon_core::player: " + first)) << text;
    // has_layout compares the whole length, so the newline at the end also shows that nothing
    // follows the second line.
    EXPECT_TRUE(has_layout(text.substr(cut + 1), "info avm_trace: hello\n")) << text;
}

class ThrowingWriter : public Writer {
public:
    void write(const Record&) override { throw std::runtime_error("disk full"); }
};

TEST(Log, AFailingWriterDoesNotStopTheOthers) {
    ScopedCapture capture;
    auto bad = std::make_shared<ThrowingWriter>();
    add_writer(bad);
    write("pennon::test", Level::Warn, "first");
    // The second line shows that delivery goes on after the first throw; each line must reach the
    // capture once, 1 + 1 = 2.
    write("pennon::test", Level::Warn, "second");
    EXPECT_EQ(capture->count_containing("first") + capture->count_containing("second"), 2u);
    remove_writer(bad);
}

}  // namespace
}  // namespace pennon::log::log_test
