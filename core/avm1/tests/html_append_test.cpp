// A TextField grown by `htmlText +=`, by a page the script keeps and sets
// after each piece, by `text +=` and by replaceText at the end, beside a field
// given the same text in one full read: the paths that read on from the last
// paragraph must end where the full read ends.
#include "core/avm1/tests/text_movie.hpp"

#include <string>
#include <vector>

namespace avm1_html_append_test {

namespace {

// One step a script takes on the grown field `a`, and the same on the
// reference `r` in a way that reads the whole page again.
enum class Step { Append, ReadBack, Change };
struct Op {
    Step step;
    std::string arg;  // Append: the HTML; Change: a statement on `F`
};

// The page `r` is given is a new string (split and joined), so nothing of the
// page read before is known to it.
std::string fresh(const std::string& e) { return "(" + e + ").split(\"<\").join(\"<\")"; }

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

std::string quoted(const std::string& s) { return "\"" + replace_all(s, "\"", "\\\"") + "\""; }

constexpr const char* kFields = R"(
    this.createTextField("a", 1, 0, 0, 300, 200);
    this.createTextField("r", 2, 0, 300, 300, 200);
    a.html = true; a.multiline = true; r.html = true; r.multiline = true;
    var bold = new TextFormat(); bold.bold = true;
    var page = "";
)";

constexpr const char* kCompare = R"(
    trace(a.htmlText == r.htmlText ? "same html" : "html " + a.htmlText + " | " + r.htmlText);
    trace(a.text == r.text ? "same text" : "text " + a.text + " | " + r.text);
    trace(a.text);
)";

std::string run(const std::string& js) {
    avm1_text::TextMovie t(8, false);
    t.script(std::string(kFields) + js + kCompare).frame();
    return avm1_text::run_frames(t.build());
}

// `a.htmlText += piece` against the page read whole after each step.
std::string grown_by_append(const std::vector<Op>& ops) {
    std::string js;
    for (const Op& op : ops) {
        switch (op.step) {
            case Step::Append:
                js += "a.htmlText += " + quoted(op.arg) + ";\n";
                js += "r.htmlText = " + fresh("r.htmlText + " + quoted(op.arg)) + ";\n";
                break;
            case Step::ReadBack:
                js += "a.htmlText += \"<p>\" + a.text.length + \" \" + a.htmlText.length + \"</p>\";\n";
                js += "r.htmlText = " +
                      fresh("r.htmlText + \"<p>\" + r.text.length + \" \" + r.htmlText.length + \"</p>\"") + ";\n";
                break;
            case Step::Change: js += replace_all(op.arg, "$", "a") + "\n" + replace_all(op.arg, "$", "r") + "\n"; break;
        }
    }
    return run(js);
}

// A page the script extends and sets after each piece, against the last page
// set once: a change made between sets is gone with the next page, so a read
// resumed past it must not keep it.
std::string grown_as_page(const std::vector<Op>& ops) {
    std::string js;
    for (const Op& op : ops) {
        if (op.step == Step::Append) js += "page += " + quoted(op.arg) + "; a.htmlText = page;\n";
        else if (op.step == Step::Change) js += replace_all(op.arg, "$", "a") + "\n";
    }
    js += "r.htmlText = " + fresh("page") + ";\n";
    return run(js);
}

