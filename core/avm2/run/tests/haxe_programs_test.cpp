// Programs compiled by haxe run in the harness and print what haxe's own
// interpreter prints for the same sources (node running the JavaScript build
// for the program printing numbers), with the optimiser on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/common/phase_timer.hpp"
#include "harness.hpp"
#include "programs.hpp"

namespace haxe_programs_test {

namespace {

// A trace of several lines counts as those lines.
std::vector<std::string> split_lines(const std::vector<std::string>& traces) {
    std::vector<std::string> out;
    for (const std::string& t : traces) {
        size_t start = 0;
        for (size_t nl; (nl = t.find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(t.substr(start, nl - start));
        out.push_back(t.substr(start));
    }
    return out;
}

// The programs' tests check what they print, not their speed: a loaded
// machine or a sanitizer's build must not run them into the script time limit.
constexpr std::chrono::minutes kResultsNotSpeed{4};

class Programs : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

TEST_P(Programs, PrintWhatTheInterpreterPrints) {
    const auto [name, optimize] = GetParam();
    const std::vector<std::string> expected = avm2_test::program_expected(name);
    ASSERT_FALSE(expected.empty()) << name;
    avm2_run::Options options;
    options.time_limit = kResultsNotSpeed;
    options.optimize = optimize;
    options.time_limit = kResultsNotSpeed;
    const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie(name), options);
    EXPECT_EQ(out.uncaught, "");
    EXPECT_EQ(split_lines(out.lines), expected);
}

// Dates run in the zone their expected text was made in.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(DatePrograms, PrintWhatNodePrintsInTheSameZone) {
    const ZoneScope zone("America/New_York");
    const std::vector<std::string> expected = avm2_test::program_expected("Dates");
    ASSERT_FALSE(expected.empty());
    for (const bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("Dates"), options);
        EXPECT_EQ(out.uncaught, "");
        EXPECT_EQ(out.lines, expected);
    }
}

// Local getters and local components by the two zone rules, in zones with a
// one-hour shift, none, and a half-hour one (read with the standard offset),
// against the model in local_model.py.
TEST(DatePrograms, LocalTimeFollowsTheZoneRules) {
    for (const char* zone : {"America/New_York", "Asia/Kolkata", "Australia/Lord_Howe"}) {
        const ZoneScope scope(zone);
        const std::string city = std::string(zone).substr(std::string(zone).find('/') + 1);
        const std::vector<std::string> expected = avm2_test::program_expected("DatesLocal." + city);
        ASSERT_EQ(expected.size(), 6009u) << zone;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("DatesLocal"), {});
        EXPECT_EQ(out.uncaught, "");
        EXPECT_EQ(split_lines(out.lines), expected) << zone;
    }
}

// The AS3 text forms in the same zone, as the format table writes them.
TEST(DatePrograms, TextFormsAndParse) {
    const ZoneScope zone("America/New_York");
    const std::vector<std::string> expected = {
        "Wed Dec 31 1969",
        "19:00:00 GMT-0500",
        "Wed Dec 31 1969 07:00:00 PM",
        "07:00:00 PM",
        "Thu Jan 1 00:00:00 1970 UTC",
        "Sun Jul 4 2021",
        "09:05:07 GMT-0400",
        "Sun Jul 4 2021 09:05:07 AM",
        "09:05:07 AM",
        "Sun Jul 4 13:05:07 2021 UTC",
        "true",
        "true",
        "Sat Jan 1 00:00:00 5 UTC",
        "Sat Jan 1 00:00:00 +10000 UTC",
        "Invalid Date",
        "261817",  // no clip at 8.64e15
        "999",     // floor division below the epoch
        "946684800000",
        "1999",  // two-digit years in the constructor
        "2",     // setMonth(1) on 31 March 2000 carries the day
        "NaN",   // an explicit undefined component
    };
    const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("DateTexts"), {});
    EXPECT_EQ(out.uncaught, "");
    EXPECT_EQ(out.lines, expected);
}

// Loading, verifying and initialising scripts add to this thread's phase
// totals.
TEST(PhaseTimers, CountLoadingVerificationAndScriptInitialisers) {
    namespace pt = pennon_common::phase_timer;
    pt::reset();
    const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("Ints"), {});
    EXPECT_EQ(out.uncaught, "");
    for (const pt::Phase p : {pt::Phase::AbcLoad, pt::Phase::AbcParse, pt::Phase::MethodPrepare, pt::Phase::ScriptInit})
        EXPECT_GT(pt::total(p).count, 0u) << static_cast<int>(p);
}

