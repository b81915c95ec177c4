// The assembler: every action kind read back through the action reader,
// labels, function flags, Try layouts, movies with every kind of block, the
// command-line tool, and errors that name their line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "avm1asm/avm1asm.hpp"
#include "swf/avm1/read.hpp"
#include "swf/avm1/tests/action_support.hpp"
#include "swf/container.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/button_sound.hpp"
#include "swf/types/place_object.hpp"
#include "swf/types/text.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1asm_test {

namespace {

using avm1asm::assemble_block;
using avm1asm::Bytes;
using bytecode_test::describe_block;
using swf::avm1::types::ActionKind;

// Checks the assembler by reading its output back: blocks are decoded by the action reader and
// printed as text, and movies are unpacked and listed tag by tag. Where the exact layout matters,
// raw bytes are compared instead. The tables pair a source with its expected text, bytes or error,
// and the helpers here turn a source into that form. The last test runs the built command-line
// tool and compares its files with what the library returns for the same source.
Bytes block_of(std::string_view source) {
    auto b = assemble_block(source);
    EXPECT_TRUE(b) << source << ": " << b.error().to_string();
    return b ? *b : Bytes{};
}

std::string read_back(std::string_view source) { return describe_block(block_of(source)); }

// The kinds of every action in a block, nested bodies included.
void collect_kinds(std::span<const std::uint8_t> block, std::set<ActionKind>& kinds) {
    using namespace swf::avm1::types;
    // Reads as version 10, the newest the assembler accepts.
    swf::avm1::read::Reader r(block, 10);
    while (!r.empty()) {
        auto a = r.read_action();
        // ASSERT macros return from the function, so this helper has to be void and hands its
        // result back through `kinds`. A failed read also ends the loop here, before `a` is used.
        ASSERT_TRUE(a);
        kinds.insert(a->kind);
        // Bodies come back as byte spans inside their parent action, so each is walked by a
        // recursive call.
        if (auto p = a->get<DefineFunction>()) collect_kinds(p->actions, kinds);
        if (auto p = a->get<DefineFunction2>()) collect_kinds(p->actions, kinds);
        if (auto p = a->get<With>()) collect_kinds(p->actions, kinds);
        if (auto p = a->get<Try>()) {
            collect_kinds(p->try_actions, kinds);
            // `second` is the catch body; a Try without a catch or finally part has nothing to
            // walk there.
            if (p->catch_) collect_kinds(p->catch_->second, kinds);
            if (p->finally_actions) collect_kinds(*p->finally_actions, kinds);
        }
    }
}

// The sources go through the assembler and then the reader, and both loops add the kinds they meet
// to one set. The final count compares that set with Unknown + 1, which relies on Unknown being
// the last enumerator, so a new kind without a case makes the test fail.
TEST(Avm1Asm, EveryActionKindReadsBackEqual) {
    struct Case {
        const char* source;
        const char* read;
    };
    // The expected text is the reader's form, not the source: separators, spacing and number
    // styles may differ. Flag names collapse to one number, as in Get|LoadVariables to 0x81. The
    // first Raw case is a whole action by hand: code 0x96, length 2, then type 5 and value 1,
    // which reads as Push true.
    const Case cases[] = {
        {"GotoFrame 5", "GotoFrame 5"},
        {"GetUrl \"http://a/b\" \"_blank\"", "GetUrl 'http://a/b' '_blank'"},
        {"StoreRegister 3", "StoreRegister r3"},
        {"StoreRegister r:255", "StoreRegister r255"},
        {"ConstantPool \"a\", \"bc\" \"\"", "ConstantPool 'a' 'bc' ''"},
        {"ConstantPool", "ConstantPool"},
        {"WaitForFrame 7 2", "WaitForFrame 7 skip 2"},
        {"SetTarget \"/clip\"", "SetTarget '/clip'"},
        {"GotoLabel \"intro\"", "GotoLabel 'intro'"},
        {"WaitForFrame2 4", "WaitForFrame2 skip 4"},
        {"With {\n Stop\n Play\n}", "With {\n  Stop\n  Play\n}"},
        {"Jump -5", "Jump -5"},
        {"If 12", "If 12"},
        {"GetUrl2 Post|TargetIsClip", "GetUrl2 flags 0x42"},
        {"GetUrl2 Get|LoadVariables", "GetUrl2 flags 0x81"},
        {"GetUrl2 0", "GetUrl2 flags 0x0"},
        {"GotoFrame2 play scene 10", "GotoFrame2 play true scene 10"},
        {"GotoFrame2 stop", "GotoFrame2 play false scene 0"},
        {"Call", "Call"},
        {"Op 0xA0 01 02 03", "Unknown(160) 3 bytes"},
        {"Op 0x70", "Unknown(112) 0 bytes"},
        {"Raw 96 02 00 05 01", "Push true"},
        {"Raw 0x960200 0501 07", "Push true\nStop"},
        {"DefineFunction \"f\" (a, b) {\n  Return\n}", "DefineFunction 'f' (a, b) {\n  Return\n}"},
        {"DefineFunction () {\n}", "DefineFunction '' () {\n}"},
        {"DefineFunction2 \"g\" regs=4 flags=PreloadThis (r:2 x, y) {\n Pop\n}",
         "DefineFunction2 'g' regs 4 flags 0x1 (x:r2, y:r0) {\n  Pop\n}"},
        {"Try {\n Stop\n} catch \"e\" {\n Play\n} finally {\n Stop\n}",
         "Try {\n  Stop\n} catch 'e' {\n  Play\n} finally {\n  Stop\n}"},
        {"Try {\n} catch r:7 {\n Throw\n}", "Try {\n} catch r7 {\n  Throw\n}"},
        {"Try {\n Pop\n} finally {\n}", "Try {\n  Pop\n} finally {\n}"},
        {"Push \"a\", 1, 1.5, f:2.5, true, false, null, undefined, r:3, c:4, c16:300",
         "Push 'a', int 1, double 1.5, float 2.5, true, false, null, undefined, r3, pool[4], pool[300]"},
        {"Push -2147483648 2147483648 d:7 i:-1 -0.0 NaN -Infinity 1e300 0x10 \"q\\\"\\n\\x41\"",
         "Push int -2147483648, double 2147483648, double 7, int -1, double -0, double nan, double -inf, "
         "double 1e+300, int 16, 'q\"\nA'"},
    };
    std::set<ActionKind> kinds;
    for (const auto& c : cases) {
        const Bytes b = block_of(c.source);
        // The printer ends each action with a newline, which the table leaves off.
        EXPECT_EQ(describe_block(b), std::string(c.read) + "\n") << c.source;
        collect_kinds(b, kinds);
    }
    // Every action without a payload, by its reader name.
#define SWF_AVM1_X(name, code)                               \
    if (code < 0x80 || code == 0x9E) {                       \
        const Bytes b = block_of(#name);                     \
        EXPECT_EQ(describe_block(b), #name "\n");            \
        EXPECT_EQ(b.size(), code < 0x80 ? 1u : 3u) << #name; \
        collect_kinds(b, kinds);                             \
    }
    // Expands the check above once for each opcode. Codes below 0x80 are a single byte; 0x9E has a
    // 16-bit length even with no payload, hence three bytes. The remaining codes carry operands,
    // so they need a row in the table.
    SWF_AVM1_OPCODES(SWF_AVM1_X)
#undef SWF_AVM1_X
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(ActionKind::Unknown) + 1) << "a kind has no case";
}

// Branch offsets count from the end of the branch action. In the second source the outer jump
// skips an empty-named function's 8-byte header and its 5-byte body, 13 in all, while the inner
// jump goes back over its own 5 bytes.
TEST(Avm1Asm, LabelsResolveBothWaysWithinTheirBody) {
    // Push 1 is eight bytes: If ends at 13, Jump at 18.
    const Bytes b = block_of(
        "top:\n"
        "Push 1\n"
        "If done\n"
        "Jump top\n"
        "done:\n"
        "Stop\n");
    // `done` is at 18, so the If holds 18 - 13 = 5, and `top` is at 0, so the Jump holds 0 - 18 =
    // -18.
    EXPECT_EQ(describe_block(b), "Push int 1\nIf 5\nJump -18\nStop\n");

    // A label at the very end, and labels of a function body kept to it.
    EXPECT_EQ(read_back("Jump end\nDefineFunction () {\n again:\n Jump again\n}\nend:"),
              "Jump 13\nDefineFunction '' () {\n  Jump -5\n}\n");
    auto outer = assemble_block("out:\nDefineFunction () {\n Jump out\n}");
    // Must stop the test on failure, because error() may not be called on a result that holds a
    // value.
    ASSERT_FALSE(outer);
    EXPECT_EQ(outer.error().to_string(), "line 3: unknown label 'out'");

    // A jump over more than 32 KiB is refused.
    std::string far = "Jump far\n";
    // Each Pop is one byte, so the label lies 33000 bytes ahead, past the 32767 a signed 16-bit
    // offset can hold.
    for (int i = 0; i < 33000; ++i) far += "Pop\n";
    far += "far:\n";
    auto refused = assemble_block(far);
    ASSERT_FALSE(refused);
    // The line named is the Jump's, not that of the label it cannot reach.
    EXPECT_EQ(refused.error().to_string(), "line 1: branch out of range");
}

// Runs one function through every flag spelling, then pins the byte layout once.
TEST(Avm1Asm, DefineFunction2FlagsAndRegisters) {
    struct Case {
        const char* flags;
        std::uint16_t bits;
    };
    // Names joined by '|' are ORed: 0x1 | 0x100 | 0x20 = 0x121. The last row gives the flags as a
    // number, and 0x1FF is the nine named bits together.
    const Case cases[] = {
        {"PreloadThis", 0x1},      {"SuppressThis", 0x2},
        {"PreloadArguments", 0x4}, {"SuppressArguments", 0x8},
        {"PreloadSuper", 0x10},    {"SuppressSuper", 0x20},
        {"PreloadRoot", 0x40},     {"PreloadParent", 0x80},
        {"PreloadGlobal", 0x100},  {"PreloadThis|PreloadGlobal|SuppressSuper", 0x121},
        {"0x1FF", 0x1FF},
    };
    for (const auto& c : cases) {
        const Bytes b =
            block_of(std::string("DefineFunction2 \"f\" regs=5 flags=") + c.flags + " (r:1 a, r:4 b, c) {\n Return\n}");
        swf::avm1::read::Reader r(b, 10);
        auto a = r.read_action();
        ASSERT_TRUE(a);
        const auto* f = a->get<swf::avm1::types::DefineFunction2>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->flags.bits, c.bits) << c.flags;
        EXPECT_EQ(f->register_count, 5);
        ASSERT_EQ(f->params.size(), 3u);
        EXPECT_EQ(f->params[0].register_index, 1);
        EXPECT_EQ(f->params[0].name, "a");
        EXPECT_EQ(f->params[1].register_index, 4);
        // A parameter written without r:N gets register 0, meaning it is passed as a named
        // variable.
        EXPECT_EQ(f->params[2].register_index, 0);
        EXPECT_EQ(f->params[2].name, "c");
        ASSERT_EQ(f->actions.size(), 1u);
        // Nothing may remain after the function, which shows that its body size was written
        // correctly.
        EXPECT_TRUE(r.empty());
    }
    // The declared length covers the fields; the body follows it.
    const Bytes b = block_of("DefineFunction2 \"\" (r:1 a) {\n Pop\n Pop\n}");
    // The length 11 is made up of the empty name (1), parameter count (2), register count (1),
    // flags (2), one parameter with its register and name (3) and body size (2). The two Pop
    // bytes, 0x17, lie outside it. With regs and flags left out, those fields are zero.
    const Bytes expected = {0x8E, 11, 0, 0, 1, 0, 0, 0, 0, 1, 'a', 0, 2, 0, 0x17, 0x17};
    EXPECT_EQ(b, expected);
}

// The reader's text does not show sizes or flag bits, so the header bytes are compared directly.
TEST(Avm1Asm, TryWritesItsSizesAndCatchVariable) {
    struct Case {
        const char* source;
        Bytes header;  // flags, three sizes, the catch variable
    };
    // The length covers one flag byte, three 16-bit sizes and the catch variable: 1 + 6 + 4 = 11
    // for "err" with its NUL, 8 for a register or an empty name. Flag bit 1 marks a catch, 2 a
    // finally and 4 a catch into a register, so the register row has 1 + 4 = 5. Without a named
    // variable an empty name is still written, as the last two rows show.
    const Case cases[] = {
        {"Try {\n Pop\n Pop\n} catch \"err\" {\n Stop\n} finally {\n Play\n Play\n Play\n}",
         {0x8F, 11, 0, 3, 2, 0, 1, 0, 3, 0, 'e', 'r', 'r', 0}},
        {"Try {\n Pop\n} catch r:9 {\n}", {0x8F, 8, 0, 5, 1, 0, 0, 0, 0, 0, 9}},
        {"Try {\n} finally {\n Stop\n}", {0x8F, 8, 0, 2, 0, 0, 0, 0, 1, 0, 0}},
        {"Try {\n Pop\n} catch {\n Pop\n}", {0x8F, 8, 0, 1, 1, 0, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Bytes b = block_of(c.source);
        // Guards the iterator arithmetic on the next line against a block shorter than the header.
        ASSERT_GE(b.size(), c.header.size());
        EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(c.header.size())), c.header) << c.source;
        // The bodies follow the header, and the reader ends where the block does.
        swf::avm1::read::Reader r(b, 10);
        // One read takes the header and all three bodies, so wrong sizes would leave bytes over or
        // make the read fail.
        ASSERT_TRUE(r.read_action());
        EXPECT_TRUE(r.empty()) << c.source;
    }
    // Bodies nest, each with its own closing line.
    EXPECT_EQ(read_back("Try {\n With {\n  Try {\n  } finally {\n   Pop\n  }\n }\n} catch e {\n Stop\n}"),
              "Try {\n  With {\n    Try {\n    } finally {\n      Pop\n    }\n  }\n} catch 'e' {\n  Stop\n}\n");
}

// The message is compared in full, so rewording an error or changing its line number means
// updating this table.
TEST(Avm1Asm, ErrorsNameTheirLine) {
    struct Case {
        const char* source;
        const char* error;
    };
    // Some rows settle which line is blamed. A repeated label is reported where it appears again,
    // with the first line in the message. An unclosed body is reported at its opening line, 3
    // here, because blank lines count.
    const Case cases[] = {
        {"Stop\nFrobnicate", "line 2: unknown action 'Frobnicate'"},
        {"Push", "line 1: Push needs a value"},
        {"Push 1 2\nPush banana", "line 2: unknown push value 'banana'"},
        {"Push r:256", "line 1: index out of range 0..255"},
        {"Push c16:65536", "line 1: index out of range 0..65535"},
        {"Push \"open", "line 1: unterminated string"},
        {"Push \"a\\x00\"", "line 1: a string cannot hold NUL"},
        {"Stop 1", "line 1: unexpected '1'"},
        {"GotoFrame 70000", "line 1: a frame 70000 is out of range 0..65535"},
        {"Jump nowhere", "line 1: unknown label 'nowhere'"},
        {"a:\nStop\na:", "line 3: label 'a' already defined on line 1"},
        {"\n\nWith {\n Stop\n", "line 3: missing '}'"},
        {"Stop\n}", "line 2: unexpected '}'"},
        {"DefineFunction2 flags=PreloadEverything () {\n}", "line 1: unknown flag 'PreloadEverything'"},
        {"Raw 9", "line 1: bad hex bytes '9'"},
        {"Raw zz", "line 1: bad hex byte 'zz'"},
        {"Op 0x07 01", "line 1: a code below 0x80 has no payload"},
        {"GotoFrame2 pause", "line 1: expected play or stop, found 'pause'"},
        {"Try {\n} catch {\n} junk", "line 3: unexpected 'junk'"},
        {".frame", "line 1: directives belong to movies, not blocks"},
    };
    for (const auto& c : cases) {
        auto b = assemble_block(c.source);
        ASSERT_FALSE(b) << c.source;
        EXPECT_EQ(b.error().to_string(), c.error) << c.source;
    }
}

// What a movie holds, in tag order, with every block read back.
std::vector<std::string> movie_outline(const Bytes& file) {
    // Each entry is one tag, or one event or condition record listed straight after the tag that
    // owns it.
    std::vector<std::string> out;
    auto buf = swf::read::decompress_swf(file);
    EXPECT_TRUE(buf);
    // The function returns a value, so it cannot use ASSERT; the early return keeps the empty
    // result from being read.
    if (!buf) return out;
    out.push_back(fmt::format("version {} frames {}", buf->header.header.version, buf->header.header.num_frames));
    swf::read::Reader reader(buf->data, buf->header.header.version);
    auto walked = swf::tag_utils::decode_tags(
        reader, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) -> swf::tag_utils::HandlerResult {
            using swf::TagCode;
            switch (code) {
                case TagCode::ShowFrame: out.push_back("ShowFrame"); break;
                // The body of DoAction is nothing but actions, while DoInitAction starts with a
                // sprite id and needs its own reader.
                case TagCode::DoAction: out.push_back("DoAction\n" + describe_block(body.as_slice())); break;
                case TagCode::DoInitAction: {
                    auto t = body.read_do_init_action();
                    EXPECT_TRUE(t);
                    out.push_back(fmt::format("DoInitAction {}\n", t->id) + describe_block(t->action_data));
                    break;
                }
                case TagCode::DefineSprite:
                    out.push_back(fmt::format("DefineSprite {}", body.read_u16().value()));
                    break;
                case TagCode::FrameLabel: out.push_back("FrameLabel " + std::string(body.read_str()->as_view())); break;
                case TagCode::ExportAssets: {
                    // Count and id are read into locals first because function arguments have no
                    // fixed evaluation order, and these reads must follow the file's order.
                    const auto count = body.read_u16().value();
                    const auto id = body.read_u16().value();
                    out.push_back(fmt::format("ExportAssets {} {} {}", count, id, body.read_str()->as_view()));
                    break;
                }
                case TagCode::PlaceObject2: {
                    auto p = body.read_place_object_2_or_3(2);
                    EXPECT_TRUE(p);
                    std::string line = fmt::format("PlaceObject2 {} at {}", p->action.id, p->depth);
                    if (p->name) line += " '" + std::string(p->name->as_view()) + "'";
                    out.push_back(line);
                    if (p->clip_actions) {
                        for (const auto& r : p->clip_actions->records) {
                            // Events without a key print as key 0, which keeps the expected text
                            // uniform.
                            out.push_back(
                                fmt::format("  events {:#x} key {}\n", r.events.bits, r.key_code.value_or(0)) +
                                describe_block(r.action_data));
                        }
                    }
                    break;
                }
                case TagCode::DefineButton2: {
                    auto b = body.read_define_button_2();
                    EXPECT_TRUE(b);
                    out.push_back(fmt::format("DefineButton2 {}", b->id));
                    // The key shares the condition word, so the mask drops it and it is printed
                    // apart: 0x8200 shows as conditions 0x0 key 65.
                    for (const auto& a : b->actions)
                        out.push_back(fmt::format("  conditions {:#x} key {}\n", a.conditions & 0x1FF, a.key_code()) +
                                      describe_block(a.action_data));
                    break;
                }
                case TagCode::End: out.push_back("End"); return swf::tag_utils::ControlFlow::Exit;
                // An unexpected tag is still listed by number, so it makes the comparison fail
                // instead of passing unseen.
                default: out.push_back(fmt::format("tag {}", static_cast<int>(code)));
            }
            return swf::tag_utils::ControlFlow::Continue;
        });
    EXPECT_TRUE(walked);
    return out;
}

