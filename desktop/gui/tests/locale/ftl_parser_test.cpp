/*
 * Pins down what parse_ftl accepts, how it trims and joins text, and which line and reason it
 * reports for what it rejects. Accepted sources are compared through ftl_shown, which turns a
 * parsed pattern back into one string that shows where its elements begin and end. Rejected ones
 * are compared as whole FtlError values, so the wording of a reason is part of the contract.
 */
#include "desktop/gui/locale/ftl_parser.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::locale::ftl_parser_test {
namespace {

// The message's value written back with placeables as {$name} and {"text"}.
std::string ftl_shown(const FtlPattern& p) {
    // Text runs are put in brackets so that stray spaces and split runs show up: "{$fps} FPS"
    // gives {$fps}[ FPS], with the space inside the run.
    std::string out;
    for (const auto& e : p.elements) {
        if (const auto* run = std::get_if<std::string>(&e)) {
            out += "[" + *run + "]";
        } else if (const auto* v = std::get_if<FtlVariable>(&std::get<FtlPlaceable>(e))) {
            out += "{$" + v->name + "}";
        } else {
            out += "{\"" + std::get<FtlStringLiteral>(std::get<FtlPlaceable>(e)).value + "\"}";
        }
    }
    return out;
}

TEST(FtlParser, ValuesAsTheCatalogueWritesThem) {
    struct Case {
        const char* source;
        const char* id;
        const char* shown;
    };
    const Case cases[] = {
        {"file-menu = File\n", "file-menu", "[File]"},
        {"report-dialog-needed =    (needed for Other)   \n", "report-dialog-needed", "[(needed for Other)]"},
        {"network-access-dialog-port = (port { $port })", "network-access-dialog-port", "[(port ]{$port}[)]"},
        {"max-render-rate-fps = {$fps} FPS\n", "max-render-rate-fps", "{$fps}[ FPS]"},
        {"suffix = {\" \"} secs\n", "suffix", "{\" \"}[ secs]"},
        {"tip =\n    First line.\n\n    Last line\n\nnext = x\n", "tip", "[First line.\n\nLast line]"},
        {"tip = Inline\n      deeper\n    shallow\n", "tip", "[Inline\n  deeper\nshallow]"},
        {"two =\n\n\n    lines\n    joined\n", "two", "[lines\njoined]"},
        {"crlf = a\r\n    b\r\n", "crlf", "[a\nb]"},
        {"esc = {\"\\u0041\\\\\\\"\\U01F600\"}", "esc", "{\"A\\\"\xF0\x9F\x98\x80\"}"},
        {"# comment\n## group\n### resource\n#\nid = v\n", "id", "[v]"},
    };
    for (const auto& c : cases) {
        auto r = parse_ftl(c.source);
        ASSERT_TRUE(r) << c.source << ": line " << r.error().line << " " << r.error().reason;
        ASSERT_GE(r->messages.size(), 1u) << c.source;
        EXPECT_EQ(r->messages[0].id, c.id);
        // The value is optional, so it must be checked before it is dereferenced.
        ASSERT_TRUE(r->messages[0].value) << c.source;
        EXPECT_EQ(ftl_shown(*r->messages[0].value), c.shown) << c.source;
    }
}

TEST(FtlParser, AttributesAndMessagesInOrder) {
    auto r =
        parse_ftl("a = One\n    .title = Title { $n }\n    .help =\n        Help\nb =\n    .only = Attr\nc = Three\n");
    ASSERT_TRUE(r) << r.error().reason;
    ASSERT_EQ(r->messages.size(), 3u);
    EXPECT_EQ(ftl_shown(*r->messages[0].value), "[One]");
    ASSERT_EQ(r->messages[0].attributes.size(), 2u);
    EXPECT_EQ(r->messages[0].attributes[0].id, "title");
    EXPECT_EQ(ftl_shown(r->messages[0].attributes[0].value), "[Title ]{$n}");
    EXPECT_EQ(ftl_shown(r->messages[0].attributes[1].value), "[Help]");
    // A message may have attributes alone; its value is then empty rather than an empty pattern.
    EXPECT_FALSE(r->messages[1].value);
    EXPECT_EQ(r->messages[1].attributes.at(0).id, "only");
    EXPECT_EQ(r->messages[2].id, "c");
}

TEST(FtlParser, ErrorsNameTheLineAndTheReason) {
    struct Case {
        const char* source;
        std::size_t line;
        const char* reason;
    };
    const Case cases[] = {
        {"ok = fine\n-term = Brand\n", 2, "Terms are not supported"},
        {"a = { -brand }\n", 1, "Terms are not supported"},
        {"a = x\nb = { $n ->\n    [one] One\n   *[other] Many\n}\n", 3, "Selectors are not supported"},
        {"a = { other-message }\n", 1, "Message references and functions are not supported"},
        {"a = { NUMBER($n) }\n", 1, "Message references and functions are not supported"},
        {"a = { 5 }\n", 1, "Number literals are not supported"},
        {"a = text } more\n", 1, "Unbalanced closing brace"},
        {"a = { $n\n", 1, "Expected '}' to close the placeable"},
        {"a = {\"open\n", 1, "Unterminated string literal"},
        {"a = {\"\\q\"}\n", 1, "Unknown escape sequence in a string literal"},
        {"a = {\"\\u12\"}\n", 1, "Invalid Unicode escape sequence"},
        {"a Value\n", 1, "Expected '=' after the message id"},
        {"a =\n\nb = x\n", 1, "Expected a value or attributes for the message"},
        {"a = x\n    .t =\n", 2, "Expected a value for the attribute"},
        {"#no space\n", 1, "A comment mark must be followed by a space"},
        {"  stray\na = x\n", 1, "Expected a message, a comment or a blank line"},
        {"a =\n    one\n    two { $x\n", 3, "Expected '}' to close the placeable"},
        {"\tx = y\n", 1, "Expected a message, a comment or a blank line"},
    };
    for (const auto& c : cases) {
        auto r = parse_ftl(c.source);
        ASSERT_FALSE(r) << c.source;
        // Line and reason are compared together, so the right reason on the wrong line still
        // fails.
        EXPECT_EQ(r.error(), (FtlError{c.line, c.reason}))
            << c.source << " gave line " << r.error().line << ": " << r.error().reason;
    }
}

TEST(FtlParser, CommentsAndBlanksAlone) {
    // Nothing to parse is a success with no messages, not an error. The last source also ends in a
    // comment without a newline.
    for (const char* source : {"", "\n\n", "# only\n## comments\n", "   \n# c"}) {
        auto r = parse_ftl(source);
        ASSERT_TRUE(r) << source;
        EXPECT_TRUE(r->messages.empty());
    }
}

}  // namespace
}  // namespace pennon_gui::locale::ftl_parser_test
