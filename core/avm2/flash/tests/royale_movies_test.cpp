// Movies the Apache Royale compiler made against the library's public API
// (tests/royale/make.sh) load and run through the whole player: a NetStream
// subclass overriding play2 and publish, a reader of URLStream, the events
// and devices of the library's newer classes, the stage's full-screen
// change, stores into typed places, classes bound to library symbols,
// E4X feed reading and its names' namespaces, the time dates and timers tell, package functions naming their movie's
// classes, describeType's tags, names and aliases, QName and Namespace strings, AMF3 traits, XML printing, the natives'
// result types, as3corelib's own unit tests, the Royale framework's stock quote example, MXML applications built
// against the framework's SWCs a shell loading its level into application domains and the undeclared names of
// non-strict code; errors raised by natives name them in their stack traces; a movie's event prints the names it
// declares through formatToString.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "built_movie.hpp"
#include "harness_run.hpp"
#include "testlib/files/temp_folder.hpp"

namespace royale_movies_test {
namespace {

std::string movie(const std::string& name) { return std::string(AVM2_FLASH_ROYALE) + "/" + name + ".swf"; }

struct Case {
    const char* movie;
    int frames;
    std::vector<std::string> traces;
    const char* flags = "";
};

const Case kCases[] = {
    {"NetStreamOverride",
     3,
     {"override play2 clip.flv switch -2 -1", "override publish live null", "bufferTime 2.5 inBufferSeek false fps 0",
      "base play2 returned; info null", "onPeerConnect true", "done"}},
    {"UrlStreamRead",
     10,
     {"connected before false", "connected after load true", "close threw 2029", "progress 60/60",
      "complete available 60 connected false", "magic PNNN int -123456 short 48879", "rest 50 first 7 left 0",
      "ioError ioError connected false"}},
    {"EventsAndDevices",
     2,
     {"[FullScreenEvent type=\"fullScreen\" bubbles=false cancelable=false eventPhase=2 fullScreen=true "
      "interactive=true] true false",
      "sampleData 4096 0", "gestureZoom true update 1 1.5 0.5 false", "camera false null microphone null",
      "morph true sound true", "mouseLeave rightClick true 2 0", "accessibility first null"}},
    // Objects stored where a primitive type is declared convert through
    // valueOf or toString, and what those throw is caught by the script;
    // the stage holds the root movie's LoaderInfo.
    {"TypedStores",
     2,
     {"int 7,0,7 uint 7 Number 7.5 String seven", "plain Number NaN String [object Object]",
      "int caught no number kept 0", "String caught no text", "other stores 7,7,3,7 7.5,2.5 seven 7 7.5",
      "slots 7 seven", "slot caught no number kept 7", "root.loaderInfo true parameters true",
      "stage.loaderInfo true same true bytesLoaded true url true"}},
    // Children named like XML methods read as children (the methods are
    // AS3's), in filters too; a default xml namespace holds for plain names
    // until the function that set it returns.
    {"E4xFeeds",
     2,
     {"children name apple, text red, length 3, typeof xml", "filter price 7, count 1, list names 2",
      "methods localName item, children 4, list length 2",
      "default namespace b 1 k, descendants 1, filter 1, plain child 0, first text k", "after return plain b 1",
      "after throw thrown plain b 1"}},
    // E4X edits: a string appended after an element child becomes an element
    // of its name, `*::*` takes no text, a node read twice is one XML value,
    // also for indexOf and lastIndexOf, an appended attribute list makes a
    // child of the attribute's name; an appended text is told to listeners
    // as set on its node, then as added.
    {"XmlEdits",
     2,
     {"append <root><test><something/></test><test>t</test></root> | <root>t</root> | <root>a<e/><e>b</e></root>",
      "names qualified 3 all 5 children 5", "same true true true other false false", "search 1 0 0 1 copy -1 -1",
      "attributes <dest><hen/><att>v</att>v</dest>",
      "heard textSet current=true target=text same=false value=test detail=null | nodeAdded current=true "
      "target=element same=true value=xml text detail=null | textSet current=true target=text same=false value=v "
      "detail=null | nodeAdded current=true target=element same=true value=xml text detail=null | nodeAdded "
      "current=true target=element same=true value=xml element detail=null"}},
    // Names find nodes by namespace as feed queries write them: a QName its
    // URI alone (main: `private::link` and `protected::link` found all four
    // links), other names the nodes of no namespace as well; a default xml
    // namespace joins an attribute name's namespaces.
    {"XmlNames",
     2,
     {"open 1 atom 3 both 4", "qualified 2 public 1 any 4 private 0 protected 1",
      "child qname 3 string 1 descendants 2", "default 1 2 none2,o2"}},
    // new Date() and getTimer() tell one time, in the harness as on the
    // desktop (main: the date moved 73 ms less than the timer); no timeout
    // runs before its delay by getTimer (main: 10 ms ran at once, 100 at 83).
    {"ClockDeltas", 10, {"short timeout on time", "timer moved, date agrees, on time"}},
    // A package function reads a class of its own movie however it is called.
    {"PackageFunctions", 2, {"direct item 1", "value item 2", "closure item 3", "callback item 5"}},
    // A class's own tags, kept by the compiler, are in describeType: at the
    // top for an instance, in <factory/> for the class.
    {"ClassTags",
     2,
     {"instance Suite,RunWith runner org.example.SuiteRunner", "class top 0 factory Suite,RunWith",
      "plain 0 method Test", "nested Inspectable"}},
    // describeType names a Vector class as its instances and carries a
    // registered alias; an alias moved to another class leaves the first,
    // whose objects are then written without one.
    {"DescribeNames",
     2,
     {"vector class __AS3__.vec::Vector.<uint> instance __AS3__.vec::Vector.<uint> of objects "
      "__AS3__.vec::Vector.<flash.display::Sprite>",
      "alias instance app.Point class app.Point factory 0 String myStringAlias", "no alias 0",
      "moved 0 app.Point true read Object"}},
    // QName and Namespace answer toString and valueOf in the AS3 namespace
    // (typed receivers) and through their prototype (untyped ones); a QName
    // made without a namespace (or an undefined one) is in the default xml
    // namespace, and one of a QName copies it.
    {"NameStrings",
     2,
     {"typed http://example.org/a::item true http://example.org/n http://example.org/n",
      "untyped http://example.org/a::item true http://example.org/n http://example.org/n", "json {\"k\":\"u::k\"}",
      "undefined namespace test::something null 0", "default namespace foo::x foo null http://b foo::w after 0",
      "other receiver 1004"}},
    // A movie's event prints the names it declares through formatToString,
    // in a SWF above version 9 as well (main: #1069 for "info", the names a
    // later version defines being hidden from the library's own lookups).
    {"EventStrings",
     2,
     {"[NoteEvent type=\"load\" info=7 extra=\"two\"]", "[NoteEvent type=\"load\" info=7 extra=\"two+\"]",
      "heard [NoteEvent type=\"load\" info=7 extra=\"two\"]",
      "[Event type=\"plain\" bubbles=true cancelable=false eventPhase=2]"}},
    // AMF3 trait references per class; [Transient] members are not written.
    {"AmfTraits",
     2,
     {"two classes 24: 9,5,1,10,19,1,21,116,101,115,116,70,105,101,108,100,49,6,1,10,19,1,0,3",
      "one class 23: 9,5,1,10,19,1,21,116,101,115,116,70,105,101,108,100,49,6,1,10,1,6,1",
      "plain objects 17: 9,5,1,10,11,1,3,97,4,1,1,10,1,0,4,2,1",
      "transient kept k dropped undefined accessor undefined", "array lengths amf0 100 5 amf3 0 2"}},
    // An XML's toString follows prettyPrinting and prettyIndent.
    {"XmlPrinting",
     2,
     {"off <root name=\"foo\"><baz name=\"baz1\"/><baz name=\"baz2\"/></root> | <root name=\"foo\"><baz "
      "name=\"baz1\"/><baz name=\"baz2\"/></root> | <root name=\"foo\"><baz name=\"baz1\"/><baz name=\"baz2\"/></root>",
      "after setSettings <root name=\"foo\"><baz name=\"baz1\"/><baz name=\"baz2\"/></root>",
      "indent 1 <root name=\"foo\">/ <baz name=\"baz1\"/>/ <baz name=\"baz2\"/>/</root>", "settings 3 3 false true",
      "untyped reset 2 true true 2", "class names 0", "simple text list baz1baz2 any namespace 2"}},
    // The library's natives have their declared result types for the
    // compiler: inherited getters meet an interface, one is overridden, and
    // the members of typed receivers are bound from them; Transform's
    // matrix3D setter is overridden with the framework's signature; a space
    // justifier's word spacings keep their order.
    {"NativeSignatures",
     2,
     {"interface stage true parent true loaderInfo true", "loaded true url true stage 200x200",
      "push 3 split 3 fixed 3.14 upper X,Y,Z", "stage videos 0 context null", "bitmap 7x5 bounds 7x5 data 7",
      "tab stops 1 at 20", "override parent true asked 1", "transform override sets 1 matrix3D null",
      "spacing 0.5 1 1.5", "clone 1.25 2 3 true allButLast", "refused 2004,2004,2004,2004,2004,2004 left 1.25 2 3"}},
    // as3corelib's unit tests, compiled from its sources: hashes, image
    // encoders, URIs, JSON, dates, strings and numbers.
    // Its hash tests of long binary inputs each run past the 15 s script limit
    // in the sanitizers' build on a busy machine (about 10 s all told here).
    {"CoreLibTests", 24, {"as3corelib: 122 passed, 0 failed"}, "--script-timeout=240"},
    // The stage's full-screen change reaches scripts as a FullScreenEvent.
    // Names a movie built without strict mode never declares live on its
    // script's global: stored there, found again from any method.
    {"LooseGlobals", 2, {"stored 5 1 8 later 5", "unset 1065", "count 2 undefined"}},
    {"FullScreenChange",
     5,
     {"event fullScreen is FullScreenEvent true fullScreen true interactive true state fullScreenInteractive stage "
      "200x200",
      "event fullScreen is FullScreenEvent true fullScreen false interactive true state normal stage 200x200"}},
};

TEST(RoyaleMovies, LoadVerifyAndTraceThroughThePlayer) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.movie);
        const flash_test::HarnessRun run = flash_test::run_harness(movie(c.movie), c.frames, false, c.flags);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.traces, c.traces) << run.errors;
        EXPECT_EQ(run.errors.find("VerifyError"), std::string::npos) << run.errors;
    }
}

