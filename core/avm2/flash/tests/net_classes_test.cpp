// The flash.net connection, storage and file classes, each a haxe program in
// a headless player served from http://pennon.test/: NetConnection against a
// gateway answer written by the net tests' Python AMF0 writer (the request
// read back by its reader), SharedObject files read by a Python .sol reader
// of our own, two players on one LocalConnection bus, and FileReference
// through a UI whose dialogs answer with temporary files.
#include <gtest/gtest.h>

#include <fstream>

#include "core/backend/file_dialog.hpp"
#include "core/backend/ui.hpp"
#include "core/local_connection/bus.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "net_movie.hpp"
#include "testlib/logs/log_lines.hpp"

namespace net_classes_test {

namespace {

using flash_net_test::NetMovie;

// The folder comes from source_dir(), which falls back to the current directory when
// PENNON_SOURCE_DIR is unset, so the Python tools are then found only from the root of the source
// tree.
std::string amf_tools() { return (flash_net_test::source_dir() / "core/net/tests/tools").string(); }
std::string sol_tool() { return (flash_net_test::source_dir() / "core/avm2/flash/tests/tools/sol.py").string(); }

// The log is declared before the movie, so it listens while the player opens and still exists when
// the player is torn down.
TEST(As3NetConnection, StatusEventsHeadersCallsAndResponders) {
    pennon::testing::LogLines log(std::vector<std::string>{"pennon_core::stub", "pennon_core::avm2"});
    NetMovie p("NetConnections", {}, [](const std::filesystem::path& folder) {
        // The answers are numbered in the order of the script's calls: "/1/onResult" answers the
        // call sent as "/1", svc.add, and "/2/onStatus" answers svc.fail. The third goes to a call
        // without a responder, the fourth to one that stays silent and the fifth to a result
        // function that throws. The gateway file's path is passed as sys.argv[1], outside the
        // Python text.
        const std::string answer =
            "python3 -c \"import sys; sys.path.insert(0, '" + amf_tools() +
            "'); import amf0; open(sys.argv[1], 'wb').write(amf0.write_packet(["
            "('/1/onResult', '', {'total': 3, 'items': [1, 2, 'three'], 'nested': {'ok': True}}),"
            "('/2/onStatus', '', {'code': 'Svc.Fail', 'level': 'error'}),"
            "('/3/onResult', '', 'to nobody'), ('/4/onStatus', '', 'not heard'), ('/5/onResult', '', 1)]))\" " +
            (folder / "gateway").string();
        // A failed ASSERT returns from this lambda alone. The NetMovie constructor goes on and
        // opens the player without the policy file below.
        ASSERT_EQ(std::system(answer.c_str()), 0);
        // The gateway is on HTTPS, another origin than the movie's: its
        // server lets the plain movie in, as a gateway for such movies does.
        std::ofstream(folder / "crossdomain.xml") << "<cross-domain-policy><allow-access-from domain=\"pennon.test\" "
                                                     "secure=\"false\"/></cross-domain-policy>";
    });
    // ok() is false when the player could not be opened. headless() would then dereference a null
    // pointer, so the test has to stop here.
    ASSERT_TRUE(p.ok());
    // The calls are queued in the first frame; a whole collection before their
    // answer must leave the Responder the script dropped.
    p.headless().step();
    // The frame above is stepped on the headless player itself because NetMovie::step would also
    // run the navigator after the frame, and the answer could then arrive before this collection.
    // p.step(5) below runs the navigator and lets the calls complete.
    p.headless().player().collect_all();
    p.step(5);
    // The list is compared whole, so the order matters and an extra line fails the test too. The
    // gateway's values can be followed into it: 'three' and True from answer 1 end the "result
    // frame" line, and 'Svc.Fail' and 'error' from answer 2 end the "status frame" line. Answers 3
    // and 4 must leave no line.
    const std::vector<std::string> want = {
        "netStatus netStatus c true",
        "status code level [StatusEvent type=\"status\" bubbles=false cancelable=false eventPhase=2 code=\"code\" "
        "level=\"level\"]",
        "asyncError text boom true",
        "fresh false null",
        "fresh protocol threw 2126",
        "fresh call threw 2126",
        "fresh deep call threw 1023",
        "rtmp false null",
        "local event code=NetConnection.Connect.Success;level=status; connected true true",
        "local true null rtmp none [] 64 false",
        "local event code=NetConnection.Connect.Closed;level=status; connected true true",
        "local event code=NetConnection.Connect.Success;level=status; connected true true",
        "again true",
        "local event code=NetConnection.Connect.Closed;level=status; connected false true",
        "closed false null",
        "closed nearNonce threw 2126",
        "remote false HTTPS://pennon.test/gateway",
        "remote protocol threw 2126",
        "queued in frame 0",
        "result frame 0 3 3 three true",
        "status frame 0 Svc.Fail error",
        "remote event code=NetConnection.Connect.Closed;level=status;",
        "remote event code=;description=;details=;level=status;",
        "remote closed null",
    };
    EXPECT_EQ(p.lines(), want);
    // The throwing result function is logged; the silent responder heard nothing.
    bool logged = false;
    // The text is searched for anywhere in the lines, as other messages of the two log targets may
    // stand around it.
    for (const auto& l : log.lines())
        logged = logged || l.find("Error running AVM2 NetConnection callback") != std::string::npos;
    EXPECT_TRUE(logged);
    // Each comparison adds 0 or 1, so this counts lines and not occurrences. Exactly one command
    // may reach the stub; a second warning would fail as surely as none.
    std::size_t stubs = 0;
    for (const auto& l : log.lines()) stubs += l.find("with non-null, non-http command") != std::string::npos;
    EXPECT_EQ(stubs, 1u);

    // One POST with both headers folded into the newest and the five calls.
    const auto& requests = p.navigator().requests();
    // The POST is taken as the last request recorded, so a fetch added after it would break the
    // checks below. At least one other request has to come before it.
    ASSERT_GE(requests.size(), 2u);
    const auto& post = requests.back().request;
    // The body is an optional pair whose first half holds the bytes. It is tested before the arrow
    // below dereferences it.
    ASSERT_TRUE(post.body);
    const auto file = p.folder() / "request.amf";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Python opens it. Binary mode keeps the bytes as they were sent.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(post.body->first.data()),
               static_cast<std::streamsize>(post.body->first.size()));
    // shell() returns standard output alone, so a reader that fails leaves an empty string here.
    // The absence check on the next line would pass on that; the loop after it, which needs its
    // parts present, would not.
    const std::string json = flash_net_test::shell("python3 " + amf_tools() + "/amf0.py read " + file.string());
    // The search is case-sensitive. "Credentials" must be gone while "credentials" must be found
    // below, which shows that the two spellings were treated as one header and that the newer one
    // was sent.
    EXPECT_EQ(json.find("Credentials"), std::string::npos) << json;
    for (const char* part : {"credentials", "second", "svc.add", "\"/1\"", "two", "4.5", "svc.fail", "\"/2\"",
                             "svc.note", "svc.silent", "svc.throws", "\"/5\""})
        EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
}

// The result includes the tool's final newline, which the expected text has to contain as well.
std::string run_python(const std::string& tool, const std::filesystem::path& file) {
    return flash_net_test::shell("python3 " + tool + " " + file.string());
}

// Two players run the same program one after the other over one map of stored files. The writer's
// lines and files are checked first, then what its exit adds, and then a reader gets the same map
// with a handmade file put into it.
TEST(As3SharedObject, FlushReadBackByTheFormatAndANewPlayer) {
    pennon::testing::LogLines log(
        std::vector<std::string>{"pennon_core::amf_guard", "pennon_core::shared_object", "pennon_core::stub"});
    // The map is shared by the test and both players' storages, so its files outlive the writer.
    // Each player gets a MapStorage of its own over it.
    auto files = std::make_shared<flash_net_test::Files>();
    auto storage = [files](pennon_loading::testing::HeadlessOptions& o) {
        o.storage = [files] { return std::make_unique<flash_net_test::MapStorage>(files); };
    };
    {
        NetMovie writer("SharedObjects", [&](pennon_loading::testing::HeadlessOptions& o) {
            storage(o);
            // The phase is a movie parameter, so both players load the same SharedObjects.swf. The
            // stored keys contain that name, and a second program would look for its objects
            // elsewhere.
            o.parameters = {{"phase", "write"}};
        });
        ASSERT_TRUE(writer.ok());
        writer.step();
        // The list starts with the lines before the bad names, then gets one line for each of the
        // 14 bad characters, then the rest. The pieces must be added in the order in which the
        // script traces them.
        std::vector<std::string> want = {"same object true data true", "empty size 0 flush flushed",
                                         "seen by the other 42", "size positive true", "flush flushed"};
        for (const char* bad : {" ", "~", "%", "&", "\\", ";", ":", "\"", "'", ",", "<", ">", "?", "#"})
            want.push_back(std::string("bad name [") + bad + "] threw 2134");
        for (const char* line : {"null name threw 2007", "secure from http threw 2134",
                                 "path outside the movie's threw 2134", "deep size 0", "deep flush threw 2130",
                                 "cleared size 0 flush flushed same true", "no property flush flushed", "encoding 0"})
            want.push_back(line);
        EXPECT_EQ(writer.lines(), want);
        // Keys are made of host, movie file and object name. This is an ASSERT because at() below
        // throws on a missing key.
        ASSERT_TRUE(files->contains("pennon.test/SharedObjects.swf/game")) << files->size();
        EXPECT_FALSE(files->contains("pennon.test/SharedObjects.swf/kept"));
        // This is the object of the "deep flush threw 2130" line: a refused flush must leave no
        // file behind, not even a partial one.
        EXPECT_FALSE(files->contains("pennon.test/SharedObjects.swf/deep"));
        EXPECT_TRUE(files->contains("pennon.test/SharedObjects.swf/stays"));
        // It must be missing here and present after close(), which together prove that the exit
        // wrote it and not an earlier flush.
        EXPECT_FALSE(files->contains("pennon.test/SharedObjects.swf/unflushed"));
        const auto& bytes = files->at("pennon.test/SharedObjects.swf/game");
        const auto file = writer.folder() / "game.sol";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The bytes go through a reader separate from the player's own code, so a mistake shared
        // by the player's writing and reading would still show. The comparison is on the tool's
        // exact text, with its keys in alphabetical order.
        EXPECT_EQ(run_python(sol_tool(), file),
                  "{\"data\": {\"list\": [1, \"two\", 3], \"name\": \"Ana\", \"nested\": {\"inner\": {\"yes\": true}, "
                  "\"none\": null}, \"ratio\": 0.25, \"score\": 42, \"viaSet\": \"set\"}, \"name\": \"game\", "
                  "\"version\": 3}\n");
        // The player has to go while the writer's block is still open, after the check that
        // "unflushed" is missing and before the one that it exists.
        writer.close();
    }
    // The player's exit flushed what the movie left unflushed.
    EXPECT_TRUE(files->contains("pennon.test/SharedObjects.swf/unflushed"));
    std::size_t refused = 0;
    for (const auto& l : log.lines()) refused += l.find("SharedObject.flush refused") != std::string::npos;
    // The count has a lower bound and no exact value, so further refusals do not fail the test.
    EXPECT_GE(refused, 1u);

    // A stored file whose one value nests 5000 objects deep, written by hand.
    const std::string write_deep =
        "python3 -c \"import struct,sys; v=b'\\x05'\n"
        "for _ in range(5000): v=b'\\x03\\x00\\x01c'+v+b'\\x00\\x00\\x09'\n"
        "n=b'deepfile'; body=b'TCSO\\x00\\x04\\x00\\x00\\x00\\x00'+struct.pack('>H',len(n))+n+"
        "struct.pack('>I',0)+struct.pack('>H',1)+b'v'+v+b'\\x00'\n"
        "sys.stdout.buffer.write(b'\\x00\\xbf'+struct.pack('>I',len(body))+body)\"";
    {
        // Each of the 5000 rounds wraps the value in 7 more bytes, so the value takes 1 + 5000 * 7
        // = 35001 bytes. The size check below therefore catches a script that failed or stopped
        // early. shell() appends by length, so the zero bytes survive.
        const std::string bytes = flash_net_test::shell(write_deep);
        ASSERT_GT(bytes.size(), 20000u);
        (*files)["pennon.test/SharedObjects.swf/deepfile"] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    // The reader is opened after the handmade file is in the map, so the script can ask for it in
    // its first frame.
    NetMovie reader("SharedObjects", [&](pennon_loading::testing::HeadlessOptions& o) {
        storage(o);
        o.parameters = {{"phase", "read"}};
    });
    ASSERT_TRUE(reader.ok());
    reader.step();
    // The first line repeats values from the JSON above: score 42, name Ana, ratio 0.25, three
    // list items with "two" among them, true and null from the nested object, and "set". The
    // over-deep file must give nulls and let the script run on.
    EXPECT_EQ(reader.lines(), (std::vector<std::string>{"read 42 Ana 0.25 3 two true null set", "kept null stays 2",
                                                        "unflushed at exit", "deep file null null"}));
}

TEST(As3LocalConnection, TwoPlayersOnOneBus) {
    pennon::testing::LogLines log(std::vector<std::string>{"pennon_core::local_connection"});
    // Both players get this same state. With a bus each, the sender would find no receiver.
    auto bus = std::make_shared<pennon_core::BusState>();
    NetMovie receiver("LocalConnections", [&](pennon_loading::testing::HeadlessOptions& o) {
        o.bus = bus;
        o.parameters = {{"role", "receiver"}};
    });
    NetMovie sender("LocalConnections", [&](pennon_loading::testing::HeadlessOptions& o) {
        o.bus = bus;
        o.parameters = {{"role", "sender"}};
    });
    ASSERT_TRUE(receiver.ok() && sender.ok());
    // The receiver goes first so that _Chan is connected before anything is sent to it. The
    // sender's two frames queue the messages and collect their statuses, and the receiver's last
    // two frames take in what was sent.
    receiver.step();
    sender.step(2);
    receiver.step(2);
    EXPECT_EQ(receiver.lines(), (std::vector<std::string>{
                                    "client is itself true domain pennon.test",
                                    "connect _Chan ok",
                                    "connect again threw 2082",
                                    "twin _chan threw 2082",
                                    "twin a:b threw 2004",
                                    "twin empty threw 2085",
                                    "twin null threw 2007",
                                    "twin close threw 2083",
                                    "twin null client threw 2004",
                                    "twin plain ok",
                                    "greet 1 v 3",
                                    "asyncError Error #2095: flash.net.LocalConnection was unable to invoke callback "
                                    "Domain.",
                                    "named called",
                                    "asyncError Error #2095: flash.net.LocalConnection was unable to invoke callback "
                                    "fails.",
                                }));
    // The five queued sends give the five statuses, in order; the three that threw give none. The
    // third, "nobody", has no receiver and is the one error. "Domain" and "failing" still report
    // "status", though the receiver gets an asyncError for them: a callback that cannot be run is
    // not the sender's error.
    EXPECT_EQ(sender.lines(), (std::vector<std::string>{
                                  "send queued",
                                  "send domain threw 2004",
                                  "send Domain queued",
                                  "send empty method threw 2085",
                                  "send null method threw 2007",
                                  "send nobody queued",
                                  "send full name queued",
                                  "send failing queued",
                                  "sent",
                                  "status null status",
                                  "status null status",
                                  "status null error",
                                  "status null status",
                                  "status null status",
                              }));
}

TEST(As3LocalConnection, AllowNetworkingNoneRefusesFirst) {
    NetMovie p("LocalConnections", [](pennon_loading::testing::HeadlessOptions& o) {
        o.parameters = {{"role", "unnetworked"}};
        // The setting is made on the builder, before the player exists. The value 2 is the one
        // that the expected messages call "none".
        o.configure = [](pennon_core::PlayerBuilder& b) { b.settings().networking_access = 2; };
    });
    ASSERT_TRUE(p.ok());
    p.step(2);
    // Builds the whole refusal text, which differs only in the script's label and the API name.
    // For "send" it starts with "send threw 2146" and names LocalConnection.send. The last line
    // expected below, from close, is an ordinary error and no refusal.
    const auto line = [&](const char* what, const char* api) {
        return std::string(what) + " threw 2146 Error #2146: Security sandbox violation: http://pennon.test/" +
               "LocalConnections.swf cannot call " + api +
               " because the HTML/container parameter allowNetworking has the value none.";
    };
    EXPECT_EQ(p.lines(), (std::vector<std::string>{line("connect", "LocalConnection.connect"),
                                                   line("send", "LocalConnection.send"),
                                                   line("getLocal", "SharedObject.getLocal"), "close threw 2083"}));
}

// A chosen file on disk: read when asked, written by a save.
class TempFile final : public pennon_core::FileDialogSelection {
public:
    explicit TempFile(std::filesystem::path path) : path_(std::move(path)) {}
    // Both times are fixed, so they can be compared exactly: 1000 and 86400000 milliseconds after
    // the epoch are the two numbers in the "picked" line.
    std::optional<std::chrono::system_clock::time_point> creation_time() const override {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(1000));
    }
    std::optional<std::chrono::system_clock::time_point> modification_time() const override {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(86400000));
    }
    std::string file_name() const override { return path_.filename().string(); }
    // Asks the disk at each call, so the size follows a save. A file that does not exist yet, as a
    // save target may not, gives no size instead of an exception.
    std::optional<std::uint64_t> size() const override {
        std::error_code ec;
        const auto n = std::filesystem::file_size(path_, ec);
        return ec ? std::nullopt : std::optional<std::uint64_t>(n);
    }
    // The extension keeps its dot, so notes.txt answers ".txt".
    std::optional<std::string> file_type() const override { return path_.extension().string(); }
    std::vector<std::uint8_t> contents() const override {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // An existing file is replaced. The temporary stream closes at the end of the statement, and
    // since nothing is cached, later size() and contents() calls see the new bytes.
    std::expected<void, pennon_core::FileWriteError> write_and_refresh(std::span<const std::uint8_t> bytes) override {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return {};
    }

private:
    std::filesystem::path path_;
};

// Shared between the test and the UI backend: the test sets the folder beforehand, the backend
// records what each dialog was asked, and the test reads the records afterwards.
struct Dialogs {
    std::filesystem::path folder;
    std::vector<std::vector<pennon_core::FileFilter>> opened;
    std::vector<std::pair<std::string, std::string>> saved;
};

// The path is taken by value so that it lives in the coroutine's own frame. Both callers pass a
// temporary, and a reference to it could dangle once they have returned.
pennon_core::FileDialogFuture answer_with(std::filesystem::path path) {
    co_return pennon_core::FileDialogResult(std::make_unique<TempFile>(std::move(path)));
}

class TempFileUi final : public pennon_core::NullUiBackend {
public:
    explicit TempFileUi(std::shared_ptr<Dialogs> d) : d_(std::move(d)) {}
    std::optional<pennon_core::FileDialogFuture> display_file_open_dialog(
        std::vector<pennon_core::FileFilter> filters) override {
        // The filters are recorded but do not affect the choice: the dialog answers with notes.txt
        // whatever they are.
        d_->opened.push_back(std::move(filters));
        return answer_with(d_->folder / "notes.txt");
    }
    std::optional<pennon_core::FileDialogFuture> display_file_save_dialog(std::string name,
                                                                          std::string title) override {
        // The name is copied, not moved, because the line below still needs it. The "chosen-"
        // prefix makes the file differ from the suggested name, so the script's "saved as
        // chosen-out.txt" can come only from the selection.
        d_->saved.emplace_back(name, std::move(title));
        return answer_with(d_->folder / ("chosen-" + name));
    }

private:
    std::shared_ptr<Dialogs> d_;
};

TEST(As3FileReference, BrowseLoadAndSaveThroughTemporaryFiles) {
    testlib::TempFolder files("as3-files");
    { std::ofstream(files.path / "notes.txt") << "hello file"; }
    auto dialogs = std::make_shared<Dialogs>();
    dialogs->folder = files.path;
    NetMovie p("FileReferences", [&](pennon_loading::testing::HeadlessOptions& o) {
        // The factory's lambda holds its own shared pointer, so the records stay valid for as long
        // as the player keeps the factory or the backend.
        o.ui = [dialogs] { return std::make_unique<TempFileUi>(dialogs); };
    });
    ASSERT_TRUE(p.ok());
    p.step(4);
    // The sizes follow from the texts: "hello file" has 10 bytes, and "saved words" has 11, hence
    // 10/10 on loading and 11/11 on saving.
    EXPECT_EQ(p.lines(), (std::vector<std::string>{
                             "fresh name threw 2037",
                             "fresh size threw 2037",
                             "fresh type threw 2037",
                             "fresh creationDate threw 2037",
                             "fresh modificationDate threw 2037",
                             "fresh load threw 2037",
                             "fresh data null",
                             "filter then object threw 2097",
                             "empty extension threw 2097",
                             "browse true",
                             "picked notes.txt 10 .txt 1000 86400000 data null",
                             "pick open",
                             "pick progress 0/10",
                             "pick progress 10/10",
                             "pick complete",
                             "load done",
                             "loaded 10 hello file distinct true",
                             "pick select",
                             "save select",
                             "save open",
                             "save progress 11/11",
                             "save complete",
                             "saved as chosen-out.txt 11 kept 11",
                         }));
    // One dialog, although the script passed filters three times: the two calls that threw 2097
    // must be refused before a dialog is shown.
    ASSERT_EQ(dialogs->opened.size(), 1u);
    ASSERT_EQ(dialogs->opened[0].size(), 2u);
    EXPECT_EQ(dialogs->opened[0][0].description, "Text");
    EXPECT_EQ(dialogs->opened[0][0].extensions, "*.txt;*.md");
    EXPECT_EQ(dialogs->opened[0][0].mac_type, std::optional<std::string>("TEXT"));
    // The second filter was given no Mac type, and that must arrive as an absent value, not as
    // empty text.
    EXPECT_EQ(dialogs->opened[0][1].mac_type, std::nullopt);
    ASSERT_EQ(dialogs->saved.size(), 1u);
    EXPECT_EQ(dialogs->saved[0],
              (std::pair<std::string, std::string>{"out.txt", "Select location to save the file out.txt"}));
    // Read back from the disk, independently of the events and sizes that the script saw.
    std::ifstream saved(files.path / "chosen-out.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()), "saved words");
}

}  // namespace

}  // namespace net_classes_test
