// Two and four player processes flushing one shared object at once, killed
// at random moments, while a reader decodes the file over and over: the file
// under its name is always one whole version that one of them wrote.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frontend-utils/storage/disk_backend.hpp"
#include "lso/read.hpp"
#include "lso/write.hpp"
#include "testlib/files/temp_folder.hpp"

namespace pennon_frontend::storage::storm_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using namespace lso_codec;

// One version of the object: who wrote it, its round, and a blob whose
// length and letters follow from both, so that two versions never share a
// length field and a torn file never decodes as a whole one.
Bytes version(int writer, int round) {
    Lso l;
    l.header.name = "storm";
    l.header.format_version = AmfVersion::AMF0;
    const std::size_t length = 1000 + (static_cast<std::size_t>(writer) * 7919 + round * 104729u) % 200000;
    const std::string blob(length, static_cast<char>('a' + (writer * 5 + round) % 26));
    l.body = {Element{"writer", make(val::Number{double(writer)})}, Element{"round", make(val::Number{double(round)})},
              Element{"blob", make(val::String{blob})}};
    auto bytes = write::write_to_bytes(l);
    return bytes ? *bytes : Bytes{};
}

std::optional<double> number(const Lso& l, std::string_view name) {
    for (const auto& e : l.body)
        if (e.name == name && e.value)
            if (const auto* n = e.value->get<val::Number>()) return n->value;
    return std::nullopt;
}

// Empty when the bytes are a whole version; else what is wrong.
std::string check(const Bytes& file) {
    auto l = read::Reader().parse(file);
    if (!l) return "doesn't decode: " + std::to_string(file.size()) + " bytes";
    auto w = number(*l, "writer"), r = number(*l, "round");
    if (!w || !r) return "no writer or round";
    if (version(int(*w), int(*r)) != file) return "not the version it names";
    return {};
}

std::optional<Bytes> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A player process flushing the object round after round, one byte to the
// pipe per flush: 1 when it returned true, 0 when it failed.
pid_t start_player(const fs::path& folder, int id, int pipe_out) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    Writer w;
    DiskStorageBackend b(folder, &w);
    for (int round = 1;; ++round) {
        const char c = b.put("storm", version(id, round)) ? 1 : 0;
        if (::write(pipe_out, &c, 1) != 1) ::_exit(4);
    }
}

// Kills and reaps whoever is still running when a trial ends early.
struct Players {
    std::vector<pid_t> children;
    std::vector<int> pipes;
    ~Players() {
        for (pid_t c : children)
            if (c > 0) {
                ::kill(c, SIGKILL);
                ::waitpid(c, nullptr, 0);
            }
        for (int fd : pipes) ::close(fd);
    }
};

TEST(SharedObjectStorm, PlayersFlushingOneObjectLeaveItWholeWhenKilled) {
    testlib::TempFolder dir("storm");
    const fs::path file = dir.path / "storm.sol";
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> decoded{0};
    std::string torn;  // the reader's, read once it has ended or `tore` is set
    std::atomic<bool> tore{false};
    // The players are forked while the reader waits between two reads: a
    // child forked while another thread is inside the allocator finds its lock
    // taken for good (the address sanitizer's allocator has no fork handlers).
    std::atomic<bool> hold{false}, held{false};
    std::jthread reader([&] {
        while (!stop) {
            if (hold || tore) {
                held = true;
                held.notify_all();
                // After a torn file it reads no more, and waits for the end.
                if (tore) {
                    stop.wait(false);
                    break;
                }
                hold.wait(true);
                held = false;
                continue;
            }
            auto bytes = read_file(file);
            if (!bytes) continue;
            if (auto why = check(*bytes); !why.empty()) {
                torn = why;
                tore = true;
                continue;
            }
            ++decoded;
        }
    });
    // The reader waits while one lives.
    struct Held {
        std::atomic<bool>& hold;
        explicit Held(std::atomic<bool>& h, std::atomic<bool>& held) : hold(h) {
            hold = true;
            held.wait(false);
        }
        ~Held() {
            hold = false;
            hold.notify_all();
        }
    };
    std::mt19937 random(20261229);
    // The reader stops however the test ends.
    struct Stop {
        std::atomic<bool>& stop;
        ~Stop() {
            stop = true;
            stop.notify_all();
        }
    } stop_reader{stop};
    std::size_t flushes = 0, kills = 0, failed = 0;
    for (int players : {2, 4}) {
        for (int trial = 0; trial < 6 && !tore; ++trial) {
            Players p;
            auto& children = p.children;
            auto& pipes = p.pipes;
            {
                const Held forking(hold, held);
                for (int id = 0; id < players; ++id) {
                    int fds[2];
                    ASSERT_EQ(::pipe(fds), 0);
                    children.push_back(start_player(dir.path, players * 100 + trial * 10 + id, fds[1]));
                    ASSERT_GT(children.back(), 0);
                    ::close(fds[1]);
                    pipes.push_back(fds[0]);
                }
            }
            // Each one dies after its own number of flushes, some of them in
            // the middle of the next one.
            for (int id = 0; id < players; ++id) {
                const int rounds = std::uniform_int_distribution<int>(1, 40)(random);
                char c;
                for (int i = 0; i < rounds; ++i) {
                    ASSERT_EQ(::read(pipes[id], &c, 1), 1) << "player " << id << " ended";
                    failed += c == 0;
                }
                flushes += rounds;
                for (volatile int spin = std::uniform_int_distribution<int>(0, 2000000)(random); spin > 0;)
                    spin = spin - 1;
                ::kill(children[id], SIGKILL);
                ++kills;
            }
            for (int id = 0; id < players; ++id) {
                int status = 0;
                ASSERT_EQ(::waitpid(children[id], &status, 0), children[id]);
                children[id] = -1;
                EXPECT_TRUE(WIFSIGNALED(status)) << "player " << id << " ended with " << WEXITSTATUS(status);
            }
            auto bytes = read_file(file);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(check(*bytes), "");
        }
    }
    EXPECT_EQ(failed, 0u) << "flushes failed";
    stop = true;
    stop.notify_all();
    reader.join();
    EXPECT_EQ(torn, "");
    EXPECT_GT(decoded.load(), 0u);
    std::printf("%zu flushes (%zu failed) by %zu killed players, %zu reads decoded whole\n", flushes, failed, kills,
                decoded.load());
}

}  // namespace
}  // namespace pennon_frontend::storage::storm_test