// A Proxy subclass: reads, writes, calls, `in`, deletion and enumeration of
// names its class lacks reach its flash_proxy methods (names as QName
// objects, `in` and hasOwnProperty as Strings); its own traits never do; a
// method left to Proxy itself throws #2088.
TEST(Proxies, PropertyOperationsCallTheirMethods) {
    const std::vector<std::string> expected = {
        "read 1 two null",
        "get QName(,a)",
        "get QName(,b)",
        "get QName(,zz)",
        "set QName(,c)=3",
        "set QName(,7)=seven",
        "call called greet",
        "call QName(,greet)(1,x)",
        "in true false",
        "own called hasOwnProperty true",
        "has 'a'",
        "has 'zz'",
        "call QName(,hasOwnProperty)(b)",
        "has 'b'",
        "delete true false",
        "delete QName(,c)",
        "delete QName(,zz)",
        "keys a,b,7",
        "nextNameIndex 0",
        "nextName 1",
        "nextNameIndex 1",
        "nextName 2",
        "nextNameIndex 2",
        "nextName 3",
        "nextNameIndex 3",
        "traits trait method 0",
        "bare 2088 IllegalOperationError",
    };
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("Proxies"), options);
        EXPECT_EQ(out.uncaught, "");
        EXPECT_EQ(split_lines(out.lines), expected) << optimize;
    }
}

// The player's own regular-expression rules: lastIndex after a global match
// (1 when it was 0, else 0) and after a failed exec (kept), the template
// forms, split by empty matches and by an empty source, a pattern that does
// not compile, flag letters and copies, named groups, lastIndex -1, UTF-16
// positions, and backtracking that gives up at the match limit.
TEST(RegExpRules, TheTableOfOwnRules) {
    const std::vector<std::string> expected = {
        "match lastIndex [1,2] 1",
        "match from 5 0",
        "exec miss null 4",
        "empty matches [] []",
        "templates abbc a$2c a$0c a$00c ab1c ab0c a$c a$c aac acc a$xc",
        "string pattern a$&$&c 4",
        "replace empty -a-b-c- 0,1,2,3",
        "split empty source 3 4 [abc] [a,b]",
        "split groups [a,1,b,2,c] [a,1,b] [a,]",
        "no compile null false null -1 abc [abc]",
        "flags truetruetruetruetrue false /a/gx null ",
        "copy /a/gimsx 0",
        "copy with flags 1100 TypeError",
        "named [b,~,b] '' 'b' 0 b",
        "null text [null]",
        "lastIndex -1 18446744073709552000 false",
        "positions 3 3",
        "backtracking false true",
    };
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("RegExpRules"), options);
        EXPECT_EQ(out.uncaught, "");
        EXPECT_EQ(split_lines(out.lines), expected) << optimize;
    }
}

// 3,000 (pattern, flags, subject) cases, 380 written out and the rest made by
// regexp_cases.py, equal node's lines except those of the table of
// differences, where the player's rules part from ECMAScript's; a change on
// either side shows. The sanitizers' builds run the first 980 cases and the
// table's lines among them.
TEST(RegExpPrograms, AgreeWithNodeBesideTheTableOfDifferences) {
    const std::vector<std::string> expected = avm2_test::program_expected("RegExps");
    ASSERT_TRUE(expected.size() == 20008u || expected.size() == 6440u) << expected.size();
    const std::set<std::string> expected_set(expected.begin(), expected.end());
    std::vector<std::string> table;
    {
        std::ifstream in(std::string(AVM2_RUN_PROGRAMS) + "/regexp_differences.txt");
        std::vector<std::string> reasons;
        std::string reason;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("# ") && line.find(": ") != std::string::npos)
                reasons.push_back(line.substr(2, line.find(": ") - 2));
            else if (line.starts_with("@")) {
                reason = line.substr(1);
                EXPECT_NE(std::find(reasons.begin(), reasons.end(), reason), reasons.end()) << reason;
            } else if (line.starts_with("- ") || line.starts_with("+ ")) {
                table.push_back("@" + reason + "\n" + line);
            }
        }
    }
    ASSERT_EQ(table.size() % 2, 0u);
    if (expected.size() == 20008u) {
        EXPECT_EQ(table.size(), 338u);
    } else {
        // Only the pairs whose node line the shorter run prints.
        std::vector<std::string> kept;
        for (size_t i = 0; i + 1 < table.size(); i += 2)
            if (expected_set.contains(table[i].substr(table[i].find('\n') + 3))) {
                kept.push_back(table[i]);
                kept.push_back(table[i + 1]);
            }
        table = kept;
    }
    ASSERT_FALSE(table.empty());
    for (const bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("RegExps"), options);
        EXPECT_EQ(out.uncaught, "");
        const std::vector<std::string> lines = split_lines(out.lines);
        ASSERT_EQ(lines.size(), expected.size());
        std::vector<std::string> differs;
        std::string shown;
        size_t row = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == expected[i]) continue;
            // The reason of the table's row for this line, if it has one.
            std::string reason = "?";
            if (row + 1 < table.size() && table[row].ends_with("\n- " + expected[i]))
                reason = table[row].substr(1, table[row].find('\n') - 1);
            differs.push_back("@" + reason + "\n- " + expected[i]);
            differs.push_back("@" + reason + "\n+ " + lines[i]);
            row += 2;
            shown += "@" + reason + "\n- " + expected[i] + "\n+ " + lines[i] + "\n";
        }
        EXPECT_EQ(differs, table) << "optimize " << optimize << "; the lines that differ:\n" << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Haxe, Programs,
    ::testing::Combine(::testing::Values("Ints", "Classes", "Closures", "Exceptions", "Generics", "Floats", "Strings",
                                         "Arrays", "Vectors", "Maps", "E4x", "Bytes", "Memory", "Methods", "Library",
                                         "Reflection", "Jsons", "Uris", "DatesUtc", "CallSites", "Compares", "LocalOps",
                                         "SortComparators", "InlineRecords", "DynamicCalls"),
                       ::testing::Bool()));

