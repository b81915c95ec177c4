/*
 * Checks the text that describes an unimplemented script feature and the log that reports it. A
 * `Stub` is built by a factory for its kind, and `encounter` keeps each distinct one and logs it
 * the first time. Repeated encounters must stay silent, since a script may hit the same stub in
 * every frame.
 */
#include "core/scripting/stub.hpp"

#include <gtest/gtest.h>

#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_core::stub_test {
namespace {

// Each kind has its own wording, and an optional detail follows after a space. The constructors
// differ: AVM1 writes "()" after the class name and AVM2 doesn't. `other` passes its text through
// unchanged.
TEST(Stubs, DisplayTexts) {
    struct Case {
        Stub stub;
        const char* text;
    };
    const Case cases[] = {
        {Stub::avm1_method("MovieClip", "attachAudio"), "AVM1 MovieClip.attachAudio()"},
        {Stub::avm1_method("TextField", "replaceSel", "with html"), "AVM1 TextField.replaceSel() with html"},
        {Stub::avm1_constructor("Camera"), "AVM1 Camera() constructor"},
        {Stub::avm2_method("flash.net.Socket", "connect"), "AVM2 flash.net.Socket.connect()"},
        {Stub::avm2_getter("flash.display.Stage", "nativeWindow"), "AVM2 flash.display.Stage.nativeWindow getter"},
        {Stub::avm2_setter("flash.display.Stage", "quality"), "AVM2 flash.display.Stage.quality setter"},
        {Stub::avm2_constructor("flash.media.Camera", "with a name"),
         "AVM2 flash.media.Camera constructor with a name"},
        {Stub::other("fscommand trapallkeys"), "fscommand trapallkeys"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.stub.display(), c.text);
}

TEST(Stubs, FirstEncounterOfEachIsLogged) {
    pennon::testing::LogLines log("pennon_core::stub");
    auto shared = PlayerBuilder{}.build();
    shared->player->mutate_with_update_context([](UpdateContext& ctx) {
        // A thousand encounters must leave one entry and one line.
        for (int i = 0; i < 1000; ++i) ctx.stubs.encounter(Stub::avm2_getter("flash.display.Stage", "nativeWindow"));
        ctx.stubs.encounter(Stub::avm1_method("TextField", "replaceSel", "with html"));
        // The same method without the detail counts as a separate stub, so it gets its own line.
        ctx.stubs.encounter(Stub::avm1_method("TextField", "replaceSel"));
        // Built at run time, equal to the constant one.
        std::string cls = std::string("TextField"), method = "replace" + std::string("Sel");
        // These strings live at other addresses than the literals above. The stub is still
        // recognised, which shows that names are compared by content and not by pointer.
        ctx.stubs.encounter(Stub::avm1_method(cls, method));
        EXPECT_EQ(ctx.stubs.size(), 3u);
    });
    // The lines come in the order of first encounter.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Encountered stub: AVM2 flash.display.Stage.nativeWindow getter",
                               "Encountered stub: AVM1 TextField.replaceSel() with html",
                               "Encountered stub: AVM1 TextField.replaceSel()",
                           }));
}

}  // namespace
}  // namespace pennon_core::stub_test
