// The library movie's XML encoding of ExternalInterface both ways: values
// written by _toXML and _argumentsToXML are parsed by the XML class, and the
// parsed nodes read back by _toAS.
#include <gtest/gtest.h>

#include "core/avm1/tests/net_player.hpp"

namespace external_xml_test {

namespace {

using avm1_net_test::NetPlayer;

TEST(Avm1ExternalXml, WrittenThenParsedThenReadBack) {
    NetPlayer p(
        "var EI = flash.external.ExternalInterface;"
        "function back(v) { var x = EI._toXML(v); var d = new XML(x); var r = EI._toAS(d.firstChild);"
        "  trace(x + ' | ' + d.status + ' ' + d.firstChild.nodeName + ' | ' + r + ' ' + typeof r); }"
        "back(5); back(-0.25); back(true); back(false); back(null); back(undefined); back('plain words');"
        "back('a<b & \\'c\\''); back([1, 'two']); back({k: 'v'});"
        "function args() { return EI._argumentsToXML(arguments); }"
        "var a = new XML(args('skipped', 7, 'x>y', [true]));"
        "trace(a.toString() + ' | ' + a.firstChild.childNodes.length + ' ' + a.firstChild.childNodes[1].nodeName + ' '"
        "  + EI._toAS(a.firstChild.childNodes[1]));");
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.out(),
              "<number>5</number> | 0 number | 5 number\n"
              "<number>-0.25</number> | 0 number | -0.25 number\n"
              "<true/> | 0 true | true boolean\n"
              "<false/> | 0 false | false boolean\n"
              "<null/> | 0 null | null null\n"
              "<undefined/> | 0 undefined | undefined undefined\n"
              "<string>plain words</string> | 0 string | plain words string\n"
              // The text node's own text is read back, its entities as written.
              "<string>a&lt;b &amp; &apos;c&apos;</string> | 0 string | a&lt;b &amp; &apos;c&apos; string\n"
              // Arrays and objects read back as new empty ones.
              "<array><property id=\"0\"><number>1</number></property><property id=\"1\"><string>two</string>"
              "</property></array> | 0 array |  object\n"
              "<object><property id=\"k\"><string>v</string></property></object> | 0 object | [object Object] "
              "object\n"
              // The parsed document writes its empty element back with a space.
              "<arguments><number>7</number><string>x&gt;y</string><array><property id=\"0\"><true /></property>"
              "</array></arguments> | 3 string x&gt;y\n");
}

}  // namespace

}  // namespace external_xml_test