// Covers each sink in one source. Frame code is interrupted by .init and resumes after .label, and
// id 3 is named by .init, .place and .export. The comment line before .version does not count as
// content, and no .frame closes the last frame.
constexpr const char* kMovie =
    "; frame 1: a script, an init block, a clip with two events and a button\n"
    ".version 6\n"
    "Push \"one\"\n"
    "Trace\n"
    ".init 3\n"
    "Push \"init\"\n"
    "Trace\n"
    ".label start\n"
    "Push \"more of frame one\"\n"
    "Trace\n"
    ".place 3 1 clip\n"
    ".onClipEvent load|enterFrame\n"
    "Play\n"
    ".onClipEvent keyPress key=13\n"
    "Stop\n"
    ".button 4 2\n"
    ".on overDownToOverUp\n"
    "NextFrame\n"
    ".on keyPress key=65\n"
    "PreviousFrame\n"
    ".export 3 Thing\n"
    ".frame\n"
    ".action\n"
    "Stop\n";

TEST(Avm1Asm, MoviesLayOutEveryKindOfBlock) {
    auto movie = avm1asm::assemble_movie(kMovie);
    ASSERT_TRUE(movie) << movie.error().to_string();
    // Both pieces of frame code share the first DoAction, which keeps the place of the first
    // piece, ahead of the sprite. Sprite 3 is defined once although two directives ask for it. The
    // events are 0x1 | 0x2 = 0x3. Of the two ShowFrame tags, the first comes from .frame and the
    // second is added at the end.
    const std::vector<std::string> expected = {
        "version 6 frames 2",
        "DoAction\nPush 'one'\nTrace\nPush 'more of frame one'\nTrace\nEnd\n",
        "DefineSprite 3",
        "DoInitAction 3\nPush 'init'\nTrace\nEnd\n",
        "FrameLabel start",
        "PlaceObject2 3 at 1 'clip'",
        "  events 0x3 key 0\nPlay\nEnd\n",
        "  events 0x20000 key 13\nStop\nEnd\n",
        "DefineButton2 4",
        "  conditions 0x8 key 0\nNextFrame\nEnd\n",
        "  conditions 0x0 key 65\nPreviousFrame\nEnd\n",
        "PlaceObject2 4 at 2",
        "ExportAssets 1 3 Thing",
        "ShowFrame",
        "DoAction\nStop\nEnd\n",
        "ShowFrame",
        "End",
    };
    EXPECT_EQ(movie_outline(*movie), expected);

    // Every version from 4 to 10; clip events need 5 (16-bit event words below 6).
    for (int v = 4; v <= 10; ++v) {
        // Here the version comes from the argument, whereas the source above sets its own.
        auto m = avm1asm::assemble_movie("Push 1\nTrace", static_cast<std::uint8_t>(v));
        ASSERT_TRUE(m);
        EXPECT_EQ(movie_outline(*m)[0], fmt::format("version {} frames 1", v));
    }
    auto v5 = avm1asm::assemble_movie(".version 5\n.place 1 1\n.onClipEvent mouseUp|unload\nStop");
    ASSERT_TRUE(v5);
    // Entry 3 follows the version line, the sprite and its placement. The bits are mouseUp 0x20 |
    // unload 0x4 = 0x24.
    EXPECT_EQ(movie_outline(*v5)[3], "  events 0x24 key 0\nStop\nEnd\n");

    struct Bad {
        const char* source;
        const char* error;
    };
    const Bad bad[] = {
        {"Stop\n.version 6", "line 2: .version comes before everything else"},
        {".version 11", "line 1: versions 4 to 10 are supported"},
        {".version 4\n.place 1 1\n.onClipEvent load", "line 3: clip events need version 5 or later"},
        {".onClipEvent load", "line 1: .onClipEvent needs a .place before it"},
        {".button 1 1\n.on hover", "line 2: unknown button condition 'hover'"},
        {".place 1 1\n.onClipEvent load\nPush", "line 3: Push needs a value"},
        {".teleport", "line 1: unknown directive '.teleport'"},
    };
    for (const auto& b : bad) {
        auto m = avm1asm::assemble_movie(b.source);
        ASSERT_FALSE(m) << b.source;
        EXPECT_EQ(m.error().to_string(), b.error) << b.source;
    }
}

