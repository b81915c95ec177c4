// Shared objects on disk: the key-to-path table, reads served from the
// writer's memory, flushes collapsing while the writer is held, the refusals
// and failures with their lines, the bounded waits on the manual clock, and
// files left whole by a killed process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <thread>

#include "core/shared_object/key.hpp"
#include "frontend-utils/storage/disk_backend.hpp"
#include "platform/clock.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_frontend::storage {
namespace {

using pennon::testing::LogLines;
namespace fs = std::filesystem;
// Has to equal the target disk_backend.cpp logs under, or the captures below miss its lines.
constexpr const char* kDiskStorageTestTarget = "pennon_frontend::backends::storage";

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// None when the file can't be opened, so that a missing file and an empty one stay apart.
std::optional<Bytes> file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary files left in a folder and those below it.
std::vector<std::string> temp_files(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().extension() == ".tmp") out.push_back(e.path().filename().string());
    return out;
}

// File work that waits while held and counts what it wrote.
struct HeldWork {
    std::mutex mutex;
    std::condition_variable cv;
    // held is the test's gate and busy the worker's answer. Both change under the mutex, and cv is
    // notified when the gate opens and whenever busy changes.
    bool held = false;
    bool busy = false;
    std::vector<std::pair<fs::path, Data>> done;

    // The returned function keeps a pointer to this object, so it must outlive the Writer. The
    // tests declare it before the Writer, which makes it the last of the two to be destroyed.
    Writer::FileWork work() {
        return [this](const fs::path& p, const Data& d) {
            {
                std::unique_lock lock(mutex);
                busy = true;
                cv.notify_all();
                // busy is already set here and is cleared only after the write. So when
                // wait_busy() returns with the gate closed, the item has been taken from the queue
                // and its file is still untouched.
                cv.wait(lock, [&] { return !held; });
            }
            // Done without the lock, so that hold() and writes() needn't wait for the disk.
            const bool ok = write_file(p, d);
            std::lock_guard lock(mutex);
            busy = false;
            // Recorded whether or not the write succeeded: writes() counts attempts, deletions
            // included.
            done.emplace_back(p, d);
            cv.notify_all();
            return ok;
        };
    }
    void hold() {
        std::lock_guard lock(mutex);
        held = true;
    }
    void release() {
        std::lock_guard lock(mutex);
        held = false;
        cv.notify_all();
    }
    // Meant for a closed gate. With it open, busy could turn true and false again without the
    // waiter seeing it.
    void wait_busy() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return busy; });
    }
    std::size_t writes() {
        std::lock_guard lock(mutex);
        return done.size();
    }
};

TEST(DiskStorage, KeysMapToFilesBelowTheSaveFolder) {
    testlib::TempFolder dir("storage");
    Writer w;
    DiskStorageBackend b(dir.path, &w);
    // No value on the right means that the key is refused. The key with the NUL is given its
    // length, as the literal alone would end at "a".
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"host/movie.swf/save", "host/movie.swf/save.sol"},
        {"", ".sol"},
        {"a//b", "a//b.sol"},
        {"a/./b", "a/./b.sol"},
        {"/etc/passwd", std::nullopt},
        {"./a", std::nullopt},
        {"../a", std::nullopt},
        {"a/../../b", std::nullopt},
        {"a/../b", std::nullopt},
        // ".sol" joins the last part, which so is never "..".
        {"..", "...sol"},
        {"a/..", "a/...sol"},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& [key, want] : cases) {
        SCOPED_TRACE(key);
        LogLines logs(kDiskStorageTestTarget);
        auto got = b.get_shared_object_path(key);
        if (!want) {
            EXPECT_FALSE(got);
            // Compared before the put and the get below, since each of those checks the name again
            // and logs the same line.
            EXPECT_EQ(logs.lines(), std::vector<std::string>{"Invalid shared object name \"" + key + "\""});
            EXPECT_FALSE(b.put(key, bytes_of("x")));
            EXPECT_FALSE(b.get(key));
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, dir.path / *want);
    }
    // Doubled "/" and "." parts name the tidy key's file.
    ASSERT_TRUE(b.put("a//./b", bytes_of("tidy")));
    EXPECT_EQ(file_bytes(dir.path / "a/b.sol"), bytes_of("tidy"));
}

