// The recorder around a scripted navigator: the folder, the lines, the blobs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "base/executor.hpp"
#include "frontend-utils/navigator/session/recording.hpp"
#include "frontend-utils/navigator/session/recording_navigator.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_navigator::session::recorder_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The pieces can be read two ways. next_chunk() moves next_ forward, while body() joins all of
// chunks_ whatever next_ says, so a body read after the last piece still gives the whole text.
class ChunkedResponse final : public pennon_core::SuccessResponse {
public:
    explicit ChunkedResponse(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
    std::string url() const override { return "http://a.test/final"; }
    void set_url(std::string) override {}
    pennon::Future<pennon_core::BodyResult> body() override {
        std::string all;
        for (auto& c : chunks_) all += c;
        co_return Bytes(all.begin(), all.end());
    }
    std::optional<std::string> text_encoding() const override { return "utf-8"; }
    std::uint16_t status() const override { return 200; }
    // A redirect and a final address unlike the requested one show that the log takes these values
    // from the response and not from the request.
    bool redirected() const override { return true; }
    pennon::Future<pennon_core::ChunkResult> next_chunk() override {
        // The end is a successful result holding an empty optional, not an error. With "bo" and
        // "dy" the third call gives it, and so does every later one, since next_ stays at 2.
        if (next_ == chunks_.size()) co_return std::optional<Bytes>();
        const auto& c = chunks_[next_++];
        co_return std::optional<Bytes>(Bytes(c.begin(), c.end()));
    }
    std::expected<std::optional<std::uint64_t>, pennon_core::LoadError> expected_length() override {
        return std::optional<std::uint64_t>();
    }

private:
    std::vector<std::string> chunks_;
    std::size_t next_ = 0;
};

// Answers every fetch from the script and every socket with a greeting.
class ScriptedNavigator final : public pennon_core::NavigatorBackend {
public:
    // Written by the socket thread without a lock, so read it only after join().
    std::vector<Bytes> received;
    void navigate_to_url(const std::string&, const std::string&,
                         const std::optional<pennon_core::NavigationForm>&) override {}
    pennon::Future<pennon_core::FetchResult> fetch(pennon_core::Request request) override {
        // The URL text alone picks the answer: one containing "missing" fails with 404, and others
        // get "body" in two pieces.
        if (request.url.find("missing") != std::string::npos)
            co_return std::unexpected(pennon_core::ErrorResponse{
                request.url, pennon_core::LoadError::http_not_ok(request.url, 404, true, 9)});
        co_return std::unique_ptr<pennon_core::SuccessResponse>(
            std::make_unique<ChunkedResponse>(std::vector<std::string>{"bo", "dy"}));
    }
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override {
        static const auto base = *pennon_url::Url::parse("http://a.test/");
        return pennon_url::Url::parse(url, &base);
    }
    void spawn_future(pennon::Future<pennon_core::LoadResult>) override {}
    // One socket at a time: assigning to socket_ while the earlier thread is still joinable would
    // end the process. The thread uses this object, so the object has to outlive it.
    void connect_socket(std::string, std::uint16_t, std::chrono::milliseconds, pennon_core::SocketKey key,
                        pennon::ChannelReceiver<Bytes> outgoing, pennon_core::SocketActionSender actions) override {
        // Like the real one, the connection goes on elsewhere.
        socket_ = std::thread([this, key, outgoing = std::move(outgoing), actions = std::move(actions)]() mutable {
            (void)actions.send(pennon_core::SocketOpened{key, pennon_core::ConnectOutcome::Connected});
            (void)actions.send(pennon_core::SocketReceived{key, Bytes{'h', 'i'}});
            // Waits for the player's message before closing, so received is filled before
            // SocketClosed goes out. A channel that ends without a message just leads to the
            // close.
            if (auto b = outgoing.recv()) received.push_back(*b);
            (void)actions.send(pennon_core::SocketClosed{key});
        });
    }
    // A failed ASSERT leaves the test before join(), and destroying a joinable std::thread
    // terminates the process.
    ~ScriptedNavigator() override {
        if (socket_.joinable()) socket_.join();
    }
    // Call once, after a socket was connected: joining a thread that isn't joinable throws. The
    // destructor then finds nothing left to join.
    void join() { socket_.join(); }

private:
    std::thread socket_;
};

// Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
// string.
std::string file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs one future on the executor until its result is there, and hands that result out.
template <class T>
T run(pennon::LocalExecutor& ex, pennon::Future<T> f) {
    auto out = std::make_shared<std::optional<T>>();
    // The future and the slot are parameters, not captures: parameters are kept in the coroutine's
    // frame, while captures would go away with the temporary lambda.
    ex.spawn([](pennon::Future<T> f, std::shared_ptr<std::optional<T>> out) -> pennon::Future<void> {
        out->emplace(co_await f);
    }(std::move(f), out));
    EXPECT_TRUE(ex.run_until([&] { return out->has_value(); }));
    // Moved because a fetch result owns its response through a unique_ptr and can't be copied.
    return std::move(**out);
}

TEST(SessionRecorder, RecordsFetchesAndSocketsIntoAPrivateFolder) {
    const auto top = std::filesystem::temp_directory_path() / ("recorder-test-" + std::to_string(::getpid()));
    // Parents that don't exist yet are made, the owner's alone like the folder.
    const auto base = top / "made" / "here";
    auto recorder = Recorder::start(base);
    ASSERT_TRUE(recorder);
    // A second start gives back the recorder already running and ignores its own path, so nothing
    // is created there.
    EXPECT_EQ(Recorder::start(top / "elsewhere"), recorder);
    EXPECT_FALSE(std::filesystem::exists(top / "elsewhere"));
    const auto folder = recorder->folder();
    EXPECT_EQ(folder.parent_path(), base);
    EXPECT_EQ(file_text(folder / "README.txt"), readme_text);
    struct stat st {};
    for (const auto& made : {top, top / "made", base, folder, folder / "blobs"}) {
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        // The mask drops the file type bits that stat reports along with the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    ASSERT_EQ(::stat((folder / "events.jsonl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto inner = std::make_unique<ScriptedNavigator>();
    // Ownership goes to nav on the next line; this pointer is good only as long as nav lives.
    auto* scripted = inner.get();
    RecordingNavigator nav(std::move(inner), recorder);
    pennon::LocalExecutor ex;
    // The same page twice has to give two fetch entries under one key but only one blob, as the
    // content is equal.
    for (int i = 0; i < 2; ++i) {
        auto r = run(ex, nav.fetch(pennon_core::Request::get("page?x=1")));
        ASSERT_TRUE(r);
        while (true) {
            auto c = run(ex, (*r)->next_chunk());
            ASSERT_TRUE(c);
            if (!*c) break;
        }
        (void)run(ex, (*r)->body());  // after the chunks: nothing more is logged
    }
    // The failing request carries ten bytes, which must show up as sent_len 10 even though no
    // response body exists.
    pennon_core::Request post = pennon_core::Request::get("http://a.test/missing");
    post.method = pennon_core::NavigationMethod::Post;
    post.body.emplace(Bytes(10, 'x'), "text/plain");
    EXPECT_FALSE(run(ex, nav.fetch(std::move(post))));

    auto [out_tx, out_rx] = pennon::channel<Bytes>();
    auto [act_tx, act_rx] = pennon::channel<pennon_core::SocketAction>();
    // Queued before the connection is made; it waits in the channel until the scripted thread
    // takes it.
    out_tx.send(Bytes{'a', 'b', 'c'});
    nav.connect_socket("g.test", 5588, std::chrono::seconds(5), {1, 1}, std::move(out_rx),
                       pennon_core::SocketActionSender(std::move(act_tx)));
    int actions = 0;
    // Opened, received and closed make three. Stopping at the close avoids waiting on a channel
    // that may get nothing more.
    while (auto a = act_rx.recv()) {
        ++actions;
        if (std::holds_alternative<pennon_core::SocketClosed>(*a)) break;
    }
    EXPECT_EQ(actions, 3);
    scripted->join();
    ASSERT_EQ(scripted->received.size(), 1u);

    // The recorder is still held here, so the log has to be readable on disk without the recorder
    // being destroyed first.
    const auto rec = Recording::parse(folder);
    ASSERT_TRUE(rec);
    const auto& fetched = rec->strict.at("GET http://a.test/page?x=1");
    ASSERT_EQ(fetched.size(), 2u);
    // The hash is that of the joined body, not of its pieces "bo" and "dy".
    EXPECT_EQ(fetched[0].blob, sha256_hex(Bytes{'b', 'o', 'd', 'y'}));
    EXPECT_EQ(fetched[0].final_url, "http://a.test/final");
    EXPECT_EQ(fetched[0].encoding, "utf-8");
    EXPECT_TRUE(fetched[0].redirected);
    EXPECT_EQ(rec->blob(*fetched[0].blob), "body");
    const auto& failed = rec->strict.at("POST http://a.test/missing");
    EXPECT_EQ(failed[0].status, 404);
    EXPECT_TRUE(failed[0].error);
    EXPECT_FALSE(failed[0].blob);
    const std::string log = file_text(folder / "events.jsonl");
    // The closing brace pins the whole number: 100 would not match.
    EXPECT_NE(log.find("\"sent_len\":10}"), std::string::npos);
    EXPECT_NE(log.find(R"({"kind":"socket","id":0,)"), std::string::npos);
    EXPECT_NE(log.find(R"("kind":"socket_sent","id":0,)"), std::string::npos);
    EXPECT_NE(log.find(R"(,"len":3})"), std::string::npos);
    const auto& steps = rec->sockets.at("g.test:5588").at(0).steps;
    // The player's own message was logged as socket_sent, yet it is not a step; only what came
    // from the server is played back.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(std::get<SocketStep::State>(steps[0].what).name, "connected");
    EXPECT_EQ(rec->blob(std::get<SocketStep::Data>(steps[1].what).blob), "hi");
    EXPECT_TRUE(std::holds_alternative<SocketStep::Close>(steps[2].what));
    // One blob per content, each the owner's alone.
    std::size_t blobs = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder / "blobs")) {
        ++blobs;
        ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // "body" and "hi" are the two. The sent "abc" leaves only its length in the log, no blob.
    EXPECT_EQ(blobs, 2u);
    std::filesystem::remove_all(top);
}

// The process's one start: a folder that can't be made is said once, and a
// later start neither tries again nor says more. In a process of its own.
TEST(SessionRecorderDeathTest, AFolderThatCannotBeMadeIsTriedOnceForTheProcess) {
    // This style starts the test program anew for the child, so no recorder made by another test
    // is already there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this line too, with its own process id, so it makes and removes a folder of
    // its own.
    const auto top = std::filesystem::temp_directory_path() / ("recorder-fail-" + std::to_string(::getpid()));
    // The block runs in the child, whose failed expectations would not reach this process. The
    // four findings are therefore folded into the exit code. A folder below the plain file "plain"
    // can't be created, which gives the "Not a directory" error.
    EXPECT_EXIT(
        {
            std::filesystem::create_directories(top);
            std::ofstream(top / "plain") << "a file, not a folder";
            pennon::testing::LogLines logs("pennon_frontend_utils::backends::navigator::session");
            const bool none = !Recorder::start(top / "plain" / "sessions");
            const bool still_none = !Recorder::start(top / "fine");
            const auto said = logs.starting("Couldn't start recording to ");
            const bool once = said.size() == 1 && said[0].ends_with(": Not a directory (os error 20)");
            const bool untried = !std::filesystem::exists(top / "fine");
            std::filesystem::remove_all(top);
            std::exit(none && still_none && once && untried ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pennon_navigator::session::recorder_test