TEST(Avm1Asm, CommandLineWritesMoviesAndBlocks) {
    testlib::TempFolder dir("avm1asm");
    const std::string src = (dir.path / "movie.asm").string();
    // The temporary stream closes at the end of the statement, so the source is on disk before the
    // tool starts.
    std::ofstream(src) << kMovie;
    const std::string out = (dir.path / "movie.swf").string();
    ASSERT_EQ(std::system((std::string(AVM1ASM_CLI) + " " + src + " " + out).c_str()), 0);
    // The library's own result is the reference, so this test covers just the tool's argument
    // handling and file writing.
    const Bytes movie = *avm1asm::assemble_movie(kMovie);
    EXPECT_EQ(testlib::read_file(out), std::string(movie.begin(), movie.end()));

    const std::string block_src = (dir.path / "block.asm").string();
    std::ofstream(block_src) << "Push 1\nTrace\n";
    // Writes over the movie from the first run; the comparison below also shows that nothing of
    // the longer file is left behind.
    ASSERT_EQ(std::system((std::string(AVM1ASM_CLI) + " --block " + block_src + " " + out).c_str()), 0);
    const Bytes block = *assemble_block("Push 1\nTrace\n");
    EXPECT_EQ(testlib::read_file(out), std::string(block.begin(), block.end()));

    // Trace takes no operand, so the second line is the faulty one.
    std::ofstream(block_src) << "Push 1\nTrace 2\n";
    const std::string err = (dir.path / "err.txt").string();
    const int status =
        std::system((std::string(AVM1ASM_CLI) + " --block " + block_src + " " + out + " 2>" + err).c_str());
    // system() returns a wait status, from which the macro takes the exit code; 65 is the tool's
    // code for source that does not assemble.
    EXPECT_EQ(WEXITSTATUS(status), 65);
    // The tool prints path, line and message joined by colons, without the word "line" that
    // to_string() adds.
    EXPECT_EQ(testlib::read_file(err), block_src + ":2: unexpected '2'\n");
}

}  // namespace

}  // namespace avm1asm_test