// The movie's address loses its scheme and turns into folders: the host, then the path, with
// "run.swf" itself a folder. The object's name becomes the file in it.
TEST(DiskStorage, APartTwoKeyLandsWhereItsPartsSay) {
    testlib::TempFolder dir("storage");
    Writer w;
    DiskStorageBackend b(dir.path, &w);
    auto key = pennon_core::shared_object::local_shared_object_key("http://games.example.com/play/run.swf", "best",
                                                                   std::nullopt, false);
    ASSERT_TRUE(key);
    ASSERT_TRUE(b.put(*key, bytes_of("scores")));
    EXPECT_EQ(file_bytes(dir.path / "games.example.com/play/run.swf/best.sol"), bytes_of("scores"));
    EXPECT_EQ(b.get_shared_object_path(*key), dir.path / "games.example.com/play/run.swf/best.sol");
}

// Two Writers play two processes. The second starts with an empty memory, so its first read of a
// key has to come from the disk.
TEST(DiskStorage, ASecondPlayerReadsWhatTheFirstFlushed) {
    testlib::TempFolder dir("storage");
    {
        Writer first_process;
        DiskStorageBackend b(dir.path / "saves", &first_process);
        EXPECT_TRUE(b.put("site/game/slot1", bytes_of("level 3")));
        EXPECT_TRUE(b.put("site/game/slot2", bytes_of("level 9")));
        // This only queues the deletion. The backend goes at the end of the block, before its
        // writer, and its destructor waits, so the file is gone when the second backend looks for
        // it.
        b.remove_key("site/game/slot2");
    }
    Writer second_process;
    DiskStorageBackend b(dir.path / "saves", &second_process);
    EXPECT_EQ(b.get("site/game/slot1"), bytes_of("level 3"));
    EXPECT_EQ(b.get_size("site/game/slot1"), 7u);
    LogLines logs(kDiskStorageTestTarget);
    EXPECT_FALSE(b.get("site/game/slot2"));
    ASSERT_EQ(logs.lines().size(), 1u);
    // Code 2 is ENOENT. The message after it is the C library's wording and isn't compared.
    EXPECT_TRUE(logs.lines()[0].starts_with("Unable to read file \"site/game/slot2\": Os { code: 2"));
    // Once read, a key is served from memory: the file going away is not seen.
    fs::remove(dir.path / "saves/site/game/slot1.sol");
    EXPECT_EQ(b.get("site/game/slot1"), bytes_of("level 3"));
}

// Whatever fails the read of a file (a folder in its place, an I/O error, a
// pipe that would block) reads as no data with one line giving the error, and
// the player goes on; a flush onto the folder reports its failure, one onto
// the others replaces them.
TEST(DiskStorage, AFileThatCannotBeReadIsNoDataAndALine) {
    struct Case {
        const char* name;
        int code;
        bool flush_fails;
    };
    const Case cases[] = {{"folder", EISDIR, true}, {"io_error", EIO, false}, {"pipe", EINVAL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testlib::TempFolder dir("storage");
        const fs::path saves = dir.path / "saves";
        const fs::path file = saves / (std::string(c.name) + ".sol");
        fs::create_directories(saves);
        if (c.code == EISDIR) fs::create_directories(file / "inside");
        // Reading the process's memory at address 0 fails with EIO.
        if (c.code == EIO) fs::create_symlink("/proc/self/mem", file);
        // Nobody opens the pipe's other end, so a blocking open for reading would hang here. The
        // backend's non-blocking open succeeds, and the file type check then gives EINVAL.
        if (c.code == EINVAL) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        }
        Writer w;
        DiskStorageBackend b(saves, &w);
        {
            LogLines logs(kDiskStorageTestTarget);
            EXPECT_FALSE(b.get(c.name));
            EXPECT_FALSE(b.get_size(c.name));
            // get_size() reads through get(), and a failed read isn't remembered: two calls are
            // two attempts and two lines.
            ASSERT_EQ(logs.lines().size(), 2u);
            const std::string want =
                "Unable to read file \"" + std::string(c.name) + "\": Os { code: " + std::to_string(c.code) + ",";
            EXPECT_TRUE(logs.lines()[0].starts_with(want)) << logs.lines()[0];
        }
        LogLines logs(kDiskStorageTestTarget);
        EXPECT_EQ(b.put(c.name, bytes_of("level 2")), !c.flush_fails);
        EXPECT_EQ(logs.starting("Unable to save the shared object").size(), c.flush_fails ? 1u : 0u);
        if (!c.flush_fails) {
            EXPECT_EQ(file_bytes(file), bytes_of("level 2"));
        }
    }
}