// The Royale framework's stock quote example, built from the framework's
// sources for SWF: its radio buttons, check box and drop-down list answer
// clicks, and what they change reaches the model and the bound text input.
TEST(RoyaleMovies, FrameworkExampleAnswersItsControls) {
    const flash_test::HarnessRun run = flash_test::run_harness(
        movie("RoyaleStocks"), 40, false, "'--input=" + std::string(AVM2_FLASH_ROYALE) + "/RoyaleStocks.input'");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.traces, (std::vector<std::string>{"field Price, symbol ADBE, list ADBE, all data false",
                                                    "field Change, symbol ADBE, list ADBE, all data false",
                                                    "field Change, symbol ADBE, list ADBE, all data true",
                                                    "field Change, symbol GOOG, list GOOG, all data true"}))
        << run.errors;
    EXPECT_EQ(run.errors.find("Error running AVM"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("Error dispatching event"), std::string::npos) << run.errors;
}

// An MXML application built for SWF against the framework's SWCs, as an SDK
// user builds it: the compiler's styles class is there, so its label takes
// its colour from the application's style block and its button its view
// from the framework's defaults.css, and a click reaches the application.
TEST(RoyaleMovies, MxmlApplicationTakesItsStylesAndAnswersClicks) {
    const flash_test::HarnessRun run = flash_test::run_harness(
        movie("MxmlStyles"), 20, false, "'--input=" + std::string(AVM2_FLASH_ROYALE) + "/MxmlStyles.input'");
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string styles =
        ", color 16711680, button view org.apache.royale.html.beads::CSSTextButtonView, measured true";
    EXPECT_EQ(run.traces, (std::vector<std::string>{"complete: text Hello" + styles, "click: text Pressed" + styles}))
        << run.errors;
}

