// Reads and calls of a global from function bodies of every shape (no
// local scope object, a local scope, waiting parameters, one of them of the
// name, a local declared later, one body defined on two timelines, closures
// of one body over two chains) agree with the same read or call by a name
// made at run time (never cached) after each change the general lookup sees:
// a variable of the name on either timeline, a getter and a watcher on
// _global, the global deleted, put back and made a function, __resolve, the
// name's case, a child clip renamed to the name, with.
#include <string>
#include <vector>

#include "core/avm1/tests/clip_player.hpp"
#include "core/avm1/tests/lookup_probes.hpp"

namespace global_reads_test {

namespace {

using avm1_clips::ClipPlayer;

// Traces "<cached>|<general>" reads of vx: the pool's first name, then "v"
// and "x" added (by the Trace action: a call of `trace` would find __resolve).
constexpr const char* kProbe =
    " Push c:0\n GetVariable\n Push \"|\"\n StringAdd\n Push \"v\", \"x\"\n StringAdd\n GetVariable\n StringAdd\n"
    " Trace\n"
    // Then "<cached call>|<general call>" of vx, as a function.
    " Push 0, c:0\n CallFunction\n Push \"|\"\n StringAdd\n Push 0, \"v\", \"x\"\n StringAdd\n CallFunction\n"
    " StringAdd\n Trace\n";

std::string copy_to_global(const char* method) {
    return std::string("Push \"_global\"\nGetVariable\nPush \"") + method +
           "\", \"Object\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"" + method +
           "\"\nGetMember\nSetMember\n";
}

std::string functions() {
    const std::string p = kProbe;
    return "ConstantPool \"vx\"\n"
           // No local scope object: the chain is the timeline's.
           "DefineFunction2 \"p\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n" +
           p +
           "}\n"
           // A local scope object for each call.
           "DefineFunction \"q\" () {\n" +
           p +
           "}\n"
           // Waiting parameters, none of the name; then one of it.
           "DefineFunction2 \"r\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 a) {\n" +
           p +
           "}\n"
           "DefineFunction \"s\" (vx) {\n" +
           p +
           "}\n"
           // Parameters waiting in the call's frame (the body keeps its
           // names), none of the name.
           "DefineFunction \"u\" (a) {\n" +
           p +
           " SetTarget \"\"\n}\n"
           // A local of the name declared once _global.mk is set.
           "DefineFunction \"t\" () {\n" +
           p +
           " Push \"_global\"\n GetVariable\n Push \"mk\"\n GetMember\n Not\n If t_skip\n"
           " Push \"vx\", \"local\"\n DefineLocal\n t_skip:\n" +
           p +
           "}\n"
           // One body, two chains: its closures over a call that declared
           // the name and over one that did not.
           "DefineFunction \"m\" (flag) {\n Push \"flag\"\n GetVariable\n Not\n If m_skip\n"
           " Push \"vx\", \"outer\"\n DefineLocal\n m_skip:\n DefineFunction \"\" () {\n" +
           p +
           " }\n Return\n}\n"
           // One body defined on two timelines (c's and the root's): its
           // functions' chains pass different clips.
           "Push 0\nStoreRegister 2\nPop\nmk_loop:\n Push \"_global\"\n GetVariable\n Push \"f\", r:2\n StringAdd\n"
           " Push r:2\n If mk_root\n SetTarget \"c\"\n mk_root:\n"
           " DefineFunction2 \"\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n" +
           p +
           " }\n SetTarget \"\"\n SetMember\n Push r:2\n Increment\n StoreRegister 2\n Push 2\n Less2\n If mk_loop\n"
           // _global has no prototype: it is given the methods it is called with.
           + copy_to_global("addProperty") + copy_to_global("watch") + copy_to_global("unwatch") +
           "Push \"c1\", false, 1, \"m\"\nCallFunction\nSetVariable\n"
           "Push \"c2\", true, 1, \"m\"\nCallFunction\nSetVariable\n";
}

// The lines of a pass: the calls' probes (t reads before and after its
// declaration), then the frame's own.
enum Line : size_t { kP, kQ, kR, kSParam, kS, kT1, kT2, kF0, kF1, kC1, kU, kC2, kFrame, kLinesPerPass };

std::string pass_loop(int n, bool in_with) {
    const std::string label = "pass" + std::to_string(n);
    std::string body =
        " Push 0, \"p\"\n CallFunction\n Pop\n Push 0, \"q\"\n CallFunction\n Pop\n"
        " Push 1, 1, \"r\"\n CallFunction\n Pop\n Push \"param\", 1, \"s\"\n CallFunction\n Pop\n"
        " Push 0, \"s\"\n CallFunction\n Pop\n Push 0, \"t\"\n CallFunction\n Pop\n"
        " Push 0, \"_global\"\n GetVariable\n Push \"f0\"\n CallMethod\n Pop\n"
        " Push 0, \"_global\"\n GetVariable\n Push \"f1\"\n CallMethod\n Pop\n"
        " Push 0, \"c1\"\n CallFunction\n Pop\n Push 1, 1, \"u\"\n CallFunction\n Pop\n Push 0, \"c2\"\n "
        "CallFunction\n Pop\n" +
        std::string(kProbe);
    if (in_with) body = " Push \"w\"\n GetVariable\n With {\n" + body + " }\n";
    // Three passes: read by the action reader, decoded and filled, cached.
    return "Push 0\nStoreRegister 1\nPop\n" + label + ":\n" + body +
           " Push r:1\n Increment\n StoreRegister 1\n Push 3\n Less2\n If " + label + "\n";
}

std::string on_global(const std::string& member_code) { return "Push \"_global\"\nGetVariable\n" + member_code; }

struct Step {
    const char* what;
    std::string code;  // frame code run before the passes
    bool in_with = false;
};

std::vector<Step> steps() {
    const std::string getter = "DefineFunction \"\" () {\n Push \"got\"\n Return\n}\n";
    const std::string watcher = "DefineFunction \"\" (n, o, v) {\n Push \"watched\"\n Return\n}\n";
    const std::string resolver = "DefineFunction \"\" (n) {\n Push \"resolved\"\n Return\n}\n";
    return {
        {"global", on_global("Push \"vx\", \"global\"\nSetMember\n")},
        {"a variable on the other timeline", "Push \"c\"\nGetVariable\nPush \"vx\", \"in c\"\nSetMember\n"},
        {"the other timeline's variable deleted", "Push \"c\"\nGetVariable\nPush \"vx\"\nDelete\nPop\n"},
        {"timeline variable", "Push \"vx\", \"clip\"\nSetVariable\n"},
        {"timeline variable deleted", "Push \"vx\"\nDelete2\nPop\n"},
        {"local declared", on_global("Push \"mk\", true\nSetMember\n")},
        {"getter on _global",
         "Push null\n" + getter + "Push \"vx\", 3\n" + on_global("Push \"addProperty\"\nCallMethod\nPop\n")},
        {"global deleted", on_global("Push \"vx\"\nDelete\nPop\n")},
        {"global put back", on_global("Push \"vx\", \"again\"\nSetMember\n")},
        {"watched", watcher + "Push \"vx\", 2\n" + on_global("Push \"watch\"\nCallMethod\nPop\n") +
                        on_global("Push \"vx\", \"w\"\nSetMember\n")},
        {"unwatched", "Push \"vx\", 1\n" + on_global("Push \"unwatch\"\nCallMethod\nPop\n") +
                          on_global("Push \"vx\", \"plain\"\nSetMember\n")},
        {"__resolve on the timeline",
         on_global("Push \"vx\"\nDelete\nPop\n") + "Push \"__resolve\"\n" + resolver + "SetVariable\n"},
        {"__resolve deleted", "Push \"__resolve\"\nDelete2\nPop\n"},
        {"the name's other case", on_global("Push \"VX\", \"upper\"\nSetMember\n")},
        {"the name put back",
         on_global("Push \"VX\"\nDelete\nPop\n") + on_global("Push \"vx\", \"back\"\nSetMember\n")},
        {"a child renamed to the name", "Push \"c\"\nGetVariable\nPush \"_name\", \"vx\"\nSetMember\n"},
        {"the child renamed away", "Push \"vx\"\nGetVariable\nPush \"_name\", \"c\"\nSetMember\n"},
        {"a global function",
         on_global("Push \"vx\"\nDefineFunction \"\" () {\n Push \"called\"\n Return\n}\nSetMember\n")},
        {"with an object of the name", "Push \"w\", \"vx\", \"with\", 1\nInitObject\nSetVariable\n", true},
    };
}

TEST(GlobalReads, CachedReadsFromFunctionsAreTheGeneralLookups) {
    const std::vector<Step> all = steps();
    std::string program = functions();
    for (size_t i = 0; i < all.size(); ++i) program += all[i].code + pass_loop(static_cast<int>(i), all[i].in_with);
    for (const std::uint8_t version : {6, 7, 8, 10}) {
        ClipPlayer player(avm1_clips::clip_c_movie(version, program));
        ASSERT_TRUE(player.ok());
        player.step();
        const std::string out = player.take();
        const std::vector<std::string> lines = avm1_lookup_probes::lines_of(out);
        ASSERT_EQ(lines.size(), all.size() * 3 * kLinesPerPass * 2) << out;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const size_t bar = line.find('|');
            ASSERT_NE(bar, std::string::npos) << line;
            EXPECT_EQ(line.substr(0, bar), line.substr(bar + 1))
                << all[i / (6 * kLinesPerPass)].what << ", SWF " << int(version) << ", line "
                << i % (2 * kLinesPerPass);
        }
        // What the reads found in each step's first pass: the lookups
        // really saw the changes.
        const auto read = [&](size_t step, Line l) { return lines[(step * 3 * kLinesPerPass + l) * 2]; };
        const auto call = [&](size_t step, Line l) { return lines[(step * 3 * kLinesPerPass + l) * 2 + 1]; };
        EXPECT_EQ(read(0, kQ), "global|global");
        EXPECT_EQ(read(1, kF0), "in c|in c");
        EXPECT_EQ(read(1, kF1), "global|global");
        EXPECT_EQ(read(3, kQ), "clip|clip");
        EXPECT_EQ(read(5, kT2), "local|local");
        EXPECT_EQ(read(6, kQ), "got|got");
        EXPECT_EQ(read(9, kQ), "watched|watched");
        EXPECT_EQ(read(11, kQ), "resolved|resolved");
        EXPECT_EQ(read(13, kQ) == "upper|upper", version == 6) << read(13, kQ);
        EXPECT_EQ(read(15, kQ), "_level0.vx|_level0.vx");
        EXPECT_EQ(read(16, kQ), "back|back");
        EXPECT_EQ(call(17, kP), "called|called");
        EXPECT_EQ(call(17, kU), "called|called");
        EXPECT_EQ(read(18, kFrame), "with|with");
        EXPECT_EQ(read(0, kSParam), "param|param");
        EXPECT_EQ(read(0, kC2), "outer|outer");
    }
}

}  // namespace

}  // namespace global_reads_test