// Names with control characters (the key allows all but NUL) are files of
// their own that a second player reads back.
TEST(DiskStorage, NamesWithControlCharactersAreFilesOfTheirOwn) {
    testlib::TempFolder dir("storage");
    const std::string names[] = {"site/a\tb", "site/line\nfeed", "site/del\x7f", "site/\x01\x1f"};
    {
        Writer first_process;
        DiskStorageBackend b(dir.path, &first_process);
        for (const auto& n : names) EXPECT_TRUE(b.put(n, bytes_of("saved " + n)));
    }
    // The control characters go into the file name as they are, with no escaping: the first key's
    // file has a real tab between "a" and "b".
    for (const auto& n : names) EXPECT_TRUE(fs::is_regular_file(dir.path / (n + ".sol")));
    Writer second_process;
    DiskStorageBackend b(dir.path, &second_process);
    for (const auto& n : names) EXPECT_EQ(b.get(n), bytes_of("saved " + n));
    EXPECT_TRUE(temp_files(dir.path).empty());
}

TEST(DiskStorage, ReadsAfterAFlushOrADeletionNeedNoDisk) {
    testlib::TempFolder dir("storage");
    HeldWork held;
    Writer w(held.work());
    DiskStorageBackend b(dir.path, &w);
    // Written with the gate open, so "old" is on the disk before the writer is stopped.
    ASSERT_TRUE(b.put("k", bytes_of("old")));
    held.hold();
    // put() waits for its write, which can't finish while the gate is closed, so it gets a thread
    // of its own.
    std::thread flush([&] { EXPECT_TRUE(b.put("k", bytes_of("new"))); });
    held.wait_busy();
    // Memory and disk differ on purpose here: the flush has been taken but not written, and a read
    // must already give the new bytes while the file still holds the old ones.
    EXPECT_EQ(b.get("k"), bytes_of("new"));
    EXPECT_EQ(file_bytes(dir.path / "k.sol"), bytes_of("old"));
    held.release();
    flush.join();
    EXPECT_EQ(file_bytes(dir.path / "k.sol"), bytes_of("new"));

    held.hold();
    b.remove_key("k");  // returns at once
    held.wait_busy();
    // The same for a deletion: none is the answer although the file is still there.
    EXPECT_FALSE(b.get("k"));
    EXPECT_TRUE(fs::exists(dir.path / "k.sol"));
    held.release();
    // remove_key() doesn't wait for the file work, so the test has to before it looks at the disk.
    w.wait_for_writes(std::chrono::seconds(10));
    EXPECT_FALSE(fs::exists(dir.path / "k.sol"));
    EXPECT_FALSE(b.get("k"));
}