// The framework's own MXML examples run their start without a script error:
// lists filled from MXML and from code, and a data grid whose cells load
// pictures and place them.
TEST(RoyaleMovies, FrameworkMxmlExamplesStartCleanly) {
    for (const char* example : {"ListExample", "DataGridExample"}) {
        const flash_test::HarnessRun run = flash_test::run_harness(movie(example), 30);
        EXPECT_EQ(run.status, 0) << example << run.errors;
        for (const char* fault : {"Error running AVM", "Error dispatching event", "Error during movie loading"})
            EXPECT_EQ(run.errors.find(fault), std::string::npos) << example << ": " << fault << "\n" << run.errors;
    }
}

// A shell loads a level compiled against one of the shell's classes (an
// external library): without a context, into a child of its domain (by URL
// and from bytes) the level sees the shell's classes and keeps its own; into
// the shell's own domain its classes land there, and unloadAndStop of that
// level leaves the shell's timer running. The level's constructor, before
// "init", reads its own URL: the file for a URL load, a numbered one for bytes.
TEST(RoyaleMovies, LoadedLevelsRunInTheDomainTheirLoaderGives) {
    const flash_test::HarnessRun run = flash_test::run_harness(movie("DomainsShell"), 40);
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string child_level = "level: has parent true, sees ShellShared true, greet shell says hi, made 1, url ";
    const std::string apart =
        ": content has LevelThing true, shell getDefinitionByName #1065, shell has LevelThing false, content parent "
        "is shell true";
    EXPECT_EQ(run.traces,
              (std::vector<std::string>{
                  "shell: parent null true, greet shell says hi", child_level + "DomainsLevel.swf", "url none" + apart,
                  child_level + "DomainsLevel.swf", "url child" + apart, child_level + "1", "bytes none" + apart,
                  child_level + "1", "bytes child" + apart,
                  "level: has parent false, sees ShellShared true, greet shell says hi, made 1, url DomainsLevel.swf",
                  "url current: content has LevelThing true, shell getDefinitionByName true, shell has LevelThing "
                  "true, content parent is shell false",
                  "shell timer fired", "done"}))
        << run.errors;
}

