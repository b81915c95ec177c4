/*
 * Pins the text of the notes and the rules for reading them: one "name=value" per line, parsed
 * strictly, so that a torn or odd note reads as no note instead of a wrong one. The tests go from
 * the shared field and number readers up to the three note types, each written, read back and fed
 * with tables of older or broken texts. The last ones cover the file layer, which replaces a note
 * whole, and the date format used in log lines.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "render/software/hybrid/notes/advanced_note.hpp"
#include "render/software/hybrid/notes/gpu_note.hpp"
#include "render/software/hybrid/notes/note_file.hpp"
#include "render/software/hybrid/notes/note_text.hpp"
#include "render/software/hybrid/notes/trial_note.hpp"
#include "render/software/hybrid/tests/notes/note_test_folder.hpp"

namespace note_formats_test {

namespace {

namespace hy = pennon_render_software::hybrid;
using hy::testing::NoteFolder;

TEST(NoteText, FirstLineOfANameAndNumbersThatAreBadWhenAnythingIsOff) {
    // Built so that each line tests one rule: "ab" must not answer for "a", the second "b=" line
    // must lose to the first, and the last line ends in "\r" with no "\n" after it.
    const std::string_view text = "a=1\r\nab=2\nb = 3\nb=4\nb=5\nc=\nd=x\r";
    EXPECT_EQ(hy::note_text::field(text, "a"), "1");
    EXPECT_EQ(hy::note_text::field(text, "ab"), "2");
    EXPECT_EQ(hy::note_text::field(text, "b"), "4");  // blanks around "=" don't supply it; later duplicates ignored
    EXPECT_EQ(hy::note_text::field(text, "c"), "");
    EXPECT_EQ(hy::note_text::field(text, "d"), "x\r");  // only a "\r" before "\n" goes
    EXPECT_FALSE(hy::note_text::field(text, "e"));

    EXPECT_EQ(hy::note_text::parse_u32("+12"), 12u);
    // 4294967295 is 2^32 - 1, the largest value that fits; the next one up heads the bad list and
    // has to be refused, not wrapped to 0.
    EXPECT_EQ(hy::note_text::parse_u32("4294967295"), 4294967295u);
    for (const auto* bad : {"4294967296", "-1", "", "+", "1 ", "0x1", "++1"}) {
        EXPECT_FALSE(hy::note_text::parse_u32(bad)) << bad;
    }
    EXPECT_EQ(hy::note_text::parse_f32("12.5"), 12.5f);
    // Infinity and NaN are accepted as numbers, so a caller that needs a finite value has to check
    // for itself.
    EXPECT_TRUE(std::isinf(*hy::note_text::parse_f32("inf")));
    EXPECT_TRUE(std::isnan(*hy::note_text::parse_f32("NaN")));
    EXPECT_FALSE(hy::note_text::parse_f32("1.5ms"));
    EXPECT_EQ(hy::note_text::shortest(0.0f), "0");
    EXPECT_EQ(hy::note_text::shortest(12.5), "12.5");
    // A float is written with the digits that a float needs. Widened to double first, 0.1f would
    // come out as 0.10000000149011612.
    EXPECT_EQ(hy::note_text::shortest(0.1f), "0.1");
}

TEST(GpuNoteFormat, WrittenAndReadBackWithHangsAndOlderNames) {
    NoteFolder folder;
    pennon_webgpu::AdapterInfo info;
    // A line break in a driver's text would split the note's line. Each of "\r" and "\n" becomes a
    // blank, which is why the key below has two blanks.
    info.name = "llvmpipe\r\n(LLVM)";
    info.driver = "llvmpipe";
    info.driver_info = "Mesa 24";
    info.backend = pennon_webgpu::Api::Vulkan;
    const std::uint64_t gib = std::uint64_t{1} << 30;
    // Memory is rounded to the nearest GiB with halves going up: 15.5 GiB gives 16, and one byte
    // less gives 15.
    EXPECT_EQ(hy::GpuNote::key(info, 15 * gib + gib / 2), "Vulkan | llvmpipe  (LLVM) | llvmpipe | Mesa 24 | 16 GB");
    EXPECT_EQ(hy::GpuNote::key(info, 15 * gib + gib / 2 - 1), "Vulkan | llvmpipe  (LLVM) | llvmpipe | Mesa 24 | 15 GB");

    hy::GpuNote note;
    note.gpu = hy::GpuNote::key(info, 8 * gib);
    note.gpu_fixed_ms = 2.5f;
    note.work = 1234.5;
    note.saved = 1700000000;
    note.gpu_ms = 3.25f;
    note.cpu_ms = 7.0f;
    note.sessions = 3;
    note.hang_count = 1;
    note.step = 2;
    const auto path = folder.note("gpu-hung");
    ASSERT_TRUE(note.write(path));
    const std::string text = NoteFolder::get(path);
    // With a hang in the note, the real count of 3 moves to hang_sessions and the sessions line
    // holds a fixed 1000. A reader therefore has to take hang_sessions whenever hang_count is
    // there.
    EXPECT_NE(text.find("\nsessions=1000\n"), std::string::npos);
    EXPECT_NE(text.find("\nhang_sessions=3\n"), std::string::npos);
    EXPECT_NE(text.find("\nstep=2\n"), std::string::npos);
    EXPECT_EQ(hy::GpuNote::read(path), note);
    EXPECT_EQ(folder.leftovers(), 0u);

    hy::GpuNote plain = note;
    plain.hang_count = 0;
    plain.step = 0;
    // Optional parts at their defaults are left out of the text, and parsing has to restore the
    // same defaults for the comparison to hold.
    plain.gpu_fixed_ms.reset();
    EXPECT_EQ(hy::GpuNote::parse(plain.text()), plain);
    EXPECT_EQ(plain.text().find("hang"), std::string::npos);

    // Holds the required lines except sessions, so each case adds its own; base by itself is
    // unreadable.
    const std::string base = "gpu=k\ngpu_ms=1\ncpu_ms=2\nwork=3\nsaved=4\n";
    struct Case {
        std::string text;
        std::optional<std::uint32_t> sessions;  // none: unreadable
        std::uint32_t hangs;
    } cases[] = {
        {base + "sessions=5\n", 5, 0},
        {base + "sessions=5\nhangs=2\n", 5, 2},  // the older name of the hang count
        {base + "sessions=1000\nhang_count=2\nhang_sessions=6\n", 6, 2},
        {base + "sessions=5\nhang_count=2\n", std::nullopt, 0},  // hang_count wants hang_sessions
        {base, std::nullopt, 0},
        {base + "sessions=-1\n", std::nullopt, 0},
        {"gpu=k\ngpu_ms=1\ncpu_ms=2\nsaved=4\nsessions=5\n", std::nullopt, 0},  // no work
        {"gpu=k\ngpu_ms=1\ncpu_ms=2\nwo", std::nullopt, 0},                     // torn
        {"", std::nullopt, 0},
    };
    // The case's optional sessions doubles as the expectation: none means that parse must return
    // nothing. An unreadable text must stop here, before the note is dereferenced.
    for (const auto& c : cases) {
        const auto parsed = hy::GpuNote::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.sessions.has_value()) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->sessions, *c.sessions) << c.text;
        EXPECT_EQ(parsed->hang_count, c.hangs) << c.text;
    }
    // Bad values in optional lines don't spoil the note: gpu_fixed_ms is dropped and step falls
    // back to 0, whereas a bad sessions line above made the whole note unreadable.
    const auto bad_fixed = hy::GpuNote::parse(base + "sessions=1\ngpu_fixed_ms=x\nstep=y\n");
    ASSERT_TRUE(bad_fixed);
    EXPECT_FALSE(bad_fixed->gpu_fixed_ms);
    EXPECT_EQ(bad_fixed->step, 0u);
}

TEST(TrialNoteFormat, WrittenAndReadBackAndOlderLinesGiveTheHeldRuns) {
    hy::gpu_trial::Note note{"app 1 | gpu x", 3, 2, std::make_pair(std::uint64_t{1700000000123}, 4242u)};
    EXPECT_EQ(note.text(), "key=app 1 | gpu x\nstrikes=3\nheld=2\nopen=1700000000123\npid=4242\n");
    EXPECT_EQ(hy::gpu_trial::Note::parse(note.text()), note);

    // Older notes hold no "held" line, so it is worked out from the strikes' cap: 3 strikes allow
    // 4 held runs, so runs=1 leaves 3, and runs=5 leaves 0 instead of wrapping below zero. A
    // written held is cut to the cap, even 99999999999, which doesn't fit 32 bits. The open and
    // pid lines are valid only as a pair.
    struct Case {
        std::string text;
        std::optional<std::uint32_t> held;  // none: unreadable
    } cases[] = {
        {"key=k\nstrikes=3\n", 4},          // neither held nor runs: all the runs of 3 strikes
        {"key=k\nstrikes=3\nruns=5\n", 0},  // more runs than held
        {"key=k\nstrikes=3\nruns=1\n", 3},
        {"key=k\nstrikes=3\nruns=x\n", std::nullopt},
        {"key=k\nstrikes=1\nwaited=1\n", 0},
        {"key=k\nstrikes=1\nwaited=0\n", 1},
        {"key=k\nstrikes=1\n", std::nullopt},  // one strike wants "waited"
        {"key=k\nstrikes=0\n", 0},
        {"key=k\nstrikes=2\nheld=99999999999\n", 2},  // limited to the strikes' runs
        {"key=k\nstrikes=40\nheld=100\n", 64},
        {"key=k\nstrikes=2\nheld=1\nopen=5\n", std::nullopt},  // open without pid
        {"key=k\nstrikes=2\nheld=1\npid=5\n", std::nullopt},
        {"key=k\nheld=1\n", std::nullopt},
        {"strikes=1\nheld=1\n", std::nullopt},
        {"key=k\nstri", std::nullopt},  // torn
    };
    for (const auto& c : cases) {
        const auto parsed = hy::gpu_trial::Note::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.held.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->held, *c.held) << c.text;
        }
    }
    // The cap doubles with each strike, 2^(strikes - 1), and stops at 64, which 7 strikes reach;
    // no strikes hold no runs.
    const std::uint32_t caps[] = {0, 1, 2, 4, 8, 16, 32, 64, 64};
    for (std::uint32_t s = 0; s < 9; ++s) EXPECT_EQ(hy::gpu_trial::cap(s), caps[s]) << s;
    // Computing the power first would shift far past the width of the type, so the limit has to
    // apply before the shift.
    EXPECT_EQ(hy::gpu_trial::cap(4000000000u), 64u);
}

TEST(AdvancedNoteFormat, WrittenAndReadBackAndItsSteps) {
    NoteFolder folder;
    // The line break in the key turns into a blank, as do both breaks in the reason on the next
    // line; otherwise either text could add lines of its own to the note.
    hy::advanced_note::Note note("dev\n| app 1 | os x");
    note = hy::advanced_note::failed(note, "why\r\nnot");
    const auto path = folder.note("gpu-advanced-blends");
    ASSERT_TRUE(note.write(path));
    EXPECT_EQ(NoteFolder::get(path), "key=dev | app 1 | os x\nstep=failed\ntimeouts=0\nwhy=why  not\n");
    const auto back = hy::advanced_note::Note::read(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->step, hy::advanced_note::Step::Failed);
    EXPECT_EQ(back->why, "why  not");

    EXPECT_TRUE(hy::advanced_note::Note::parse("key=k\nstep=passed\ntimeouts=0\n"));  // why defaults to empty
    // Step names are matched with their case, and an unknown one makes the note unreadable.
    EXPECT_FALSE(hy::advanced_note::Note::parse("key=k\nstep=Passed\ntimeouts=0\n"));
    EXPECT_FALSE(hy::advanced_note::Note::parse("key=k\nstep=passed\n"));
    EXPECT_FALSE(hy::advanced_note::Note::parse("key=k\nstep=pas"));

    using hy::advanced_note::Answer;
    using hy::advanced_note::Step;
    hy::advanced_note::Note fresh("k");
    // A default Answer means that the GPU gave no answer. The first one is forgiven: the step goes
    // back to Unchecked with timeouts at 1, so a later run can check again. The second in a row
    // fails for good.
    const auto first = hy::advanced_note::checked(fresh, Answer{}, false);
    EXPECT_EQ(first.step, Step::Unchecked);
    EXPECT_EQ(first.timeouts, 1u);
    const auto second = hy::advanced_note::checked(first, Answer{}, false);
    EXPECT_EQ(second.step, Step::Failed);
    EXPECT_EQ(second.why, "its self-check got no answer from the GPU 2 times");
    // The last argument says whether a pass has to be watched first: true leads to Trying, false
    // straight to Passed.
    EXPECT_EQ(hy::advanced_note::checked(fresh, {Answer::Kind::Pass, ""}, true).step, Step::Trying);
    EXPECT_EQ(hy::advanced_note::checked(fresh, {Answer::Kind::Pass, ""}, false).step, Step::Passed);
    EXPECT_EQ(hy::advanced_note::checked(fresh, {Answer::Kind::Failure, "x drew y"}, false).why,
              "its self-check failed: x drew y");
    EXPECT_EQ(hy::advanced_note::advanced_key("dev", "1.2", std::nullopt), "dev | app 1.2 | os -");
}

TEST(NoteFiles, TwoWritersAtOnceNeverLeaveATornNote) {
    // Writers of one note used to share one temporary name: one's rename
    // could take the other's half-written text.
    NoteFolder folder;
    const auto path = folder.note("gpu-trial");
    // The two texts differ in letter and length, so a cut or mixed file equals neither, and they
    // are long enough to make a partial write likely to be seen.
    const std::string a = "key=" + std::string(20000, 'a') + "\nstrikes=1\nheld=1\n";
    const std::string b = "key=" + std::string(30000, 'b') + "\nstrikes=2\nheld=2\n";
    // Puts a whole note in place before the threads start, so a read that finds none is a real
    // failure and not just an early reader.
    ASSERT_TRUE(hy::write_note_file(path, a));
    std::atomic<bool> torn{false};
    // Each thread reads back after its own write and accepts either text, since the other thread
    // may have replaced the note in between. Failures are gathered in the atomic flag and tested
    // after both joins.
    auto writer = [&](const std::string& text) {
        for (int i = 0; i < 200; ++i) {
            if (!hy::write_note_file(path, text)) torn = true;
            const auto read = hy::read_note_file(path);
            if (!read || (*read != a && *read != b)) torn = true;
        }
    };
    std::thread first(writer, a), second(writer, b);
    first.join();
    second.join();
    EXPECT_FALSE(torn.load());
    EXPECT_EQ(folder.leftovers(), 0u);
}

TEST(NoteFiles, AFailedWriteLeavesNoTemporaryFileAndTheOldNote) {
    NoteFolder folder;
    const auto path = folder.note("gpu-advanced-blends");
    // Makes the note's own path a folder with something in it. The temporary file can still be
    // written beside it, but the final rename fails, which is the step whose cleanup is tested.
    std::filesystem::create_directories(path / "in-the-way");  // a folder can't be renamed over
    const auto written = hy::write_note_file(path, "key=k\n");
    EXPECT_FALSE(written);
    EXPECT_EQ(folder.leftovers(), 0u);
    EXPECT_EQ(hy::read_note_file(folder.note("missing")).error(), std::errc::no_such_file_or_directory);
    // Deleting a note that isn't there counts as success, while reading one reports an error, so
    // callers needn't check before deleting.
    EXPECT_TRUE(hy::delete_note_file(folder.note("missing")));
}

TEST(NoteDates, UnixSecondsAsYearMonthDay) {
    EXPECT_EQ(hy::date(0), "1970-01-01");
    // 2000 is divisible by 400 and so is a leap year, which a plain "no leap day in century years"
    // rule would miss.
    EXPECT_EQ(hy::date(951782400), "2000-02-29");
    EXPECT_EQ(hy::date(1798675200), "2026-12-31");
    // The last second of the year 9999, and well past the range of 32-bit seconds.
    EXPECT_EQ(hy::date(253402300799), "9999-12-31");
}

}  // namespace

}  // namespace note_formats_test