TEST(DiskStorage, FlushesWhileTheWriterIsHeldCollapseIntoOneWrite) {
    // With this clock a flush's one-second wait passes only when the test advances it.
    pennon_platform::ManualClock clock;
    testlib::TempFolder dir("storage");
    HeldWork held;
    Writer w(held.work());
    DiskStorageBackend b(dir.path, &w);
    ASSERT_TRUE(b.put("busy", bytes_of("v0")));
    ASSERT_TRUE(b.put("other", bytes_of("o")));
    held.hold();
    LogLines logs(kDiskStorageTestTarget);
    // The first flush takes the thread; the later ones wait their second each.
    auto flush_in_time = [&](std::string_view text) {
        std::thread t([&] { EXPECT_TRUE(b.put("busy", bytes_of(text))); });
        // Its wait ends only when the manual clock passes its second.
        while (true) {
            // Waits until the put's bytes are the latest ones the writer knows. If the clock moved
            // earlier, that second would be over before the put began to wait, and the join below
            // would hang.
            bool queued = w.with_state([&](WriterState& s) {
                auto l = s.latest(dir.path / "busy.sol");
                return l && *l && **l == bytes_of(text);
            });
            if (queued) break;
            std::this_thread::yield();
        }
        clock.advance(std::chrono::milliseconds(1100));
        t.join();
    };
    flush_in_time("v1");
    // The thread must have taken v1 before v2 arrives; a v1 still in the queue would be replaced
    // and never written.
    held.wait_busy();
    for (const char* v : {"v2", "v3", "v4"}) flush_in_time(v);
    // One line for each flush that outlived its second: v1, v2, v3 and v4.
    EXPECT_EQ(logs.starting("The shared object").size(), 4u);
    EXPECT_EQ(logs.starting("The shared object")[0],
              fmt::format("The shared object {} isn't written yet after 1s: its flush is taken as done",
                          (dir.path / "busy.sol").string()));
    // v0 and the other key are done by now, so this is 2, and the entries from index 2 on are the
    // writes made after the release.
    const std::size_t before = held.writes();
    held.release();
    w.wait_for_writes(std::chrono::seconds(10));
    // v1 was in flight; v2 and v3 were replaced by v4 before the thread took it.
    std::vector<Bytes> written;
    {
        std::lock_guard lock(held.mutex);
        for (std::size_t i = before; i < held.done.size(); ++i) written.push_back(*held.done[i].second);
    }
    EXPECT_EQ(written, (std::vector<Bytes>{bytes_of("v1"), bytes_of("v4")}));
    EXPECT_EQ(file_bytes(dir.path / "busy.sol"), bytes_of("v4"));
}

TEST(DiskStorage, EqualBytesAreNotWrittenAgain) {
    testlib::TempFolder dir("storage");
    HeldWork held;
    Writer w(held.work());
    DiskStorageBackend b(dir.path, &w);
    ASSERT_TRUE(b.put("same", bytes_of("payload")));
    ASSERT_TRUE(b.put("same", bytes_of("payload")));
    // The second put returned true without any file work, because the bytes equal those already
    // written.
    EXPECT_EQ(held.writes(), 1u);
    // Deleting a file that is not there counts as done, and is remembered.
    b.remove_key("never");
    w.wait_for_writes(std::chrono::seconds(10));
    EXPECT_FALSE(b.get("never"));
    // The deletion went through the file work as well, which takes the count from 1 to 2. The get
    // before it added nothing.
    EXPECT_EQ(held.writes(), 2u);
}

