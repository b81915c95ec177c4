// Shared-object keys: the examples of the format, every refused character and
// the refusals' log lines.
#include <gtest/gtest.h>

#include "core/shared_object/key.hpp"
#include "logs/log_lines.hpp"

namespace pennon_core::shared_object {
namespace {

// The log tests listen to this target alone, so lines from other parts of the program cannot
// disturb their counts.
constexpr const char* kSharedObjectKeyTestTarget = "pennon_core::shared_object";
// The query and the fragment are there to be dropped: neither appears in a key made from this
// address.
const char* kHttps = "https://one.two.three/play/m.swf?level=3#top";

struct KeyCase {
    const char* url;
    const char* name;
    // Without a value the movie's whole path is used, file name included. An empty string is
    // something else and is refused.
    std::optional<std::string_view> local_path;
    // Asks for a movie on HTTPS. It does not change the key, only whether there is one.
    bool secure;
    // No value means that the request is refused.
    std::optional<std::string> key;
};

TEST(SharedObjectKey, TheExampleTable) {
    // A local path takes the place of the movie's path: /play with save1 gives
    // one.two.three/play/save1, and slashes around it make no difference. A bare / leaves an empty
    // piece, hence the double slash. It must match whole pieces in the same case and in the
    // address's escaped form, so /pla, /Play and "/my games" are refused. A name with a slash gets
    // a # in front. File movies live under localhost, without drive or server name, and a web
    // server called localhost becomes #localhost to keep the two apart. Ports and logins are
    // dropped.
    const std::vector<KeyCase> cases = {
        {"file:///games/tower/m.swf", "save1", std::nullopt, false, "localhost/games/tower/m.swf/save1"},
        {"file:///C:/games/m.swf", "save1", std::nullopt, false, "localhost/games/m.swf/save1"},
        {kHttps, "save1", std::nullopt, false, "one.two.three/play/m.swf/save1"},
        {kHttps, "save1", "/play", false, "one.two.three/play/save1"},
        {kHttps, "save1", "play/", false, "one.two.three/play/save1"},
        {kHttps, "save1", "/play/", false, "one.two.three/play/save1"},
        {kHttps, "save1", "/", false, "one.two.three//save1"},
        {kHttps, "save1", "/pla", false, std::nullopt},
        {kHttps, "slots/a", std::nullopt, false, "one.two.three/play/m.swf/#slots/a"},
        {"http://localhost/m.swf", "save1", std::nullopt, false, "#localhost/m.swf/save1"},
        {"http://one.two.three:8080/my games/m.swf", "save1", std::nullopt, false,
         "one.two.three/my%20games/m.swf/save1"},
        {"file:///games/.hidden/m.swf", "save1", std::nullopt, false, std::nullopt},
        // The edges around the table.
        {kHttps, "save1", std::nullopt, true, "one.two.three/play/m.swf/save1"},
        {"http://one.two.three/m.swf", "save1", std::nullopt, true, std::nullopt},
        {"file:///m.swf", "save1", std::nullopt, true, std::nullopt},
        {"file://server/share/m.swf", "save1", std::nullopt, false, "localhost/share/m.swf/save1"},
        {"file:///m.swf", "save1", std::nullopt, false, "localhost/m.swf/save1"},
        {"file:///", "save1", std::nullopt, false, "localhost//save1"},
        {kHttps, "save1", "/Play", false, std::nullopt},
        {"http://h.test/my%20games/m.swf", "save1", "/my games", false, std::nullopt},
        {"http://h.test/my%20games/m.swf", "save1", "/my%20games", false, "h.test/my%20games/save1"},
        {kHttps, "save1", "", false, std::nullopt},
        {kHttps, ".save", std::nullopt, false, std::nullopt},
        {kHttps, "a/.b", std::nullopt, false, std::nullopt},
        {kHttps, "a.b-c_d", std::nullopt, false, "one.two.three/play/m.swf/a.b-c_d"},
        {kHttps, "s\xC3\xA9", std::nullopt, false, "one.two.three/play/m.swf/s\xC3\xA9"},
        {"HTTPS://User:pw@One.Two.Three:99/m.swf", "x", std::nullopt, false, "one.two.three/m.swf/x"},
        {"data:text/plain,hi", "x", std::nullopt, false, "/text/plain,hi/x"},
        {"not a url", "x", std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + c.name + " " + std::string(c.local_path.value_or("(none)")));
        // Key and refusal are compared in one step, as an expected refusal is an empty optional
        // too.
        EXPECT_EQ(local_shared_object_key(c.url, c.name, c.local_path, c.secure), c.key);
    }
}

TEST(SharedObjectKey, EveryInvalidCharacterIsRefusedWithItsLine) {
    std::string refused = " \"#%&',:;<>?\\~";
    // Added by itself because a zero byte inside the literal would end the string there. The
    // string's size still counts it, so the loop reaches it.
    refused += '\0';  // no file name holds it
    pennon::testing::LogLines log(kSharedObjectKeyTestTarget);
    for (const char c : refused) {
        // The character stands between two letters, so only its own validity is tested and not the
        // rule about how a piece begins.
        const std::string name = std::string("a") + c + "b";
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
        EXPECT_EQ(local_shared_object_key("file:///m.swf", name, std::nullopt, false), std::nullopt);
    }
    const auto lines = log.lines();
    // One line for each refused name, no more and no fewer.
    ASSERT_EQ(lines.size(), refused.size());
    for (const auto& l : lines) EXPECT_EQ(l, "SharedObject::get_local: Invalid character in name");
    // Every other ASCII character is allowed, control characters too (those a
    // key piece may begin with).
    for (int c = 1; c < 0x80; ++c) {
        if (refused.find(static_cast<char>(c)) != std::string::npos) continue;
        const std::string name = std::string("a") + static_cast<char>(c);
        EXPECT_TRUE(local_shared_object_key("file:///m.swf", name, std::nullopt, false)) << c;
    }
}

TEST(SharedObjectKey, EachRefusalWritesItsOneLine) {
    pennon::testing::LogLines log(kSharedObjectKeyTestTarget);
    // The calls trip different checks: an address that does not parse, a secure object for a plain
    // HTTP movie, a local path outside the movie's path, and a piece of the path beginning with a
    // dot.
    EXPECT_FALSE(local_shared_object_key("::", "a", std::nullopt, false));
    EXPECT_FALSE(local_shared_object_key("http://h.test/m.swf", "a", std::nullopt, true));
    EXPECT_FALSE(local_shared_object_key("http://h.test/m.swf", "a", "/x", false));
    EXPECT_FALSE(local_shared_object_key("http://h.test/.x/m.swf", "a", std::nullopt, false));
    EXPECT_FALSE(local_shared_object_key("http://h.test/m.swf", "a", "", false));  // no line
    // Five refusals but four lines, since the empty local path is refused in silence. The lines
    // are compared exactly, so the two spellings of the function's name are pinned as they stand.
    // The last one speaks of .. segments although a single leading dot is enough to cause it.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "SharedObject::get_local: Unable to parse movie URL",
                               "SharedObject.get_local: Tried to load a secure shared object from non-HTTPS origin",
                               "SharedObject.get_local: localPath parameter does not match SWF path",
                               "SharedObject.get_local: Invalid path with .. segments",
                           }));
}

}  // namespace
}  // namespace pennon_core::shared_object