// Nodes and lists holding the target or an ancestor are refused with #1118
// before anything changes, the parent chain stays finite, and a list of a
// sibling goes in.
TEST(E4x, CyclesAreRefusedAndTheTreeStays) {
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("E4xCycle"), options);
        EXPECT_EQ(out.uncaught, "");
        const std::string refused = ": 1118 Error #1118: Illegal cyclical loop between nodes., unchanged";
        const std::vector<std::string> expected = {
            "root under child" + refused,
            "list holding root under child" + refused,
            "list holding root under grandchild" + refused,
            "list holding parent and sibling" + refused,
            "list holding the target" + refused,
            "root under itself" + refused,
            "list assigned over a child" + refused,
            "true true",
            "<a>",
            "  <b>",
            "    <c/>",
            "    <t/>",
            "  </b>",
            "  <s/>",
            "</a>",
            "<p>",
            "  <q/>",
            "</p> 2",
        };
        EXPECT_EQ(split_lines(out.lines), expected);
    }
}

// Attribute changes call the functions set on the changed node and on each
// ancestor, nearest first, with (current node, command, changed node, name,
// old value or new value); a throwing function neither stops the change nor
// the walk; element assignment and copies send nothing, an appended element
// "nodeAdded"; renaming "nameSet" with the name it replaces. The
// unimplemented-API line is written once for five calls.
TEST(E4x, NotificationsReachTheNodeAndItsAncestors) {
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("E4xNotify"), options);
        EXPECT_EQ(out.uncaught, "");
        const std::vector<std::string> expected = {
            "none: true",
            "stored: true",
            "root attributeChanged current=root target=b value=k detail=1",
            "root attributeAdded current=root target=b value=n detail=new",
            "b attributeChanged current=b target=b value=k detail=2",
            "root attributeChanged current=root target=b value=k detail=2",
            "b attributeChanged current=b target=b value=k detail=3",
            "a throws",
            "root attributeChanged current=root target=b value=k detail=3",
            "k=4",
            "root nodeAdded current=root target=root value= detail=null",
            "copy: true",
            "root attributeChanged current=root target=b value=k detail=4",
            "root nameSet current=root target=y value=y detail=z",
            "root nameSet current=root target=w value=w detail=y",
            "<root>",
            "  <a>",
            "    <b k=\"5\" n=\"new\">",
            "      <c>text</c>",
            "    </b>",
            "  </a>",
            "  <w/>",
            "</root>",
        };
        EXPECT_EQ(split_lines(out.lines), expected);
        EXPECT_EQ(std::count(out.log.begin(), out.log.end(), "Encountered stub: AVM2 XML.setNotification()"), 1);
    }
}

// The domainMemory property, domains and definitions, and the byte array's
// compare-and-swap members and `shareable`.
TEST(ApplicationDomain, MemoryDomainsAndDefinitions) {
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("DomainApi"), options);
        EXPECT_EQ(out.uncaught, "");
        const std::vector<std::string> expected = {
            "minimum: 1024",
            "default memory: true",
            "1023 bytes: Error 1504 true",
            "1024 bytes: ok true true",
            "null: true",
            "current: true",
            "parent of new: true",
            "parent of child: true true true",
            "has: true true true true true false false",
            "child has: true false",
            "get: true true true true false",
            "get missing: ReferenceError 1065 TypeError 2007",
            "names: true true false",
            "swap int: 7 9 9 ArgumentError 2004 RangeError 2006",
            "swap length: 8 16 16 16",
            "shareable: false true true",
        };
        EXPECT_EQ(split_lines(out.lines), expected);
    }
}