TEST(DiskStorage, FoldersAreMadeOnceAndAFileInTheirPlaceFails) {
    testlib::TempFolder dir("storage");
    Writer w;
    DiskStorageBackend b(dir.path, &w);
    ASSERT_TRUE(b.put("one/two/three", bytes_of("x")));
    EXPECT_TRUE(fs::is_directory(dir.path / "one/two"));
    // What is remembered is the key's folder as a full path, the same value put() looks up before
    // it touches the disk.
    EXPECT_TRUE(w.with_state([&](WriterState& s) { return s.made_dirs.contains(dir.path / "one/two"); }));
    { std::ofstream(dir.path / "blocked") << "a file"; }
    LogLines logs(kDiskStorageTestTarget);
    EXPECT_FALSE(b.put("blocked/in/key", bytes_of("x")));
    EXPECT_FALSE(b.put("blocked/in/key", bytes_of("x")));  // tried again, not remembered
    EXPECT_EQ(logs.starting("Unable to create storage dir").size(), 2u);

    // A save folder that can't be made still gives a backend.
    LogLines made(kDiskStorageTestTarget);
    // "blocked" is a file, so no folder can be made below it. The constructor logs this and
    // returns normally.
    DiskStorageBackend under_file(dir.path / "blocked/saves", &w);
    EXPECT_EQ(made.lines(),
              (std::vector<std::string>{"Creating storage dir", "Unable to create storage dir Not a directory"}));
    // The put tries to make the folder once more and fails on the same file.
    EXPECT_FALSE(under_file.put("k", bytes_of("x")));
}

TEST(DiskStorage, AFailedWriteLeavesNoTemporaryFileAndIsTriedAgain) {
    testlib::TempFolder dir("storage");
    Writer w;
    const fs::path path = dir.path / "gone/obj.sol";  // its folder is never made
    const Data data = std::make_shared<const Bytes>(bytes_of("x"));
    LogLines logs(kDiskStorageTestTarget);
    // The writer is called directly because put() would make the folder first, and the failure
    // wanted here is that of the write itself.
    EXPECT_FALSE(w.write(path, data, std::chrono::seconds(1)));
    // Equal bytes are skipped only once they have been written. This call goes to the disk again
    // and logs a line of its own.
    EXPECT_FALSE(w.write(path, data, std::chrono::seconds(1)));
    EXPECT_EQ(logs.starting("Unable to save the shared object").size(), 2u);
    EXPECT_EQ(logs.starting("Unable to save")[0],
              fmt::format("Unable to save the shared object {}: No such file or directory. The game's next flush of "
                          "it tries again.",
                          path.string()));
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(temp_files(dir.path).empty());
    EXPECT_TRUE(w.write(path, data, std::chrono::seconds(1)));
    EXPECT_TRUE(temp_files(dir.path).empty());
}

TEST(DiskStorage, AFullDiskFailsTheFlush) {
    testlib::TempFolder dir("storage");
    const fs::path small = dir.path / "small";
    fs::create_directories(small);
    // Mounting needs privileges that a test run often lacks; the test is then skipped, not failed.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "can't mount a small tmpfs here: " << std::strerror(errno);
    {
        // The inner block ends the backend and the writer before the unmount, so neither is still
        // at work in the folder.
        Writer w;
        DiskStorageBackend b(small, &w);
        LogLines logs(kDiskStorageTestTarget);
        // 256 KiB can't fit into the 64 KiB mounted above.
        EXPECT_FALSE(b.put("big", Bytes(256 * 1024, 7)));
        EXPECT_EQ(logs.starting("Unable to save the shared object").size(), 1u);
        EXPECT_NE(logs.lines().back().find("No space left on device"), std::string::npos);
        EXPECT_TRUE(temp_files(small).empty());
        // The 1 KiB object fits only if the failed write gave its space back; a temporary file
        // left behind could still fill the mount.
        EXPECT_TRUE(b.put("small", Bytes(1024, 1)));
    }
    ::umount(small.c_str());
}

