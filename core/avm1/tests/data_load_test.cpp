// LoadVars and XML loading in the headless player: files iconv writes in
// UTF-16 of both byte orders with a mark, UTF-8 with and without one, and
// Windows-1252 under System.useCodepage; the order of onHTTPStatus, onData
// and onLoad with the loading properties; and the requests sendAndLoad and
// send make, read back from the recording navigator. Form text and query
// strings without a player.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"
#include "core/avm1/tests/net_player.hpp"

namespace data_load_test {

namespace {

using avm1_net_test::NetPlayer;

// The mark is printf's own format, so its octal escapes become raw bytes, while the text is an
// argument to `%s` and keeps its percent signs: `%C3` reaches the file as written. The mark is
// written apart because iconv adds none for UTF-16LE or UTF-16BE. Both strings sit in single shell
// quotes, so neither may hold one.
void iconv_file(const std::filesystem::path& dir, const std::string& name, const std::string& mark,
                const std::string& to, const std::string& text) {
    const std::string cmd = "{ printf '" + mark + "'; printf '%s' '" + text + "' | iconv -f UTF-8 -t " + to + "; } > " +
                            (dir / name).string();
    // The status is that of iconv, last in the pipe, so text the target encoding cannot hold fails
    // here. The assertion returns from this helper alone; the calling test goes on.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST(Avm1DataLoad, LoadVarsTextsInEveryEncodingAndTheEventOrder) {
    NetPlayer p(
        "var files = ['le.txt', 'be.txt', 'u8mark.txt', 'u8.txt', 'cp.txt', 'missing.txt']; var at = 0;"
        "function next() {"
        "  if (at == files.length) return; var name = files[at]; at = at + 1;"
        "  if (name == 'cp.txt') System.useCodepage = true;"
        "  var lv = new LoadVars();"
        "  lv.onHTTPStatus = function (s) { trace(name + ' status ' + s + ' ' + this.loaded + ' ' + "
        "this.getBytesTotal()); };"
        "  lv.onData = function (src) { trace(name + ' data ' + src); LoadVars.prototype.onData.call(this, src); };"
        "  lv.onLoad = function (ok) { trace(name + ' load ' + ok + ' ' + this.v + ' ' + this.w + ' ' + this.loaded + "
        "' ' "
        "+ this.getBytesLoaded()); System.useCodepage = false; next(); };"
        "  trace(name + ' ' + lv.load(name) + ' ' + lv.loaded + ' ' + lv.getBytesLoaded() + ' ' + lv.getBytesTotal());"
        "}"
        "next();");
    ASSERT_TRUE(p.ok());
    // These are 17 characters, one of them two bytes long in UTF-8: 18 bytes plain, 21 with the
    // three-byte mark, and 36 in UTF-16 (34 and a two-byte mark). The byte totals expected below
    // count the mark, though the text given to onData has none.
    const std::string text = "v=caf\xc3\xa9&w=%C3%BC+x";
    iconv_file(p.folder(), "le.txt", "\\377\\376", "UTF-16LE", text);
    iconv_file(p.folder(), "be.txt", "\\376\\377", "UTF-16BE", text);
    iconv_file(p.folder(), "u8mark.txt", "\\357\\273\\277", "UTF-8", text);
    iconv_file(p.folder(), "u8.txt", "", "UTF-8", text);
    // Here the raw letter is one byte, making 12 in all, and `%FC` is a single Windows-1252 byte,
    // so escapes too must be decoded by the codepage.
    iconv_file(p.folder(), "cp.txt", "", "WINDOWS-1252", "v=caf\xc3\xa9&w=%FC");
    p.step(3);
    const std::string expected =
        "le.txt true false 0 undefined\n"
        "le.txt status 200 false 36\n"
        "le.txt data v=caf\xc3\xa9&w=%C3%BC+x\n"
        "le.txt load true caf\xc3\xa9 \xc3\xbc x true 36\n"
        "be.txt true false 0 undefined\n"
        "be.txt status 200 false 36\n"
        "be.txt data v=caf\xc3\xa9&w=%C3%BC+x\n"
        "be.txt load true caf\xc3\xa9 \xc3\xbc x true 36\n"
        "u8mark.txt true false 0 undefined\n"
        "u8mark.txt status 200 false 21\n"
        "u8mark.txt data v=caf\xc3\xa9&w=%C3%BC+x\n"
        "u8mark.txt load true caf\xc3\xa9 \xc3\xbc x true 21\n"
        "u8.txt true false 0 undefined\n"
        "u8.txt status 200 false 18\n"
        "u8.txt data v=caf\xc3\xa9&w=%C3%BC+x\n"
        "u8.txt load true caf\xc3\xa9 \xc3\xbc x true 18\n"
        "cp.txt true false 0 undefined\n"
        "cp.txt status 200 false 12\n"
        "cp.txt data v=caf\xc3\xa9&w=%FC\n"
        "cp.txt load true caf\xc3\xa9 \xc3\xbc true 12\n"
        "missing.txt true false 0 undefined\n"
        "missing.txt status 404 false undefined\n"
        "missing.txt data undefined\n"
        "missing.txt load false undefined undefined false 0\n";
    EXPECT_EQ(p.out(), expected);
}

// ignoreWhite matters to the path read in onLoad: without it the line break and space before `<b>`
// would be the root's first child. The text has 23 characters, so the file has 46 bytes and a
// two-byte mark, 48.
TEST(Avm1DataLoad, XmlLoadParsesTheDecodedText) {
    NetPlayer p(
        "var x = new XML(); x.ignoreWhite = true;"
        "x.onHTTPStatus = function (s) { trace('status ' + s); };"
        "x.onLoad = function (ok) { trace('load ' + ok + ' ' + this.status + ' ' + this.firstChild.attributes.a + ' ' "
        "+ "
        "this.firstChild.firstChild.firstChild.nodeValue + ' ' + this.loaded + ' ' + this.getBytesTotal()); };"
        "trace(x.load('doc.xml') + ' ' + x.loaded + ' ' + x.getBytesLoaded());");
    ASSERT_TRUE(p.ok());
    iconv_file(p.folder(), "doc.xml", "\\377\\376", "UTF-16LE", "<r a=\"\xc3\xa9\">\n <b>\xc3\xbc</b></r>");
    p.step(2);
    EXPECT_EQ(p.out(), "true false 0\nstatus 200\nload true 0 \xc3\xa9 \xc3\xbc true 48\n");
}

TEST(Avm1DataLoad, RequestsOfSendAndLoadAndSend) {
    NetPlayer p(
        "var o = new LoadVars(); o.x = 'a b&c'; var target = new LoadVars();"
        "trace(o.sendAndLoad('post.txt', target, 'POST')); trace(target.loaded + ' ' + o.loaded);"
        "var empty = new LoadVars(); empty.sendAndLoad('get.txt', target, 'get'); empty.sendAndLoad('get.txt?q=1', "
        "target, 'GET');"
        "trace(o.sendAndLoad('u')); trace(o.toString());"
        "var doc = new XML('<?xml version=\"1.0\"?><a k=\"1\">t</a>'); var into = new XML();"
        "doc.sendAndLoad('xml.txt', into); trace(doc.loaded + ' ' + into.loaded);"
        "o.send('page.html', '_blank', 'GET');");
    ASSERT_TRUE(p.ok());
    p.step();
    // The two classes differ in whose `loaded` reads false after sendAndLoad: the target's for
    // LoadVars, the sender's for XML. A call without a target returns false. toString writes a
    // space as `%20`, unlike the `+` of the posted body.
    EXPECT_EQ(p.out(), "true\nfalse undefined\nfalse\nx=a%20b%26c\nfalse undefined\n");
    // The movie's own request comes first.
    const auto& all = p.navigator().requests();
    // The movie and four sendAndLoad calls make five; the call without a target and send() add
    // nothing to this list.
    ASSERT_EQ(all.size(), 5u);
    const std::vector<pennon_loading::testing::TestNavigator::Recorded> r(all.begin() + 1, all.end());
    auto body = [](const pennon_core::Request& q) {
        return q.body ? std::string(q.body->first.begin(), q.body->first.end()) : std::string("<none>");
    };
    EXPECT_EQ(r[0].request.method, pennon_core::NavigationMethod::Post);
    EXPECT_EQ(body(r[0].request), "x=a+b%26c");
    EXPECT_EQ(r[0].request.body->second, "application/x-www-form-urlencoded");
    // The sender has no variables, yet the `?` is still added; a URL that already has a query gets
    // `&` instead.
    EXPECT_EQ(r[1].request.url, "get.txt?");
    EXPECT_EQ(body(r[1].request), "<none>");
    EXPECT_EQ(r[2].request.url, "get.txt?q=1&");
    EXPECT_EQ(r[3].request.method, pennon_core::NavigationMethod::Post);
    // The XML declaration of the source is left out of the body.
    EXPECT_EQ(body(r[3].request), "<a k=\"1\">t</a>");
    EXPECT_EQ(r[3].request.body->second, "application/x-www-form-urlencoded");
    const auto& nav = p.navigator().navigations();
    ASSERT_EQ(nav.size(), 1u);
    EXPECT_EQ(nav[0].url, "page.html");
    EXPECT_EQ(nav[0].target, "_blank");
    ASSERT_TRUE(nav[0].form);
    EXPECT_EQ(nav[0].form->method, pennon_core::NavigationMethod::Get);
    // send() hands its variables to the navigation as they are, neither escaped nor joined to the
    // URL.
    ASSERT_EQ(nav[0].form->variables.size(), 1u);
    EXPECT_EQ(nav[0].form->variables[0].second, "a b&c");
}

TEST(Avm1DataLoad, FormTextDecodeAndQueryStrings) {
    // Edge cases of decoding: an empty piece between two `&` is passed over, a cut escape such as
    // `%2` stays as text, a name without `=` gets an empty value, and `%00` ends the value. In the
    // last case a null or undefined source calls onLoad(false) without touching `loaded`, which is
    // why the third line still shows true from the empty string before it.
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"var v = new LoadVars(); v.decode('a=1&&b=%41%2&c'); trace(v.a + '|' + v.b + '|' + v.c + '|');", "1|A%2||\n"},
        {"var v = new LoadVars(); v.decode('p=a+b&q=%2B&e=%C3%A9&z=x%00y'); trace(v.p + '|' + v.q + '|' + "
         "v.e.charCodeAt(0) + '|' + v.z);",
         "a b|+|233|x\n"},
        {"System.useCodepage = true; var v = new LoadVars(); v.decode('e=%C3%A9'); trace(v.e.length); "
         "System.useCodepage = false;",
         "2\n"},
        {"var v = new LoadVars(); trace(v.toString() + '|'); v.x = 'a b&c'; trace(v); trace(v.decode()); "
         "trace(v.load()); trace(v.send());",
         "|\nx=a%20b%26c\nfalse\nfalse\nfalse\n"},
        {"var v = new LoadVars(); v.onLoad = function (ok) { trace('load ' + ok + ' ' + this.loaded); }; "
         "v.onData(null); "
         "v.onData(''); v.onData();",
         "load false undefined\nload true true\nload false true\n"},
    };
    for (const auto& c : cases) {
        const auto r = avm1_machine_test::run_program(avm1_twin::compile(c.source), 8);
        EXPECT_EQ(r.joined(), c.expected) << c.source;
    }
}

}  // namespace

}  // namespace data_load_test