// writeObject's bytes, checked by hand against the two encodings' rules:
// AMF3 integers in 29 bits (-1 as FF FF FF FF), 2^28 as a double, 5.0 as
// an integer and -0 as a double, strings with their length shifted left
// and the inline bit, the dense part of an array after an empty name, an
// anonymous dynamic object (traits 0B, empty class name), byte arrays and
// int vectors with the inline bit; AMF0 numbers, an ECMA array with index
// names and the object end 00 00 09. An object met again is a reference: in
// AMF3 0A and its index shifted left (0A 00 for the object itself), in AMF0
// 07 and its 16-bit number among the objects and arrays begun so far; shared
// objects and cycles read back as one object, also from an array's named part
// (written before its dense part), Vectors and Dictionaries.
TEST(Amf, WriteObjectBytesAndRoundTrips) {
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("Amf"), options);
        EXPECT_EQ(out.uncaught, "Error: Invalid object");
        const std::vector<std::string> expected = {
            "amf3 ints: 0405 04BFFFFFFF 0541B0000000000000 04FFFFFFFF",
            "amf3 numbers: 0405 053FE0000000000000 058000000000000000",
            "amf3 others: 01 03 02 060768C3A9",
            "amf3 array: 090501040A0414",
            "amf3 object: 0A0B010361040101",
            "amf3 round trip: 3 3 x true null 1.25",
            "amf3 shared: 7 7 true",
            "amf3 date: true 2020 1 29 12",
            "amf3 cycle: 0A0B01056D650A0001",
            "amf3 cycle back: true true",
            "amf3 array shared: true true 1",
            "amf3 ring: a true true true",
            "amf0 ints: 004014000000000000 0041AFFFFFFE000000 0041B0000000000000 00BFF0000000000000",
            "amf0 numbers: 004014000000000000 003FE0000000000000 008000000000000000",
            "amf0 others: 05 0101 0100 02000368C3A9",
            "amf0 array: 0800000002000130004024000000000000000131004034000000000000000009",
            "amf0 object: 03000161003FF0000000000000000009",
            "amf0 round trip: 3 3 x true null 1.25",
            "amf0 shared: 7 7 true",
            "amf0 date: true 2020 1 29 12",
            "amf0 cycle: 0300026D65070000000009",
            "amf0 cycle back: true true",
            "amf0 array shared: true true 1",
            "amf0 ring: a true true true",
            "byte array: 0C054142 2 0 AB",
            "vector shared: true true",
            "dictionary shared: true true",
            "vector: 0D050000000001FFFFFFFE 2 -2",
            "nested 100: read 301",
            "nested 2000: 1023 0",
            "read: 5 2 A 5",
        };
        EXPECT_EQ(split_lines(out.lines), expected);
    }
}

// Object graphs in both encodings: an aliased class written with its alias
// (AMF3 traits 23, the alias and its sealed names) and read back as an
// instance whose constructor ran first, AMF0 writing no alias; a Vector of
// an aliased class names the alias and refers to its string; typed numeric
// Vectors with the fixed flag; cycles and shared objects as references;
// Dictionaries weak and strong; dates, XML (the 0B marker) and byte arrays
// (all bytes, whatever the position); sparse arrays (dense part, then the
// named part). Hostile bytes: a Vector of an aliased class holding a String
// ends the read with TypeError #1034; an alias that names no class reads as
// Object. References to a strict array, date or byte array read before give
// the object read (123 bytes of arrays held twice, 24 deep, are 25 arrays).
TEST(Amf, GraphsWithAliasesRoundTrip) {
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("AmfGraphs"), options);
        EXPECT_EQ(out.uncaught, "");
        const std::vector<std::string> expected = {
            "alias lookup: true",
            "alias unknown: ReferenceError 1014",
            "alias null: TypeError 2007",
            "amf3 point: 0A230570740378037904030404 true 3 4 1",
            "amf0 point: 03000178004008000000000000000179004010000000000000000009 false 3 4 0",
            "amf3 vector of points: 1007000570740A23000378037904030404010A02 3 true true null 4",
            "amf3 vector of ints: 0D050100000007FFFFFFF9 true -7",
            "amf3 vector of numbers and uints: 0F03003FE0000000000000 0E0300EE6B2800 0.5 4000000000",
            "vector of pt holding a string: TypeError 1034",
            "vector of pt holding a point: 1 true 1 2",
            "object of an alias that names no class: Object 5",
            "vector of an alias that names no class: 2 a 2",
            "amf3 ring: 0A230B6E616D6564096E616D65096E6578740603610A010603620A00 true b true",
            "amf0 ring: 0300046E616D650200016100046E6578740300046E616D650200016200046E657874070000000009000009 false b "
            "true",
            "amf3 dictionaries: 1105000603740A0B01036B0401010603730A02 true 1 | 1105010603740A0B01036B0401010603730A02 "
            "true 1",
            "amf3 dictionary with an object key: true",
            "amf3 date and xml: 0A0B0103640801426C79AEC311000003780B2B3C6120623D2231223E0A20203C632F3E0A3C2F613E01 "
            "978404645000 true",
            "amf3 byte array: 0C050102 2 0 2",
            "amf3 sparse array: 09030335040507746167030106097A65726F 6 zero 5 null true",
            "amf3 shared: 0A0B0103620905010A0103760401010A0403610A0401 true true",
            "amf0 date and xml: "
            "030001640B426C79AEC311000000000001780F000000153C6120623D2231223E0A20203C632F3E0A3C2F613E000009 "
            "978404645000 true",
            "amf0 byte array: 0D none",
            "amf0 sparse array: 08000000060001300200047A65726F00013500401400000000000000037461670101000009 6 zero 5 "
            "null true",
            "amf0 shared: 03000162080000000200013003000176003FF0000000000000000009000131070002000009000161070002000009 "
            "true true",
            "amf3 references to values read: 6 true true true",
            "amf3 24 levels of arrays held twice: 123 24 0",
        };
        EXPECT_EQ(split_lines(out.lines), expected);
    }
}