TEST(DiskStorage, ReleaseWaitsTenSecondsAtMost) {
    pennon_platform::ManualClock clock;
    testlib::TempFolder dir("storage");
    HeldWork held;
    Writer w(held.work());
    auto b = std::make_unique<DiskStorageBackend>(dir.path, &w);
    // Closed before the deletion is queued, so the writer can't finish it and the destructor has
    // to run into its limit.
    held.hold();
    b->remove_key("stuck");
    held.wait_busy();
    LogLines logs(kDiskStorageTestTarget);
    // Ends the loop below and so is read while the other thread runs. started and ended are plain
    // values, read only after the join.
    std::atomic<bool> released{false};
    pennon_platform::Instant started{}, ended{};
    std::thread release([&] {
        started = pennon_platform::now();
        b.reset();
        ended = pennon_platform::now();
        released = true;
    });
    // The manual clock moves 10 ms a turn, so the 10 s limit takes at least 1000 turns, with about
    // a millisecond of real time for each.
    while (!released) {
        clock.advance(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    release.join();
    // Never less than the limit; the slack is the test's own steps.
    EXPECT_GE(ended - started, std::chrono::seconds(10));
    EXPECT_LE(ended - started, std::chrono::seconds(12));
    EXPECT_EQ(logs.starting("Shared objects weren't all written in time").size(), 1u);
    // The file work still waits at the gate and has to leave it before held, with its mutex, is
    // destroyed.
    held.release();
}

TEST(DiskStorage, WithoutAThreadWritesRunOnTheCaller) {
    testlib::TempFolder dir("storage");
    Writer w(write_file, false);
    DiskStorageBackend b(dir.path, &w);
    EXPECT_TRUE(b.put("inline", bytes_of("now")));
    EXPECT_EQ(file_bytes(dir.path / "inline.sol"), bytes_of("now"));
    LogLines logs(kDiskStorageTestTarget);
    // The put did its write before it returned, so nothing is pending and no line about unfinished
    // objects may appear.
    w.wait_for_writes(std::chrono::seconds(1));
    EXPECT_TRUE(logs.lines().empty());
}

// A process killed right after its flushes returned true leaves every file
// whole: one of the versions it flushed, never a mix.
TEST(DiskStorage, AKilledProcessLeavesWholeFiles) {
    testlib::TempFolder dir("storage");
    constexpr int kFiles = 8;
    // Sizes differ by file and the fill byte is the round, so a mix of two rounds shows as two
    // byte values. File 2 in round 5 is 65536 + 200 = 65736 bytes of value 5.
    auto version = [](int file, int round) { return Bytes(64 * 1024 + file * 100, static_cast<std::uint8_t>(round)); };
    for (int kill_after : {3, 17}) {
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fds[0]);
            // Made after the fork, since only the forking thread lives on in the child: a writer
            // thread started earlier in the parent wouldn't run here.
            Writer w;
            DiskStorageBackend b(dir.path, &w);
            for (int round = 1;; ++round) {
                for (int f = 0; f < kFiles; ++f)
                    if (!b.put("f" + std::to_string(f), version(f, round))) ::_exit(3);
                // Sent only once all eight puts of the round have returned true. A round the
                // parent has read is therefore one whose flushes all counted as done.
                const char r = static_cast<char>(round);
                if (::write(pipe_fds[1], &r, 1) != 1) ::_exit(4);
            }
        }
        ::close(pipe_fds[1]);
        char round = 0;
        // The parent has closed its own write end, so a child that exits early makes read() return
        // 0, and the test fails where it would otherwise hang.
        for (int i = 0; i < kill_after; ++i) ASSERT_EQ(::read(pipe_fds[0], &round, 1), 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipe_fds[0]);
        // The child must have died from the signal; leaving through one of its _exit calls means
        // that a put or the pipe failed.
        ASSERT_TRUE(WIFSIGNALED(status));
        for (int f = 0; f < kFiles; ++f) {
            auto got = file_bytes(dir.path / ("f" + std::to_string(f) + ".sol"));
            ASSERT_TRUE(got);
            // The size depends on the file alone, so any round serves for the comparison.
            ASSERT_EQ(got->size(), version(f, 0).size());
            const std::uint8_t v = (*got)[0];
            EXPECT_EQ(*got, version(f, v)) << "file " << f << " is a mix";
            // The child runs on until the signal lands, so a file may be newer than the last round
            // read. An older one would be a flush reported as done and then lost.
            EXPECT_GE(v, static_cast<std::uint8_t>(round)) << "file " << f << " lost a flush that returned true";
        }
    }
}

}  // namespace
}  // namespace pennon_frontend::storage
