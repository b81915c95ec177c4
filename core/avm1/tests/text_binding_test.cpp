// Text fields bound to variables: placed from DefineEditText with a
// variable name, and by the `variable` property. Assignments show in the
// field (name case by the assigning code's version), the field's text goes
// back to the variable (also when typed), `score.scroll` reaches the field,
// and a field waiting for its clip binds once the clip is placed.
#include "core/avm1/tests/text_movie.hpp"

namespace text_binding_test {

namespace {

using avm1_clips::ClipPlayer;
using avm1_text::TextMovie;

std::string bound_run(std::uint8_t version, const swfbuild::EditTextSpec& field, const std::string& before,
                      const std::string& js, int frames = 2) {
    TextMovie t(version);
    t.script(before.empty() ? "var nothing = 0;" : before).frame();
    t.field(field, 1, "f").script(js + "\nstop();").frame();
    return avm1_text::run_frames(t.build(), frames);
}

TEST(Avm1TextBinding, AssignmentsShowInTheFieldAndTheFieldWritesBack) {
    const auto spec = avm1_text::embedded_field(2, 150, 60, avm1_text::kMultiline, "score");
    const std::string js = R"(
        trace("[" + f.text + "] " + typeof score + " " + f.variable);
        score = 5;
        trace(f.text);
        f.text = "9";
        trace(score + " " + typeof score);
        SCORE = 7;
        trace(f.text);
    )";
    // Nothing written for an empty field; SCORE reaches the binding only below SWF 7.
    EXPECT_EQ(bound_run(6, spec, "", js), "[] undefined score\n5\n9 string\n7\n");
    EXPECT_EQ(bound_run(7, spec, "", js), "[] undefined score\n5\n9 string\n9\n");
}

TEST(Avm1TextBinding, InitialValuesEitherWay) {
    // The variable's value shows at once; a field with text and no variable makes it.
    auto spec = avm1_text::embedded_field(2, 150, 60, avm1_text::kHtml, "v");
    EXPECT_EQ(bound_run(8, spec, "v = \"<b>bold</b>\";", "trace(f.text + \" \" + f.getTextFormat(0, 1).bold);"),
              "bold true\n");
    auto with_text = avm1_text::embedded_field(2, 150, 60, 0, "w", "start");
    EXPECT_EQ(bound_run(8, with_text, "", "trace(w);"), "start\n");
    // A path into a plain object gets the value but stays unbound.
    auto plain = avm1_text::embedded_field(2, 150, 60, 0, "o.x", "first");
    EXPECT_EQ(bound_run(8, plain, "o = new Object();", "trace(o.x); o.x = \"later\"; trace(f.text);"),
              "first\nfirst\n");
}

TEST(Avm1TextBinding, ScrollOfTheBoundVariableReachesTheField) {
    const auto spec = avm1_text::embedded_field(2, 150, 30, avm1_text::kMultiline, "score");
    const std::string js = R"(
        score = "a\rb\rc\rd\re\rf";
        f.scroll = 2;
        trace(score.scroll + " " + (score.maxscroll == f.maxscroll));
        var copy = score + "";
        trace(copy.scroll);
    )";
    // A new string made from it is a plain string (undefined prints empty below SWF 7).
    EXPECT_EQ(bound_run(6, spec, "", js), "2 true\n\n");
}

TEST(Avm1TextBinding, TheVariablePropertyRebindsFromTheInitialText) {
    const auto spec = avm1_text::embedded_field(2, 150, 30, 0, "", "initial");
    const std::string js = R"(
        f.text = "changed";
        a = "from a";
        f.variable = "a";
        trace(f.text + " " + f.variable);
        a = "again";
        trace(f.text);
        f.variable = "b";
        trace(f.text + " " + b);
        a = "not shown";
        trace(f.text);
        f.variable = null;
        trace(f.variable + " " + f.text);
    )";
    EXPECT_EQ(bound_run(8, spec, "", js), "from a a\nagain\ninitial initial\ninitial\nnull initial\n");
}

TEST(Avm1TextBinding, AFieldWaitsForItsClip) {
    const auto spec = avm1_text::embedded_field(2, 150, 30, 0, "later.v");
    const std::string js = R"(
        trace(typeof later);
        this.createEmptyMovieClip("later", 5);
        later.v = "now";
        trace(f.text);
        // Its clip gone, the field waits for the next one of that path.
        later.removeMovieClip();
        this.createEmptyMovieClip("later", 6);
        later.v = "again";
        trace(f.text);
    )";
    EXPECT_EQ(bound_run(8, spec, "", js), "undefined\nnow\nagain\n");
}

TEST(Avm1TextBinding, TypedTextReachesTheVariable) {
    TextMovie t(8);
    auto spec = avm1_text::embedded_field(2, 150, 30, 0, "typed");
    t.field(spec, 1, "f").script("f.type = \"input\"; Selection.setFocus(f);").frame().script("trace(typed);").frame();
    ClipPlayer p(t.build());
    ASSERT_TRUE(p.ok());
    p.step();
    for (char32_t c : std::u32string(U"abc")) p.event(pennon_core::player_event::TextInput{c});
    p.step();
    EXPECT_EQ(p.take(), "abc\n");
}

}  // namespace

}  // namespace text_binding_test