// ByteArray's members case by case: state, fixed widths in both orders, the
// position past the end, byte runs into other arrays and into themselves,
// UTF text with its length prefix, marks and zero bytes, multi-byte text by
// label, toString's marks, readObject, and compression with its names and
// failures, and bytes by index (the expected lines are worked from the
// members' rules).
TEST(ByteArrays, EdgeCases) {
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("ByteArrays"), options);
        EXPECT_EQ(out.uncaught, "");
        const std::vector<std::string> expected = {
            "past the end: 0 2030 11 0102030400000000000001 11",
            "readInt short: 2030 2",
            "uint and int: 4294967295 -1",
            "writeShort: 23454523 littleEndian",
            "all widths big: 01FEFFFDFFFFFFFCFFFFFFFE3DCCCCCDBFF8000000000000 true -2 -3 -4 4294967294 true -1.5 0",
            "unsigned reads: 254 65279 3",
            "endian upper case: ArgumentError 2008 Error #2008: Parameter endian must be one of the accepted values. "
            "bigEndian",
            "endian null: TypeError 2007 Error #2007: Parameter endian must be non-null.",
            "defaultObjectEncoding: 0 0 3 3",
            "objectEncoding 1: ArgumentError 2008 Error #2008: Parameter objectEncoding must be one of the accepted "
            "values.",
            "length cuts: 2 0102 0000000000000000",
            "clear: 0 0 littleEndian 0",
            "readBytes into another: 030405 5 1",
            "readBytes at offset: 0900000102 2 1",
            "readBytes into itself: 0405030405 3",
            "readBytes into itself past its end: 010201020304 0",
            "readBytes too many: 2030 0 0",
            "readBytes null: TypeError 2007 Error #2007: Parameter bytes must be non-null.",
            "writeBytes offset: 0304 2",
            "writeBytes past the source: EOFError 2030 Error #2030: End of file was encountered.",
            "writeBytes from itself: 010201020304 6",
            "writeBytes null: TypeError 2007 Error #2007: Parameter bytes must be non-null.",
            "writeUTF: 0002C3A90200C3A9 8",
            "writeUTF too long: RangeError 2006 0",
            "writeUTF null: TypeError 2007 Error #2007: Parameter value must be non-null.",
            "writeUTFBytes null: TypeError 2007 Error #2007: Parameter value must be non-null.",
            "readUTF zero inside: A 7",
            "readUTF short body: EOFError 2030 2",
            "readUTFBytes marks: [] [A] 4",
            "readUTFBytes lenient: 0041 00E9 00FF 0042",
            "readMultiByte: 0041 | 00E9 | 0041 0042 | 0041 | 3042 65E5 | 4F60 597D",
            "readMultiByte short: 2030 1",
            "readMultiByte null: TypeError 2007 Error #2007: Parameter charSet must be non-null.",
            "writeMultiByte: 00410101 4126233235373B E9 82A093FA 0041 2",
            "writeMultiByte null: TypeError 2007 Error #2007: Parameter value must be non-null.",
            "toString: 0041 0042 | 0041 | 00FF 00FE | 0041 | 3",
            "readObject: 5 2",
            "compress empty: 78DA030000000001 8 0300 2",
            "compress lzma head: 5D00008000FFFFFFFFFFFFFFFF true",
            "compress ZLIB: IOError 2058 Error #2058: There was an error decompressing the data. 010203",
            "uncompress gzip: 2058 010203",
            "compress null: TypeError 2007 Error #2007: Parameter algorithm must be non-null.",
            "round trips: zlib true 0 true, deflate true 0 true, lzma true 0 true, deflate 050607 0",
            "uncompress without checksum: hello hello hello 0",
            "uncompress corrupt: 2058 true 4",
            "uncompress lzma 12 bytes: IOError 2058 Error #2058: There was an error decompressing the data.",
            "uncompress empty: 0 0",
            "index typed: 200 3 0 01C803040000FF 7 1",
            "index untyped: 255 3 65 0 undefined 3 FF03410009 5",
            "index subclass: 7 8 undefined 00000708",
            "index negative read: ReferenceError 1069 Error #1069: Property -1 not found on flash.utils.ByteArray and "
            "there is no default value.",
            "index fractional read: ReferenceError 1069 Error #1069: Property 0.5 not found on flash.utils.ByteArray "
            "and there is no default value.",
            "index negative write: ReferenceError 1056 Error #1056: Cannot create property -1 on "
            "flash.utils.ByteArray.",
            "index fractional write: ReferenceError 1056 Error #1056: Cannot create property 1.5 on "
            "flash.utils.ByteArray.",
            "index write failing conversion: no value 0102 2",
            "index write by object: 410241",
            "shareable: false true",
        };
        EXPECT_EQ(split_lines(out.lines), expected);
    }
}

