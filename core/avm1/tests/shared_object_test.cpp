// SharedObject in the headless player: one object per key, flush and
// getSize, the file read back by the shared-object reader and by a fresh
// player, the empty flush that removes the file, clear, and the refusals of
// the AMF guard with their log lines.
#include <gtest/gtest.h>

#include "core/avm1/tests/net_player.hpp"
#include "lso/read.hpp"
#include "testlib/logs/log_lines.hpp"

namespace shared_object_test {

namespace {

using avm1_net_test::Files;
using avm1_net_test::MapStorage;
using avm1_net_test::NetPlayer;

// The map is captured by value in both lambdas, so each player shares ownership of one Files and
// it outlives them: what one player stores, the test and a later player with the same `files` can
// read.
NetPlayer::Options with_storage(const std::shared_ptr<Files>& files) {
    return [files](pennon_loading::testing::HeadlessOptions& o) {
        o.storage = [files] { return std::make_unique<MapStorage>(files); };
    };
}

// Scans the body in file order and gives the first element of that name, or null when none has it,
// which is how a missing member is checked. The pointer points into `file.body`, so `file` must
// stay alive and unchanged while it is used.
const lso_codec::Element* element(const lso_codec::Lso& file, std::string_view name) {
    for (const auto& e : file.body)
        if (e.name == name) return &e;
    return nullptr;
}

TEST(Avm1SharedObject, FlushedDataReadsBackInTheReaderAndAFreshPlayer) {
    // Declared outside the block so that the stored bytes remain once the first player is gone.
    auto files = std::make_shared<Files>();
    {
        // The six traces in order: the same key gives the same object; a name with a space and an
        // empty path both give null; the path "/" gives an object; then getSize is above zero and
        // flush succeeds.
        NetPlayer p(
            "function Foo() {} Object.registerClass('Foo', Foo);"
            "var so = SharedObject.getLocal('save'); trace(so == SharedObject.getLocal('save'));"
            "trace(SharedObject.getLocal('a b')); trace(SharedObject.getLocal('x', ''));"
            "trace(SharedObject.getLocal('y', '/') == null);"
            "so.data.n = 5; so.data.s = 'text'; so.data.list = [1, 'two', {three: 3}];"
            "so.data.when = new Date(86400000); so.data.doc = new XML('<a b=\"1\">t</a>');"
            "var f = new Foo(); f.k = 7; so.data.f = f; so.data.again = so.data.list;"
            "so.data.skip = function () {}; trace(so.getSize() > 0); trace(so.flush());",
            with_storage(files));
        ASSERT_TRUE(p.ok());
        p.step();
        EXPECT_EQ(p.out(), "true\nnull\nnull\nfalse\ntrue\ntrue\n");
    }
    // Counted after the player has gone, so anything it writes on its way out is included. The
    // object `y` was made but given no data, and it leaves no file.
    ASSERT_EQ(files->size(), 1u);
    const auto it = files->find("pennon.test/movie.swf/save");
    ASSERT_NE(it, files->end()) << files->begin()->first;
    lso_codec::read::Reader reader;
    auto file = reader.parse(it->second);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->header.name, "save");
    EXPECT_EQ(file->header.format_version, lso_codec::AmfVersion::AMF0);
    // A function is left out of the file altogether, not written as undefined; the fresh player
    // below therefore reads `d.skip` as undefined.
    EXPECT_EQ(element(*file, "skip"), nullptr);
    const auto* n = element(*file, "n");
    // Each ASSERT checks both presence and type before the value is dereferenced, since a failed
    // one leaves the test at once.
    ASSERT_TRUE(n && n->value->is<lso_codec::val::Number>());
    EXPECT_EQ(n->value->get<lso_codec::val::Number>()->value, 5);
    const auto* when = element(*file, "when");
    ASSERT_TRUE(when && when->value->is<lso_codec::val::Date>());
    EXPECT_EQ(when->value->get<lso_codec::val::Date>()->time, 86400000);
    const auto* doc = element(*file, "doc");
    ASSERT_TRUE(doc && doc->value->is<lso_codec::val::XML>());
    EXPECT_EQ(doc->value->get<lso_codec::val::XML>()->content, "<a b=\"1\">t</a>");
    const auto* f = element(*file, "f");
    ASSERT_TRUE(f && f->value->is<lso_codec::val::Object>());
    ASSERT_TRUE(f->value->get<lso_codec::val::Object>()->class_def);
    EXPECT_EQ(f->value->get<lso_codec::val::Object>()->class_def->name, "Foo");
    const auto* list = element(*file, "list");
    ASSERT_TRUE(list && list->value->is<lso_codec::val::ECMAArray>());
    EXPECT_EQ(list->value->get<lso_codec::val::ECMAArray>()->length, 3u);
    const auto* again = element(*file, "again");
    ASSERT_TRUE(again);
    // The second mention of the array is written as a reference to the first, not as a copy. This
    // is what lets `d.again == d.list` hold in the next player.
    EXPECT_TRUE(again->value->is<lso_codec::val::Reference>());

