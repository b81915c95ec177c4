// `new Name()` through the op's cached lookup never builds from a stale
// class: after each change of what the name finds (the global class
// replaced, a timeline variable or clip of the name, a call's own local, a
// class that throws, returns an object or is no function), the object made
// by a pooled (interned, so cached) name agrees with the one made by a
// literal name (made afresh, so never cached). Path names are taken whole by
// `new`, cached or not.
#include <string>
#include <vector>

#include "core/avm1/tests/clip_player.hpp"
#include "core/avm1/tests/lookup_probes.hpp"

namespace new_object_lookup_test {

namespace {

using avm1_clips::ClipPlayer;

// `new` of the name at pool index `pooled` and of the same name as a literal:
// each made object's kind (or what it threw), joined by "|".
std::string construct_both(int pooled, const char* literal) {
    auto made = [](const std::string& name) {
        return " Try {\n  Push 0, " + name +
               "\n  NewObject\n  Push \"kind\"\n  GetMember\n } catch \"e\" {\n  Push \"threw \", \"e\"\n"
               "  GetVariable\n  StringAdd\n }\n";
    };
    return made("c:" + std::to_string(pooled)) + " Push \"|\"\n StringAdd\n" +
           made(std::string("\"") + literal + "\"") + " StringAdd\n Trace\n";
}

// Traces three lines: the class C, then the path names `_global.C` and `a.b.C`.
std::string probe() { return construct_both(0, "C") + construct_both(1, "_global.C") + construct_both(2, "a.b.C"); }

// p: no local scope object (its chain is the timeline's); q: a local scope
// object made for each call; r(flag): one that declares a local C when flag.
std::string functions() {
    return std::string("ConstantPool \"C\", \"_global.C\", \"a.b.C\"\n") +
           "DefineFunction2 \"p\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n" + probe() +
           "}\nDefineFunction \"q\" () {\n" + probe() +
           "}\nDefineFunction \"r\" (flag) {\n Push \"flag\"\n GetVariable\n Not\n If skip\n Push \"C\"\n"
           " DefineFunction () {\n  Push \"this\"\n  GetVariable\n  Push \"kind\", \"local\"\n  SetMember\n }\n"
           " DefineLocal\nskip:\n" +
           probe() + "}\n";
}

// A class whose objects have `kind`; its body may end otherwise.
std::string klass(const char* kind, const char* tail = "") {
    return std::string("DefineFunction () {\n Push \"this\"\n GetVariable\n Push \"kind\", \"") + kind +
           "\"\n SetMember\n" + tail + "}\n";
}
std::string set_global_c(const std::string& value) {
    return "Push \"_global\"\nGetVariable\nPush \"C\"\n" + value + "SetMember\n";
}
std::string call_on(const char* target, const char* method, const std::string& args, int count) {
    return "Push " + args + (args.empty() ? "" : ", ") + std::to_string(count) + "\nPush \"" + target +
           "\"\nGetVariable\nPush \"" + method + "\"\nCallMethod\nPop\n";
}

struct Step {
    const char* what;
    std::string code;  // frame code run before the probes
    const char* made;  // the kind made in the calls (r's own local aside)
    const char* r_flag = "false";
};

// Three passes (the action reader's, decoded and filled, cached) of p, q
// and r.
std::string probe_loop(int n, const char* r_flag) {
    const std::string label = "pass" + std::to_string(n);
    return "Push 0\nStoreRegister 1\nPop\n" + label +
           ":\n Push 0, \"p\"\n CallFunction\n Pop\n Push 0, \"q\"\n CallFunction\n Pop\n Push " + r_flag +
           ", 1, \"r\"\n CallFunction\n Pop\n Push r:1\n Increment\n StoreRegister 1\n Push 3\n Less2\n If " + label +
           "\n";
}

std::vector<std::uint8_t> movie(std::uint8_t version, const std::string& code) {
    swfbuild::MovieBuilder m(version);
    m.stage(100, 100).frame_rate(24).background({255, 255, 255, 255});
    m.do_action(avm1_clips::assembled(code));
    m.show_frame().end();
    return m.build();
}

TEST(NewObjectLookup, ConstructionFollowsWhatTheNameFinds) {
    const std::vector<Step> steps = {
        {"global class",
         set_global_c(klass("global")) + "Push \"a\", \"b\", \"C\"\n" + klass("path") +
             "Push 1\nInitObject\nPush 1\nInitObject\nSetVariable\n",
         "global"},
        {"global class replaced", set_global_c(klass("other")), "other"},
        {"timeline variable", "Push \"C\"\n" + klass("timeline") + "SetVariable\n", "timeline"},
        {"timeline variable deleted", "Push \"C\"\nDelete2\nPop\n", "other"},
        {"a call's local", "", "other", "true"},
        {"clip of the name", call_on("this", "createEmptyMovieClip", "5, \"C\"", 2), ""},
        {"clip removed", call_on("C", "removeMovieClip", "", 0), "other"},
        {"class throws", set_global_c(klass("thrown", " Push \"boom\"\n Throw\n")), "threw boom"},
        {"class returns an object",
         set_global_c(klass("this", " Push \"kind\", \"returned\", 1\n InitObject\n Return\n")), "this"},
        {"no function", set_global_c("Push 5\n"), ""},
        {"global class again", set_global_c(klass("again")), "again"},
    };
    std::string program = functions();
    for (size_t i = 0; i < steps.size(); ++i)
        program += steps[i].code + probe_loop(static_cast<int>(i), steps[i].r_flag);
    for (const std::uint8_t version : {6, 7, 8, 10}) {
        // Undefined as text: empty below SWF 7.
        const std::string undefined = version < 7 ? "" : "undefined";
        ClipPlayer player(movie(version, program));
        ASSERT_TRUE(player.ok());
        player.step();
        const std::string out = player.take();
        const std::vector<std::string> lines = avm1_lookup_probes::lines_of(out);
        size_t line = 0;
        for (const Step& step : steps)
            for (size_t call = 0; call < 9; ++call)
                for (size_t name = 0; name < 3; ++name) {
                    ASSERT_LT(line, lines.size()) << out;
                    const bool own_local = std::string(step.r_flag) == "true" && call % 3 == 2;
                    std::string want = own_local ? "local" : step.made;
                    if (want.empty() || name > 0) want = undefined;
                    EXPECT_EQ(lines[line++], want + "|" + want)
                        << step.what << ", SWF " << int(version) << ", call " << call << ", name " << name;
                }
        EXPECT_EQ(line, lines.size()) << out;
    }
}

}  // namespace

}  // namespace new_object_lookup_test
