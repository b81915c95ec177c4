// The further XML methods, Namespace and QName objects and the settings
// functions, compiled by haxe (haxe/E4xMore.hx): the lines before "--" equal
// what rhino's E4X prints for the same operations (haxe/e4x_more.js); the
// lines after it are the cases where the behaviour built here differs from
// rhino, held in the table below together with what rhino gives
// (haxe/e4x_more_rhino.js), so a change on either side shows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace e4x_more_test {

namespace {

std::string path(const std::string& file) { return std::string(AVM2_RUN_PROGRAMS) + "/" + file; }

std::vector<std::string> file_lines(const std::string& file) {
    std::ifstream in(path(file));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    out.push_back(text.substr(start));
    return out;
}

struct Differs {
    const char* what;
    const char* ours;
    const char* rhino;  // null: rhino cannot run the case
};

const Differs kDiffers[] = {
    {"inScopeNamespaces with no declarations: one empty namespace", "1 []", "0"},
    {"insertChildAfter with a child1 that is not a child: undefined", "undefined", "true"},
    {"setLocalName with a space: #1117", "thrown", nullptr},
    {"addNamespace appends the declaration", "<q:t xmlns:q=\"urn:q\" xmlns:w=\"urn:w\"/>",
     "<q:t xmlns:w=\"urn:w\" xmlns:q=\"urn:q\"/>"},
    {"replace with a name that matches nothing changes nothing", "<r>\n  <i/>\n</r>", "<r>\n  <i/>\n  <n/>\n</r>"},
    {"a Namespace prefix that is no XML name is dropped", "undefined", ""},
    {"Namespace with an undefined prefix and an empty URI: #1098", "thrown", "none"},
    {"declarations are written after the attributes", "<h z:k=\"v\" xmlns:z=\"urn:z\"/>",
     "<h xmlns:z=\"urn:z\" z:k=\"v\"/>"},
    {"QName with a QName namespace takes its URI", "urn:y::n", "urn:y::m::n"},
    {"setName into a namespace: a default declaration", "<g a=\"1\" xmlns=\"urn:n\">\n  <f/>\n  text\n</g>",
     "<e4x_0:g xmlns:e4x_0=\"urn:n\" a=\"1\">\n  <f/>\n  text\n</e4x_0:g>"},
    {"namespace() of a text node is null", "null", ""},
    {"normalize on a list merges its text items and detaches the rest", "1 2", "2 3"},
    {"normalize merges CDATA into the text before it", "<c>xy</c>\n<c/>", "<c>\n  x\n  <![CDATA[y]]>\n</c>\n<c/>"},
    {"child(\"*\") takes text children too, as the any name does", "4", "3"},
    {"a string appended after an element child becomes an element of its name", "<a>\n  <k/>\n  <k>s</k>\n</a>",
     "<a>\n  <k/>\n  s\n</a>"},
};

TEST(E4xMore, AgreesWithRhinoAndHoldsItsDifferences) {
    const std::vector<std::string> agreed = file_lines("E4xMore.expected");
    ASSERT_FALSE(agreed.empty());
    std::vector<std::string> ours_after = {"--"}, rhino_after;
    for (const Differs& d : kDiffers) {
        for (const std::string& l : split(d.ours)) ours_after.push_back(l);
        if (d.rhino)
            for (const std::string& l : split(d.rhino)) rhino_after.push_back(l);
    }
    EXPECT_EQ(file_lines("E4xMore.rhino"), rhino_after);
    for (const bool optimize : {true, false}) {
        avm2_run::Options options;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(path("E4xMore.swf"), options);
        EXPECT_EQ(out.uncaught, "");
        std::vector<std::string> lines;
        for (const std::string& t : out.lines)
            for (const std::string& l : split(t)) lines.push_back(l);
        const std::vector<std::string> before(lines.begin(), lines.begin() + std::min(lines.size(), agreed.size()));
        const std::vector<std::string> after(lines.begin() + std::min(lines.size(), agreed.size()), lines.end());
        EXPECT_EQ(before, agreed) << "optimize " << optimize;
        EXPECT_EQ(after, ours_after) << "optimize " << optimize;
    }
}

// A string inserted before SWF 10 is read as XML text, later it stays a
// string (appended after an element child, an element of that child's name);
// from SWF 21 a node that has a parent leaves it when it is inserted
// elsewhere.
TEST(E4xMore, InsertedValuesByTheMoviesVersion) {
    struct Row {
        const char* movie;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"E4xVersions9.swf", {"<a><k/><b/></a>", "<r><j/></r>", "<from><m/></from> <to><m/></to>"}},
        {"E4xVersions10.swf", {"<a><k/><k>&lt;b/&gt;</k></a>", "<r>&lt;j/&gt;</r>", "<from><m/></from> <to><m/></to>"}},
        {"E4xVersions11.8.swf", {"<a><k/><k>&lt;b/&gt;</k></a>", "<r>&lt;j/&gt;</r>", "<from/> <to><m/></to>"}},
    };
    for (const Row& r : rows) {
        const avm2_run::Outcome out = avm2_run::run_swf(path(r.movie), {});
        EXPECT_EQ(out.uncaught, "") << r.movie;
        EXPECT_EQ(out.lines, r.lines) << r.movie;
    }
}

}  // namespace

}  // namespace e4x_more_test