// Host functions take an int for a uint as its unsigned value (a Number past
// int's range), an int for a Number, the defaults of parameters left out,
// and convert other kinds as declared; too few or too many arguments are
// #1063 (the expected lines are worked from the conversion rules).
TEST(NativeArgs, ConvertedAsDeclared) {
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("NativeArgs"), options);
        EXPECT_EQ(out.uncaught, "");
        const std::vector<std::string> expected = {
            "negative ints for uint: 4294967295 2147483648 2147483647 0",
            "negative ints for uint elements: 4294967295,2147483648 0 1",
            "a negative int for a uint offset: EOFError 2030",
            "uint defaults left out: 03040506 6",
            "Number defaults left out: x 120 10 1",
            "an int for a Number: n|",
            "kinds that convert: 3000000000 4294967295 7 1 nx",
            "too few: ArgumentError 1063",
            "too many: ArgumentError 1063",
        };
        EXPECT_EQ(split_lines(out.lines), expected);
    }
}

// Plain objects convert through Object's prototype (and fail with #1050 when
// nothing gives a primitive, with #1006 when toString is no function); a
// method missing from a sealed object is #1069, from others #1006; every
// error class's text, and its prototype's, starts with its name;
// Error.throwError fills the table's message from its arguments;
// Function.apply reads holes through Array's prototype, refuses lists that
// are no Array with #1116 and overflows the value stack with #1023 for a
// sparse list of 2^31 - 1 before copying anything; a Vector's length past its
// bound is #1000 and the Vector stays usable; elements by index append at
// the length and are out of range past it.
TEST(Faults, ConversionsErrorTextsApplyAndVectorBounds) {
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("Faults"), options);
        EXPECT_EQ(out.uncaught, "");
        const std::vector<std::string> expected = {
            "plain: [object Object] true [object Object]",
            "no primitive: 1050 TypeError: Error #1050: Cannot convert Object to primitive.",
            "made: Error: m | Error: m",
            "made: TypeError: m | TypeError: m",
            "made: RangeError: m | RangeError: m",
            "made: ArgumentError: m | ArgumentError: m",
            "made: ReferenceError: m | ReferenceError: m",
            "made: SecurityError: m | SecurityError: m",
            "made: IOError: m | IOError: m",
            "made: EOFError: m | EOFError: m",
            "made: IllegalOperationError: m | IllegalOperationError: m",
            "made: Error | Error",
            "prototype: Error: Error | Error",
            // Error's prototype is an Error: its message is a slot, which the
            // chain of a subclass's prototype does not read.
            "prototype: TypeError: undefined | TypeError",
            "prototype: IOError: undefined | IOError",
            "toString not a function: 1006 TypeError: Error #1006: value is not a function.",
            "raised: 1009 TypeError: Error #1009: Cannot access a property or method of a null object reference. "
            "(accessing field: x)",
            "missing method, sealed: 1069 ReferenceError: Error #1069: Property nothing not found on FaultsSealed and "
            "there is no default value.",
            "missing method, dynamic: 1006 TypeError: Error #1006: value is not a function.",
            "missing method, number: 1006 TypeError: Error #1006: value is not a function.",
            "missing method, string: 1006 TypeError: Error #1006: value is not a function.",
            "message: Error #1116: second argument to Function.prototype.apply must be an array. | Error #1034: Type "
            "Coercion failed: cannot convert %1 to %2. | Error #-1 | Error #1036",
            "throwError: 1034 TypeError: Error #1034: Type Coercion failed: cannot convert a to .",
            "stack trace: null",
            "apply holed: f x from prototype z",
            "apply sparse: 1023 StackOverflowError: Error #1023: Stack overflow occurred.",
            "apply vector: 1116 TypeError: Error #1116: second argument to Function.prototype.apply must be an array.",
            "apply null: 1063 ArgumentError: Error #1063: Argument count mismatch on Faults$/f(). Expected 3, got 0.",
            "vector huge: 1000 Error: Error #1000: The system is out of memory.",
            "vector after: 1",
            "vector append: 2,5",
            "vector write past: 1125 RangeError: Error #1125: The index 3 is out of range 2.",
            "vector read past: 1125 RangeError: Error #1125: The index 2 is out of range 2.",
            "vector null: 5",
            "vector fixed: 0,3",
            "vector fixed append: 1125 RangeError: Error #1125: The index 2 is out of range 2.",
        };
        EXPECT_EQ(split_lines(out.lines), expected);
    }
}