struct Case {
    const char* name;
    std::vector<Op> ops;
    const char* last;  // a word of the last piece, in the text both end with
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"closed paragraphs",
         {{Step::Append, "<p>one <b>bold</b></p>"},
          {Step::Append, "<p>two</p>"},
          {Step::Append, "<p>three <i>it</i></p>"}},
         "three"},
        {"tags left open across pieces",
         {{Step::Append, "<p>one <b>open"},
          {Step::Append, " still</b></p>"},
          {Step::Append, "<font color='#ff0000'>red"},
          {Step::Append, "<p>in red</p></font>"}},
         "in red"},
        {"no paragraphs",
         {{Step::Append, "plain"}, {Step::Append, " <b>b</b>"}, {Step::Append, "<br>next"}, {Step::Append, " tail"}},
         "tail"},
        {"a script reading back what it appends",
         {{Step::Append, "<p>first</p>"}, {Step::ReadBack, ""}, {Step::Append, "<p>last</p>"}, {Step::ReadBack, ""}},
         "last"},
        {"a format set between appends",
         {{Step::Append, "<p>one</p>"},
          {Step::Append, "<p>two</p>"},
          {Step::Change, "$.setTextFormat(0, 2, bold);"},
          {Step::Append, "<p>three</p>"}},
         "three"},
        {"text replaced between appends",
         {{Step::Append, "<p>one</p>"},
          {Step::Change, "$.replaceText(0, 1, \"Z\");"},
          {Step::Append, "<p>two</p>"},
          {Step::Change, "$.text += \"x\";"},
          {Step::Append, "<p>three</p>"}},
         "three"},
    };
    return all;
}

TEST(Avm1HtmlAppend, HtmlTextAppendsEndAsAFullRead) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string out = grown_by_append(c.ops);
        EXPECT_EQ(out.substr(0, 20), "same html\nsame text\n") << out;
        EXPECT_NE(out.find(c.last, 20), std::string::npos) << out;
    }
}

TEST(Avm1HtmlAppend, AKeptPageSetAfterEachPieceEndsAsItsOneSet) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string out = grown_as_page(c.ops);
        EXPECT_EQ(out.substr(0, 20), "same html\nsame text\n") << out;
        EXPECT_NE(out.find(c.last, 20), std::string::npos) << out;
    }
}

// What a script appended to a page and kept stays what it made while the
// field writes its own reading on that page, and the field ends as a full read.
TEST(Avm1HtmlAppend, AnAppendedPageTheScriptKeepsStaysAsMade) {
    const std::string js = R"(
        var same = 0;
        var held = [];
        var made = [];
        for (var i = 0; i < 30; i++) {
            var piece = i % 4 == 3 ? "more <b>" + i + "</b>" : "<p>line <b>" + i + "</b></p>";
            var page = a.htmlText;
            var s = page + piece;
            a.htmlText = s;
            held.push(s);
            made.push(("" + page).split("<").join("<") + piece);
            r.htmlText = )" +
                           fresh("r.htmlText + piece") + R"(;
        }
        for (var j = 0; j < held.length; j++) if (held[j] == made[j] && held[j].length == made[j].length) same++;
        trace(same + " kept as made");
    )";
    avm1_text::TextMovie t(8, false);
    t.script(std::string(kFields) + js + kCompare).frame();
    const std::string out = avm1_text::run_frames(t.build());
    EXPECT_EQ(out.substr(0, 36), "30 kept as made\nsame html\nsame text\n") << out;
}

// text += and replaceText at the end, beside one set of the whole text.
TEST(Avm1HtmlAppend, TextAppendsAndReplacesAtTheEndEndAsOneSet) {
    const std::string js = R"(
        a.html = false; r.html = false;
        var whole = "";
        for (var i = 0; i < 40; i++) {
            var piece = "line " + i + (i % 3 == 0 ? "\r" : " ");
            if (i % 2 == 0) a.text += piece; else a.replaceText(a.length, a.length, piece);
            whole += piece;
        }
        r.text = whole.split("l").join("l");
        trace(a.length + " " + a.text.substr(0, 13));
    )";
    avm1_text::TextMovie t(8, false);
    t.script(std::string(kFields) + js + kCompare).frame();
    const std::string out = avm1_text::run_frames(t.build());
    EXPECT_EQ(out.substr(0, 38), "310 line 0\nline 1\nsame html\nsame text\n") << out;
}

}  // namespace

}  // namespace avm1_html_append_test
