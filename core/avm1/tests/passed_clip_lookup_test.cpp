// Cached reads of a name found past the timeline clip (a global read from a
// function or a frame) never give a stale answer: after each change that
// puts the name on the clip or takes it off (a child made, renamed onto it,
// duplicated, removed; a clip variable; the global replaced), inside a
// tellTarget and a with block, every read by a pooled (cached) name agrees
// with the same read by a literal name (never cached).
#include <string>
#include <vector>

#include "core/avm1/tests/clip_player.hpp"
#include "core/avm1/tests/lookup_probes.hpp"

namespace passed_clip_lookup_test {

namespace {

using avm1_clips::ClipPlayer;

using avm1_lookup_probes::kProbe;
using avm1_lookup_probes::probe_functions;

struct Step {
    const char* what;
    std::string code;         // frame code run before the probes
    const char* in_calls;     // what p and q read
    const char* in_frame;     // what the frame's own read gives
    bool in_with = false;     // the frame's probes inside with (c)
    bool frame_only = false;  // p and q are not found (inside tellTarget)
};

// Three passes (read by the action reader, decoded and filled, cached) of
// p, q and the frame's own probe.
std::string probe_loop(int n, bool in_with) {
    const std::string label = "pass" + std::to_string(n);
    std::string body =
        " Push 0, \"p\"\n CallFunction\n Pop\n Push 0, \"q\"\n CallFunction\n Pop\n" + std::string(kProbe);
    if (in_with) body = " Push \"c\"\n GetVariable\n With {\n" + body + " }\n";
    return "Push 0\nStoreRegister 1\nPop\n" + label + ":\n" + body +
           " Push r:1\n Increment\n StoreRegister 1\n Push 3\n Less2\n If " + label + "\n";
}

std::string set_global(const char* value) {
    return std::string("Push \"_global\"\nGetVariable\nPush \"v\", \"") + value + "\"\nSetMember\n";
}
std::string call_on(const char* target, const char* method, const std::string& args, int count) {
    return "Push " + args + (args.empty() ? "" : ", ") + std::to_string(count) + "\nPush \"" + target +
           "\"\nGetVariable\nPush \"" + method + "\"\nCallMethod\nPop\n";
}
std::string rename(const char* target, const char* name) {
    return std::string("Push \"") + target + "\"\nGetVariable\nPush \"_name\", \"" + name + "\"\nSetMember\n";
}

TEST(PassedClipLookup, ANameThatComesOnTheClipIsSeenAtOnce) {
    const std::vector<Step> steps = {
        {"global", set_global("global"), "global", "global"},
        {"child made", call_on("this", "createEmptyMovieClip", "5, \"v\"", 2), "_level0.v", "_level0.v"},
        {"child removed", call_on("v", "removeMovieClip", "", 0), "global", "global"},
        {"child renamed onto it", rename("c", "v"), "_level0.v", "_level0.v"},
        {"renamed away", rename("v", "c"), "global", "global"},
        {"child duplicated onto it", call_on("c", "duplicateMovieClip", "6, \"v\"", 2), "_level0.v", "_level0.v"},
        {"duplicate removed", call_on("v", "removeMovieClip", "", 0), "global", "global"},
        {"clip variable", "Push \"v\", \"clip\"\nSetVariable\n", "clip", "clip"},
        {"clip variable deleted", "Push \"v\"\nDelete2\nPop\n", "global", "global"},
        {"global replaced", set_global("replaced"), "replaced", "replaced"},
        {"inside tellTarget", set_global("told") + "SetTarget \"c\"\n", "", "told", false, true},
        {"inside with", "SetTarget \"\"\n" + call_on("c", "createEmptyMovieClip", "1, \"v\"", 2), "told", "_level0.c.v",
         true},
        {"the with's child removed", call_on("c.v", "removeMovieClip", "", 0), "told", "told", true},
    };
    std::string program = probe_functions();
    for (size_t i = 0; i < steps.size(); ++i)
        program += steps[i].code + probe_loop(static_cast<int>(i), steps[i].in_with);
    for (const std::uint8_t version : {6, 8}) {
        ClipPlayer player(avm1_clips::clip_c_movie(version, program));
        ASSERT_TRUE(player.ok());
        player.step();
        const std::string out = player.take();
        const std::vector<std::string> lines = avm1_lookup_probes::lines_of(out);
        size_t line = 0;
        for (const Step& step : steps)
            for (size_t j = 0; j < 9; ++j) {
                const bool frame = j % 3 == 2;
                if (step.frame_only && !frame) continue;
                ASSERT_LT(line, lines.size()) << out;
                const std::string want = frame ? step.in_frame : step.in_calls;
                EXPECT_EQ(lines[line++], want + "|" + want) << step.what << ", SWF " << int(version) << ", line " << j;
            }
        EXPECT_EQ(line, lines.size()) << out;
    }
}

}  // namespace

}  // namespace passed_clip_lookup_test