// A movie after version 17 gets stack traces: the error's text, then the
// methods running when the error object was made, innermost first, named as
// class$/static, class/method or class for a constructor; at most the
// innermost 64 (a trace 101 calls deep has 65 lines); an error the machine
// raised names the method that caught it.
TEST(StackTraces, NameTheMethodsRunningWhenTheErrorWasMade) {
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("StackTrace"), options);
        EXPECT_EQ(out.uncaught, "");
        const std::vector<std::string> lines = split_lines(out.lines);
        ASSERT_GE(lines.size(), 12u);
        const std::vector<std::string> first(lines.begin(), lines.begin() + 4);
        EXPECT_EQ(first, (std::vector<std::string>{"TypeError: deep", "\tat StackTrace$/inner()",
                                                   "\tat StackTrace$/middle()", "\tat StackTrace$/main()"}));
        const auto constructed = std::find(lines.begin() + 1, lines.end(), "TypeError: deep");
        ASSERT_LT(constructed + 4, lines.end());
        EXPECT_EQ(constructed[3], "\tat StackTrace()");
        EXPECT_NE(std::find(lines.begin(), lines.end(), "65 \tat StackTrace$/inner() \tat StackTrace$/recurse()"),
                  lines.end());
        EXPECT_EQ(lines.back(), "5 \tat StackTrace$/main()");
    }
}

// Whether scripts get stack traces follows the player the machine runs in:
// a player of version 17 gives none even to a later movie, a debugger player
// gives them even to a movie of version 10.
TEST(StackTraces, FollowThePlayersVersionAndDebuggerFlag) {
    avm2_run::Options old_player;
    old_player.player_version = 17;
    EXPECT_EQ(avm2_run::run_swf(avm2_test::program_movie("StackTrace"), old_player).lines.at(0), "null");
    avm2_run::Options debugger;
    debugger.debugger_player = true;
    const std::vector<std::string> lines =
        split_lines(avm2_run::run_swf(avm2_test::program_movie("Faults"), debugger).lines);
    const auto at =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("stack trace: "); });
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*at, "stack trace: Error: m");
    ASSERT_LT(at + 1, lines.end());
    EXPECT_TRUE(at[1].starts_with("\tat ")) << at[1];
}

}  // namespace

// XML == by kind (text and attributes as strings, elements by structure),
// XMLList == item by item, normalisation, delete by position and by name,
// and String methods answered by simple content.
TEST(E4x, EqualityNormaliseDeleteAndTextCalls) {
    const std::vector<std::string> expected = {
        "attribute order: true",
        "attribute value: false",
        "simple elements of other names: false",
        "text and CDATA children: true",
        "attribute and text: true",
        "attribute and simple element: true",
        "prefixes differ: true",
        "uris differ: false",
        "simple content and a number: true",
        "complex content and a number: false",
        "complex content and its markup: false",
        "complex content and itself: true",
        "empty list and undefined: true",
        "one-item list and its item: true",
        "two-item list and one item: false",
        "lists item by item: true",
        "before normalize: 4",
        "after normalize: 1 <e>abc</e>",  // pretty printing writes text trimmed
        "whitespace text removed: 1",
        "comment keeps texts apart: 3",
        "delete 0: true 5",
        "delete +1: true 5",
        "delete b: true 3 processing-instruction",
        "delete attribute: true <r y=\"2\"/>",
        "delete index 5: true 3 3",
        "delete index 01: true 2 <p>  <i/>  <k/></p>",
        "delete i: true 2",
        "delete any: true 0",
        "String method on simple element: HI",
        "String method on a text list: HI",
        "String method on a text node: i",
        "String method shadowed by a child: error 1006",
        "String method on complex content: error 1006",
        "prototype child: 2",
        "prototype child on a non-XML: error 1034",
        "prototype toJSON: XML",
        "prototype methods are not enumerable: false",
        "JSON of XML: \"XML\"",
        "no argument: text []",
        "null: text",
        "two elements: error 1088",
        "text beside an element: error 1088",
        "blank text around an element: element",
        "comment beside an element: element",
        "comment alone: comment",
        "list of two: error 1088",
        "list of one copies: true true",
        "only prettyIndent: 4 true true",
        "indent -1: -1 <a><b/></a>",
        "indent 0: <a>|<b/>|</a>",
        "defaults: 2 true true",
        "child of undefined: error 1010",
        "child of null: error 1010",
        "attribute of null: error 1010",
        "child 1: <![CDATA[c]]>",
        "child +2: <c/>",
        "child 1.5: 0",
        "child by QName: 1",
        "attribute by QName: 1",
    };
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("E4xEquality"), options);
        EXPECT_EQ(out.uncaught, "");
        EXPECT_EQ(split_lines(out.lines), expected) << optimize;
    }
}