// An error a library native raises names the native above its callers, in
// getStackTrace and in the log of a listener that does not catch it.
TEST(RoyaleMovies, RaisedErrorsNameTheNativeThatRaisedThem) {
    const flash_test::HarnessRun run = flash_test::run_harness(movie("RaiseStacks"), 2);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.traces,
              (std::vector<std::string>{
                  "removeChild ArgumentError: Error #2025: The supplied DisplayObject must be a child of the caller. | "
                  "at flash.display::DisplayObjectContainer/removeChild() | at RaiseStacks/removeStranger() | at "
                  "RaiseStacks()",
                  "readInt EOFError: Error #2030: End of file was encountered. | at flash.utils::ByteArray/readInt() | "
                  "at RaiseStacks/readPastEnd() | at RaiseStacks()",
                  "null TypeError: Error #1009: Cannot access a property or method of a null object reference. "
                  "(accessing field: x) | at RaiseStacks()",
                  "listener"}))
        << run.errors;
    const std::string logged =
        "Error dispatching event \"enterFrame\": EOFError: Error #2030: End of file was encountered.\n\tat "
        "flash.utils::ByteArray/readInt()\n\tat RaiseStacks/readPastEnd()\n\tat RaiseStacks/onFrame()";
    EXPECT_NE(run.errors.find(logged), std::string::npos) << run.errors;
}

// The members that are not implemented say so, once each, by their names.
TEST(RoyaleMovies, UnimplementedMembersAreLoggedAsStubs) {
    const flash_test::HarnessRun run = flash_test::run_harness(movie("NetStreamOverride"), 3);
    for (const char* stub :
         {"Encountered stub: AVM2 flash.net.NetStream.play2()", "Encountered stub: AVM2 flash.net.NetStream.publish()",
          "Encountered stub: AVM2 flash.net.NetStream.currentFPS getter"}) {
        const auto first = run.errors.find(stub);
        EXPECT_NE(first, std::string::npos) << stub << "\n" << run.errors;
        EXPECT_EQ(run.errors.find(stub, first + 1), std::string::npos) << stub;
    }
    const flash_test::HarnessRun stream = flash_test::run_harness(movie("UrlStreamRead"), 10);
    EXPECT_NE(stream.errors.find("Encountered stub: AVM2 flash.net.URLStream constructor streaming support"),
              std::string::npos)
        << stream.errors;
}