    {
        // This player never registers Foo, yet `d.f.k` still reads 7. The loop then deletes every
        // member, so the flush has nothing to write: it returns true and getSize gives 0.
        NetPlayer p(
            "var so = SharedObject.getLocal('save'); var d = so.data; trace(d.n); trace(d.s); trace(d.list.length);"
            "trace(d.list[1]); trace(d.list[2].three); trace(d.when.getTime()); trace(d.doc.firstChild.attributes.b);"
            "trace(d.f.k); trace(d.again == d.list); trace(d.skip);"
            "for (var k in d) delete d[k]; trace(so.flush()); trace(so.getSize());",
            with_storage(files));
        ASSERT_TRUE(p.ok());
        p.step();
        EXPECT_EQ(p.out(), "5\ntext\n3\ntwo\n3\n86400000\n1\n7\ntrue\nundefined\ntrue\n0\n");
    }
    // The empty flush took the stored file away: deleted data stays deleted.
    EXPECT_EQ(files->count("pennon.test/movie.swf/save"), 0u);
}

TEST(Avm1SharedObject, ClearRemovesTheFileAndAConstructedObjectFlushesNothing) {
    auto files = std::make_shared<Files>();
    // After clear, `so.data.a` is undefined but getLocal still gives the same object. An object
    // made with `new` has no data: its flush returns true and its size is 0. Calling flush on the
    // prototype gives undefined.
    NetPlayer p(
        "var so = SharedObject.getLocal('c'); so.data.a = 1; trace(so.flush()); trace(so.getSize() > 0);"
        "so.clear(); trace(so.data.a); trace(so == SharedObject.getLocal('c'));"
        "var raw = new SharedObject(); trace(raw.flush()); trace(raw.getSize()); trace(raw.data);"
        "trace(SharedObject.prototype.flush());",
        with_storage(files));
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.out(), "true\ntrue\nundefined\ntrue\ntrue\n0\nundefined\nundefined\n");
    EXPECT_TRUE(files->empty());
}

TEST(Avm1SharedObject, DeepAndOversizedDataAreRefusedWithTheirLogLines) {
    pennon::testing::LogLines log("pennon_core::amf_guard", pennon::testing::LogLines::AllLevels);
    auto files = std::make_shared<Files>();
    // Each refused value is deleted before the next step, so each flush meets one cause: 3000
    // nested objects, then 70000 array elements against a limit of 65535. The last flush, with
    // only `ok` left, shows that a refusal does not stick.
    NetPlayer p(
        "var so = SharedObject.getLocal('r'); var o = {}; var c = o;"
        "for (var i = 0; i < 3000; i++) { c.c = {}; c = c.c; } so.data.deep = o; trace(so.flush()); "
        "trace(so.getSize()); delete so.data.deep;"
        "var a = []; for (var j = 0; j < 70000; j++) a.push(j); so.data.big = a; trace(so.flush());"
        "delete so.data.big; so.data.ok = 1; trace(so.flush());",
        with_storage(files));
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.out(), "false\n0\nfalse\ntrue\n");
    const auto lines = log.lines();
    auto has = [&](std::string_view text) {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("AMF: SharedObject.flush refused: the value nests too deep")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("AMF: SharedObject.flush refused: the write holds more than 65535 values (AMF0)"))
        << ::testing::PrintToString(lines);
    // The one file comes from the last flush.
    EXPECT_EQ(files->size(), 1u);
}