// Inserting, replacing and namespace edits, checked by hand against the E4X
// rules: null places at the ends, a one-item list names its child, other
// anchors give undefined; replace copies XML values.
TEST(E4x, MutationMethods) {
    const std::vector<std::string> expected = {
        "after null: <a>  <z/>  <b/></a>",
        "before null: <a>  <b/>  <z/></a>",
        "after list of one: <a>  <b/>  <z/>  <c/></a>",
        "before list of one: <a>  <b/>  <z/>  <c/></a>",
        "after list of two: null",
        "after a string: null",
        "after on text: null",
        "replace copies: <a>  <v/></a> <w>  <v/></w>",
        "replace nothing: <a>  <b/></a>",
        "replace index: <a>  <b/>  s</a>",
        "replace star: <a>  <s/></a>",
        "setChildren: <a>  <s/></a>",
        "removeNamespace used: <p:a xmlns:p=\"urn:p\"/>",
        "removeNamespace unused: <a>  <b/></a>",
        "addNamespace: <a xmlns:p=\"urn:p\"/>",
        "setNamespace: <p:a xmlns:p=\"urn:p\"/>",
        "setLocalName text: null",
        "setName attr: <a c=\"1\"/>",
        "prepend: <a>  <z/>  <b/></a>",
        "append string: <a>  <b/>  <b>s</b></a>",
    };
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("E4xMutation"), options);
        EXPECT_EQ(out.uncaught, "");
        EXPECT_EQ(split_lines(out.lines), expected) << optimize;
    }
}

// XMLList methods, checked by hand against the E4X rules: a list made from
// an XML object holds that object, an empty list has simple content and no
// parent, one-item methods on two items raise #1086.
TEST(E4x, ListMethods) {
    const std::vector<std::string> expected = {
        "same object: <y>|  <z/>|</y>",
        "from undefined: 0",
        "from null: 0",
        "empty: 0 true false undefined",
        "parent shared: r",
        "parent mixed: undefined",
        "child null: error 1010 Error #1010: A term is undefined and has no properties.",
        "attribute undefined: error 1010 Error #1010: A term is undefined and has no properties.",
        "elements null: error 1010 Error #1010: A term is undefined and has no properties.",
        "nodeKind two: error 1086 Error #1086: The nodeKind method only works on lists containing one item.",
        "nodeKind one: element",
        "child: 1 2",
        "attribute: 1|2",
        "attributes: 2",
        "text: t",
        "elements: 2",
        "descendants: 3",
        "contains: true false",
        "copy: 2 undefined",
        "hasComplex: true false",
        "normalize: 1 ab",
        "toString text and comment: t",
        "toXMLString: <a k=\"1\">|  <b/>|  t|</a>|<a k=\"2\">|  <c/>|</a>",
        "namespace none: urn:p",
        "namespace prefix: urn:p",
        "length: 2",
    };
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("E4xLists"), options);
        EXPECT_EQ(out.uncaught, "");
        EXPECT_EQ(split_lines(out.lines), expected) << optimize;
    }
}

// Namespace and QName getters, checked by hand: prefix undefined without a
// prefix, "*" for the any local name, null as the URI of the any namespace.
TEST(E4x, NamespaceAndQNameGetters) {
    const std::vector<std::string> expected = {
        "ns no prefix: undefined",
        "ns empty prefix: [] string",
        "ns prefix: p urn:a urn:a urn:a",
        "qname any local: * urn:a urn:a::*",
        "qname any ns: null object *::x",
        "qname empty uri: [] x",
        "lengths: 2 2",
        "qname from qname: u::x",
    };
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.time_limit = kResultsNotSpeed;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("E4xNames"), options);
        EXPECT_EQ(out.uncaught, "");
        EXPECT_EQ(split_lines(out.lines), expected) << optimize;
    }
}

// The toString and toUTCString texts of every year from 1000 to 9999 read
// back to their time values in zones of whole, half-hour and shifting
// offsets.
TEST(DatePrograms, TextsOfEveryYearReadBack) {
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe"}) {
        const ZoneScope scope(zone);
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("DateRoundTrip"), {});
        EXPECT_EQ(out.uncaught, "") << zone;
        EXPECT_EQ(out.lines, std::vector<std::string>{"checked 18000, failures: "}) << zone;
    }
}

// Before SWF 21 an appended node stays under its first parent too; putting
// that parent under the node closes a loop the parent link does not show,
// and is refused with the tree unchanged.
TEST(E4x, SharedNodeCannotTakeItsOtherParent) {
    const std::vector<std::string> shared = {
        "1 <p>  <a/></p> <q/>", "2 <p>  <a/></p> <q>  <a/></q> q", "3 1118", "4 <q>  <a/></q>", "5 <p>  <a/></p>",
    };
    const std::vector<std::string> moved = {
        "1 <p>  <a/></p> <q/>", "2 <p/> <q>  <a/></q> q", "3 accepted", "4 <q>  <a>    <p/>  </a></q>", "5 <p/>",
    };
    const std::pair<const char*, const std::vector<std::string>*> rows[] = {
        {"E4xShared10", &shared}, {"E4xShared11.7", &shared}, {"E4xShared11.8", &moved}};
    for (const auto& [name, expected] : rows) {
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie(name), {});
        EXPECT_EQ(out.uncaught, "") << name;
        EXPECT_EQ(split_lines(out.lines), *expected) << name;
    }
}

}  // namespace haxe_programs_test