// A morph shape of the timeline gets a MorphShape object; scripts cannot make one.
TEST(RoyaleMovies, TimelineMorphShapesAreMorphShapeObjects) {
    const avm2_run::Movie program = avm2_run::read_movie(movie("MorphShapeObjects"));
    ASSERT_FALSE(program.abc.empty());
    swfbuild::MovieBuilder mb(10);
    mb.stage(100, 80).frame_rate(24).file_attributes(0x08);
    swfbuild::MorphShapeBuilder morph(2, 8);
    morph.bounds({0, 400, 0, 400}, {0, 800, 0, 400});
    const auto fill = morph.fill(swfbuild::Fill::solid({0, 0, 255, 255}), swfbuild::Fill::solid({255, 0, 0, 255}));
    morph.start_edges().move_to(0, 0).fill1(fill).line_to(400, 0).line_to(0, 400).line_to(-400, 0).line_to(0, -400);
    morph.end_edges().move_to(0, 0).line_to(800, 0).line_to(0, 400).line_to(-800, 0).line_to(0, -400);
    mb.raw(morph.code(), morph.body(), true);
    for (std::size_t i = 0; i < program.abc.size(); ++i) mb.do_abc2(program.abc_flags[i], "", program.abc[i]);
    mb.symbol_class({{0, program.document_class}});
    swfbuild::Place p;
    p.depth = 1;
    p.id = 8;
    p.ratio = 0;
    mb.place(p).show_frame();
    testlib::TempFolder dir("royale-morph");
    const auto path = dir.path / "morph.swf";
    flash_test::write_movie(mb, path);
    const flash_test::HarnessRun run = flash_test::run_harness(path.string(), 3);
    EXPECT_EQ(run.traces,
              (std::vector<std::string>{"children 1 class flash.display::MorphShape is MorphShape true width 20",
                                        "construct threw 2012"}))
        << run.errors;
}

// A zlib stream of one stored block, as a lossless bitmap tag holds it.
swfbuild::Bytes zlib_stored(const swfbuild::Bytes& data) {
    swfbuild::Bytes out = {0x78, 0x01, 0x01};
    const auto n = static_cast<std::uint16_t>(data.size());
    for (std::uint16_t v : {n, static_cast<std::uint16_t>(~n)}) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = (b << 16) | a;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

// The program's classes bound to a sprite of one red 100x50 rectangle, a
// three-frame sprite of it, a button showing it and a 3x2 bitmap.
std::filesystem::path linked_symbols_movie(const testlib::TempFolder& dir) {
    const avm2_run::Movie program = avm2_run::read_movie(movie("LinkedSymbols"));
    swfbuild::MovieBuilder mb(10);
    mb.stage(200, 150).frame_rate(24).file_attributes(0x08).background({255, 255, 255, 255});
    swfbuild::ShapeBuilder rect(1, 1);
    rect.bounds({0, 2000, 0, 1000});
    const auto red = rect.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    rect.move_to(0, 0).fill1(red).line_to(2000, 0).line_to(0, 1000).line_to(-2000, 0).line_to(0, -1000);
    mb.define_shape(rect);
    swfbuild::Place at1;
    at1.depth = 1;
    at1.id = 1;
    swfbuild::TagStream box;
    box.place(at1).show_frame().end();
    mb.define_sprite(2, box);
    swfbuild::TagStream strip;
    strip.place(at1).show_frame().show_frame().show_frame().end();
    mb.define_sprite(3, strip);
    mb.define_button_2(4, {{0x01 | 0x08, 1, 1}});
    // 3x2 premultiplied ARGB: opaque red, green, blue, then three half-transparent greys.
    swfbuild::Bytes pixels = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255};
    for (int i = 0; i < 3; ++i) pixels.insert(pixels.end(), {128, 32, 32, 32});
    swfbuild::Bytes bits = {5, 0, 5, 3, 0, 2, 0};
    const auto packed = zlib_stored(pixels);
    bits.insert(bits.end(), packed.begin(), packed.end());
    mb.raw(36, bits, true);
    for (std::size_t i = 0; i < program.abc.size(); ++i) mb.do_abc2(program.abc_flags[i], "", program.abc[i]);
    mb.symbol_class({{0, program.document_class},
                     {2, "linked.Box"},
                     {3, "linked.Strip"},
                     {4, "linked.Knob"},
                     {5, "linked.Pic"},
                     {5, "linked.PicView"}});
    mb.show_frame().show_frame().end();
    const auto path = dir.path / "linked.swf";
    flash_test::write_movie(mb, path);
    return path;
}

