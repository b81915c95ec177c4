// String's and TextFormat's members as a movie in the player sees them: the
// prototypes' for-in order, attributes and kinds, String's missing ASnative
// class, and TextFormat's accessors put on the prototype of the first format
// made for it (by the constructor or by a text field), not at start-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_class_census_test {

namespace {

// What the movie of `js` at `version` traces in its first frame.
std::string run_in_player(const std::string& js, int version) {
    // The result holds either the movie's bytes or an error, so it has to be tested before it is
    // dereferenced.
    auto movie = avm1asm::assemble_movie(".version " + std::to_string(version) + "\n" + avm1_twin::compile(js));
    EXPECT_TRUE(movie) << movie.error().to_string();
    // EXPECT_TRUE only records the failure and carries on. This return keeps the code below from
    // reading the bytes of a movie that was not made.
    if (!movie) return {};
    testlib::TempFolder dir("avm1-class-census");
    const auto path = dir.path / "census.swf";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the player opens it. Binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie->data()), static_cast<std::streamsize>(movie->size()));
    // Only standard output is compared, so the player's messages on standard error are dropped.
    const std::string command = std::string(HARNESS_EXE) + " --trace " + path.string() + " 1 2>/dev/null";
    std::string out;
    // If the player cannot be started, `out` stays empty and the caller's comparison with its
    // non-empty expectation fails.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        // The buffer has no terminating zero, so exactly the `n` bytes read are appended; a count
        // of zero ends the loop.
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // pclose waits for the player and gives its exit status, so a crash or an error code fails
        // the test even when the traces are right.
        EXPECT_EQ(pclose(p), 0);
    }
    return out;
}

// The comma after each name leaves an object without enumerable members as an empty string and
// makes the order visible.
constexpr const char* kKeys = "function keys(o) { var s = ''; for (var k in o) s += k + ','; return s; }\n";

TEST(Avm1ClassCensus, StringsMembersAndASnativeClass) {
    // The members start hidden from for-in, so the first trace is a bare "|"; ASSetPropFlags then
    // clears bit 1 with a null name list, which means all members. pop drops the empty piece that
    // split leaves after the last comma. Each member is overwritten and put back before its delete
    // is tried, so that the write probe does not spoil the later ones.
    const std::string js = std::string(kKeys) + R"(
        var sp = String.prototype;
        trace(keys(sp) + "|" + keys(String));
        var sa = "";
        for (var i = 0; i < 16; i++) sa += typeof ASnative(251, i) + ",";
        trace(sa);
        ASSetPropFlags(sp, null, 0, 1);
        ASSetPropFlags(String, null, 0, 1);
        var names = keys(sp).split(",");
        names.pop();
        trace(names.join(",") + "|" + keys(String));
        var kinds = "";
        var ro = "";
        var dd = "";
        for (var i = 0; i < names.length; i++) {
            var n = names[i];
            kinds += typeof sp[n] + ",";
            var old = sp[n];
            sp[n] = 1;
            ro += (sp[n] === 1 ? "w" : "r");
            sp[n] = old;
            dd += (delete sp[n] ? "d" : "k");
        }
        trace(kinds);
        trace(ro + " " + dd);
    )";
    const std::string undefined16 =
        "undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined,"
        "undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined,\n";
    const std::string want =
        "|\n" + undefined16 +
        "substr,split,substring,slice,lastIndexOf,indexOf,concat,charCodeAt,charAt,toLowerCase,toUpperCase,"
        "toString,valueOf,constructor,__proto__|fromCharCode,__proto__,constructor,prototype,\n"
        "function,function,function,function,function,function,function,function,function,function,function,"
        "function,function,function,object,\n"
        "wwwwwwwwwwwwwww kkkkkkkkkkkkkkk\n";
    for (const int version : {6, 8}) EXPECT_EQ(run_in_player(js, version), want) << "SWF " << version;
}

TEST(Avm1ClassCensus, TextFormatsAccessorsComeWithTheFirstFormatOfAPrototype) {
    // The order of steps matters. The prototype is listed before and after the first format, then
    // `size` is deleted from it: the second format must not bring `size` back, yet gets its own
    // getTextExtent. Replacing the prototype with p2 starts afresh, and p2 stays empty until
    // getTextFormat makes a format for it.
    const std::string js = std::string(kKeys) + R"(
        var tp = TextFormat.prototype;
        trace(keys(tp) + "|" + tp.hasOwnProperty("font") + " " + typeof tp.getTextExtent + "|" + keys(TextFormat));
        var f = new TextFormat("Serif", 12);
        trace(keys(tp));
        trace(keys(f));
        trace(f.hasOwnProperty("getTextExtent") + " " + f.hasOwnProperty("font") + " " +
              f.isPropertyEnumerable("getTextExtent") + " " + tp.isPropertyEnumerable("font"));
        trace((delete tp.size) + " " + (delete f.getTextExtent) + " " + f.hasOwnProperty("getTextExtent"));
        var f2 = new TextFormat();
        trace(tp.hasOwnProperty("size") + " " + f2.hasOwnProperty("getTextExtent"));
        var p2 = new Object();
        TextFormat.prototype = p2;
        trace(keys(p2));
        _root.createTextField("t", 1, 0, 0, 100, 20);
        var g = _root.t.getTextFormat();
        trace(keys(p2) + "|" + (g.__proto__ == p2));
    )";
    const std::string accessors =
        "letterSpacing,kerning,display,bullet,tabStops,blockIndent,leading,indent,rightMargin,leftMargin,align,"
        "underline,italic,bold,target,url,color,size,font,";
    // The format's own for-in gives the prototype's accessors first and then getTextExtent. The
    // lone line break before the last list is the empty trace of p2.
    const std::string want = "|false undefined|\n" + accessors + "\n" + accessors + "getTextExtent,\n" +
                             "true false true true\ntrue true false\nfalse true\n\n" + accessors + "|true\n";
    for (const int version : {6, 8}) EXPECT_EQ(run_in_player(js, version), want) << "SWF " << version;
}

}  // namespace

}  // namespace avm1_class_census_test