// A ".sol" file of AMF3 members, as an ActionScript 3 movie writes one.
std::vector<std::uint8_t> amf3_sol(const std::string& name,
                                   const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members) {
    // The name's length is two bytes with the high one fixed at 0, so the name must be shorter
    // than 256 bytes.
    std::vector<std::uint8_t> rest = {'T', 'C', 'S', 'O', 0, 4, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(name.size())};
    rest.insert(rest.end(), name.begin(), name.end());
    rest.insert(rest.end(), {0, 0, 0, 3});
    for (const auto& [key, value] : members) {
        // An AMF3 inline string starts with its length shifted left with the low bit set: "refs"
        // gives 4 << 1 | 1 = 9. One byte holds this only for keys shorter than 64 bytes.
        rest.push_back(static_cast<std::uint8_t>(key.size() << 1 | 1));
        rest.insert(rest.end(), key.begin(), key.end());
        rest.insert(rest.end(), value.begin(), value.end());
        rest.push_back(0);
    }
    // The length counts everything after its own four bytes, so it is taken once `rest` is
    // complete, and written high byte first.
    const auto n = static_cast<std::uint32_t>(rest.size());
    std::vector<std::uint8_t> out = {0x00,
                                     0xBF,
                                     static_cast<std::uint8_t>(n >> 24),
                                     static_cast<std::uint8_t>(n >> 16),
                                     static_cast<std::uint8_t>(n >> 8),
                                     static_cast<std::uint8_t>(n)};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// `levels` arrays each holding the next one twice, inline and by reference;
// the first is object `first` of the file (one reference table serves all
// its members).
std::vector<std::uint8_t> arrays_held_twice(int levels, int first) {
    std::vector<std::uint8_t> v;
    // 0x05 is 2 << 1 | 1, two inline elements, and 0x01 ends the empty list of named members. Only
    // the first element follows here; the second comes after the nested arrays.
    for (int k = 0; k < levels; ++k) v.insert(v.end(), {0x09, 0x05, 0x01});
    v.insert(v.end(), {0x09, 0x01, 0x01});
    // Closes the arrays from the innermost outwards. With 23 levels from object 7, the first
    // reference is to object 30, the empty array (byte 60), and the last to object 8 (byte 16). A
    // clear low bit marks a reference, and one byte is enough while first + levels is below 64.
    for (int k = 0; k < levels; ++k) v.insert(v.end(), {0x09, static_cast<std::uint8_t>((first + levels - k) << 1)});
    return v;
}

TEST(Avm1SharedObject, AnAmf3FileKeepsTheIdentityOfWhatItReferences) {
    // Object numbers run on through the members in file order, so an object added to `refs` or
    // `ring` would shift the 7 given to `deep`.
    auto files = std::make_shared<Files>();
    (*files)["pennon.test/movie.swf/graph"] = amf3_sol(
        "graph",
        {// Objects 0 to 4: [[], ref, [date 0], ref, date 5, ref].
         {"refs", {0x09, 0x0D, 0x01, 0x09, 0x01, 0x01, 0x09, 0x02, 0x09, 0x03, 0x01, 0x08, 0x01, 0, 0, 0,    0,   0,
                   0,    0,    0,    0x09, 0x04, 0x08, 0x01, 0x40, 0x14, 0,    0,    0,    0,    0, 0, 0x08, 0x08}},
         // Objects 5 and 6: {self: itself, n: 7, list: [1, "two"] with k: true}.
         {"ring", {0x0A, 0x0B, 0x01, 0x09, 's',  'e', 'l',  'f',  0x0A, 0x0A, 0x03, 'n',  0x04, 0x07, 0x09, 'l', 'i',
                   's',  't',  0x09, 0x05, 0x03, 'k', 0x03, 0x01, 0x04, 0x01, 0x06, 0x07, 't',  'w',  'o',  0x01}},
         // Objects 7 on: copied out, 23 levels would be 2^23 arrays.
         {"deep", arrays_held_twice(23, 7)}});
    // The walk goes down only while both elements are the identical array, so it takes 23 steps
    // and ends at the empty one: "23 0". Had the references been lost, it would stop at an earlier
    // level.
    NetPlayer p(
        "var d = SharedObject.getLocal('graph').data; var a = d.deep; var levels = 0;"
        "while (a.length == 2 && a[0] === a[1]) { a = a[0]; levels++; }"
        "trace(levels + ' ' + a.length);"
        "var r = d.refs; trace(r.length + ' ' + (r[0] === r[1]) + ' ' + (r[2] === r[3]) + ' ' + (r[4] === r[5]) + ' ' +"
        " r[2][0].getTime() + ' ' + r[5].getTime() + ' ' + (r[0] === r[2]));"
        "var o = d.ring; trace((o.self === o) + ' ' + o.n + ' ' + o.list.length + ' ' + o.list[1] + ' ' + o.list.k);",
        with_storage(files));
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.out(), "23 0\n6 true true true 0 5 false\ntrue 7 2 two true\n");
}

}  // namespace

namespace {

// What the movie did not flush is written when the player goes.
TEST(Avm1SharedObject, ThePlayerFlushesWhenItGoes) {
    auto files = std::make_shared<Files>();
    {
        NetPlayer p("var so = SharedObject.getLocal('late'); so.data.v = 'kept'; trace('set');", with_storage(files));
        ASSERT_TRUE(p.ok());
        p.step();
        // Checked while the player is still alive, to show that setting data alone stores nothing;
        // the file appears only after the block ends.
        EXPECT_TRUE(files->empty());
    }
    EXPECT_EQ(files->count("pennon.test/movie.swf/late"), 1u);
    NetPlayer again("trace(SharedObject.getLocal('late').data.v);", with_storage(files));
    ASSERT_TRUE(again.ok());
    again.step();
    EXPECT_EQ(again.out(), "kept\n");
}

}  // namespace

}  // namespace shared_object_test