// `new` of a class bound to a library symbol holds the symbol's content as
// soon as the constructor's super() returned: a sprite's first frame with
// its bounds (which engines size bitmaps by), a subclass's through its bound
// superclass, several frames with a frame script the constructor
// registered, a button's states, a bitmap's pixels at its size.
TEST(RoyaleMovies, ClassesBoundToSymbolsMakeTheSymbolsContent) {
    testlib::TempFolder dir("royale-linked");
    const auto path = linked_symbols_movie(dir);
    const flash_test::HarnessRun run = flash_test::run_harness(path.string(), 3);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.traces, (std::vector<std::string>{
                              "box 1 100x50 Box true",
                              "bounds 0 0 100 50",
                              "drawn 100x50 ffff0000",
                              "subbox 1 100x50 SubBox true",
                              "strip in constructor: frames 3 children 1 frame 1",
                              "strip 3 1 1",
                              "knob true 100x50 Knob true",
                              "pic 3x2 ffff0000 80404040",
                              "picview 3x2 true",
                              "strip frame script 2 children 1",
                          }))
        << run.errors;
    EXPECT_EQ(run.errors.find(" error "), std::string::npos) << run.errors;
}

// The ABC as a later SDK writes it: version 47.16, with a float pool of
// `floats` four-byte entries after the doubles.
std::vector<std::uint8_t> as_abc_47_16(const std::vector<std::uint8_t>& abc, std::uint32_t floats) {
    std::size_t at = 4;
    const auto u30 = [&] {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint8_t b = abc.at(at++);
            v |= std::uint32_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) break;
        }
        return v;
    };
    for (int pool = 0; pool < 2; ++pool)  // ints, uints
        for (std::uint32_t n = u30(), i = 1; i < n; ++i) u30();
    const std::uint32_t doubles = u30();
    at += 8 * std::size_t{doubles > 0 ? doubles - 1 : 0};
    std::vector<std::uint8_t> out(abc.begin(), abc.begin() + static_cast<std::ptrdiff_t>(at));
    out[0] = 16;
    out[1] = 0;
    out[2] = 47;
    out[3] = 0;
    out.push_back(static_cast<std::uint8_t>(floats == 0 ? 0 : floats + 1));
    for (std::uint32_t i = 0; i < floats; ++i) out.insert(out.end(), {0, 0, 0x80, 0x3F});
    out.insert(out.end(), abc.begin() + static_cast<std::ptrdiff_t>(at), abc.end());
    return out;
}

// A movie of SWF 51 whose ABC is 47.16 runs as the same code of 46.16 does;
// one that does hold float constants is refused as corrupt, saying why.
TEST(RoyaleMovies, Abc47_16MoviesRunAndFloatConstantsAreRefused) {
    const avm2_run::Movie program = avm2_run::read_movie(movie("E4xFeeds"));
    ASSERT_FALSE(program.abc.empty());
    testlib::TempFolder dir("royale-abc47");
    for (const std::uint32_t floats : {0u, 1u}) {
        SCOPED_TRACE(floats);
        swfbuild::MovieBuilder mb(51);
        mb.stage(100, 80).frame_rate(24).file_attributes(0x08);
        for (std::size_t i = 0; i < program.abc.size(); ++i)
            mb.do_abc2(program.abc_flags[i], "", as_abc_47_16(program.abc[i], floats));
        mb.symbol_class({{0, program.document_class}});
        mb.show_frame();
        const auto path = dir.path / ("abc47_" + std::to_string(floats) + ".swf");
        flash_test::write_movie(mb, path);
        const flash_test::HarnessRun run = flash_test::run_harness(path.string(), 2);
        if (floats == 0) {
            ASSERT_FALSE(run.traces.empty()) << run.errors;
            EXPECT_EQ(run.traces.front(), "children name apple, text red, length 3, typeof xml") << run.errors;
            EXPECT_EQ(run.errors.find("VerifyError"), std::string::npos) << run.errors;
        } else {
            EXPECT_TRUE(run.traces.empty() || run.traces == std::vector<std::string>{""}) << run.traces.front();
            EXPECT_NE(run.errors.find("ABC block refused: The float constant pool holds 1 entries; float constants "
                                      "are not supported"),
                      std::string::npos)
                << run.errors;
            EXPECT_NE(run.errors.find("Error #1107"), std::string::npos) << run.errors;
        }
    }
}

}  // namespace
}  // namespace royale_movies_test
