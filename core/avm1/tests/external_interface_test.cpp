// ExternalInterface through a test provider (calls, their values both ways,
// cycles as Null, callbacks), its text helpers, and fscommand in any letter
// case through a recording provider, in the headless player.
#include <gtest/gtest.h>

#include "core/avm1/tests/net_player.hpp"
#include "core/scripting/external_interface.hpp"
#include "testlib/logs/log_lines.hpp"

namespace external_interface_test {

namespace {

using avm1_net_test::NetPlayer;
namespace ext = pennon_core::external;

// The tests run a short movie in the headless player, step it once, and then compare two things:
// the text the script traced and what the host side received. TestProvider and TestCommands are
// handed to the player through factory lambdas, so a test has no direct hold on them. They write
// into one shared Seen instead, which the test reads after the step. Nothing is recorded before
// step runs the script, so checks on Seen must come after it.
struct Seen {
    std::vector<std::pair<std::string, std::vector<ext::Value>>> calls;
    std::vector<std::string> callbacks;
    std::vector<std::pair<std::string, std::string>> commands;
};

class TestProvider final : public pennon_core::ExternalInterfaceProvider {
public:
    explicit TestProvider(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
    ext::Value call_method(pennon_core::UpdateContext&, const std::string& name,
                           const std::vector<ext::Value>& args) override {
        // The arguments arrive by const reference, so the record keeps its own copy that stays
        // readable after the call returns.
        seen_->calls.emplace_back(name, args);
        // The same answer goes back whatever the name and arguments are; the script traces it as
        // "6 2 a null", which checks a number, a list length, a string and a null on the way into
        // the script.
        ext::Object answer;
        answer["sum"] = ext::Value{6.0};
        answer["list"] = ext::Value{ext::List{ext::Value{std::string("a")}, ext::Value{ext::Null{}}}};
        return ext::Value{answer};
    }
    void on_callback_available(const std::string& name) override { seen_->callbacks.push_back(name); }
    std::optional<std::string> get_id() override { return std::nullopt; }

private:
    std::shared_ptr<Seen> seen_;
};

class TestCommands final : public pennon_core::FsCommandProvider {
public:
    explicit TestCommands(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
    bool on_fs_command(const std::string& command, const std::string& args) override {
        seen_->commands.emplace_back(command, args);
        // False marks the command as not handled, which is what brings out the log line the
        // fscommand test counts.
        return command != "unknown";
    }

private:
    std::shared_ptr<Seen> seen_;
};

TEST(Avm1ExternalInterface, CallsCallbacksAndTextHelpers) {
    auto seen = std::make_shared<Seen>();
    NetPlayer p(
        "var EI = flash.external.ExternalInterface; trace(EI.available);"
        "var r = EI.call('hostAdd', 1, 'two', [3, {k: true}], null); trace(r.sum + ' ' + r.list.length + ' ' + "
        "r.list[0] + ' ' + r.list[1]);"
        "var o = {name: 'o'}; o.self = o; EI.call('cyclic', o);"
        "trace(EI.addCallback('cb', null, function () {})); trace(EI.addCallback('cb2', null, 'text'));"
        "trace(EI.addCallback('cb3', null));"
        "trace(EI._escapeXML('a&b<c>\"\\'')); trace(EI._unescapeXML('&amp;lt;')); trace(EI._escapeXML(''));"
        "trace(EI._escapeXML()); trace(EI._jsQuoteString('a\"b\\\\c\\n'));",
        [seen](pennon_loading::testing::HeadlessOptions& o) {
            // The lambda holds its own reference to the record, so a provider built from it writes
            // to the same Seen the test reads.
            o.external_interface = [seen] { return std::make_unique<TestProvider>(seen); };
        });
    ASSERT_TRUE(p.ok());
    p.step();
    // Only the addCallback given a function yields true; a string or a missing third argument
    // yields false. Unescaping makes a single pass, so &amp;lt; becomes &lt; and not a bare angle
    // bracket. Escaping an empty string and escaping no argument both trace null.
    EXPECT_EQ(p.out(),
              "true\n6 2 a null\ntrue\nfalse\nfalse\na&amp;b&lt;c&gt;&quot;&apos;\n&lt;\nnull\nnull\n"
              "a\\\"b\\c\\n\n");
    // ASSERT rather than EXPECT, because the indexing below would read past the end if a call were
    // absent.
    ASSERT_EQ(seen->calls.size(), 2u);
    EXPECT_EQ(seen->calls[0].first, "hostAdd");
    ASSERT_EQ(seen->calls[0].second.size(), 4u);
    EXPECT_EQ(seen->calls[0].second[0], ext::Value{1.0});
    EXPECT_EQ(seen->calls[0].second[1], ext::Value{std::string("two")});
    EXPECT_EQ(seen->calls[0].second[3], ext::Value{ext::Null{}});
    // get_if gives a null pointer when the argument is of another type, so the assertion has to
    // test the pointer before the size.
    const auto* list = std::get_if<ext::List>(&seen->calls[0].second[2].v);
    ASSERT_TRUE(list && list->size() == 2);
    // The object met again on its own path converts to Null.
    const auto* cyclic = std::get_if<ext::Object>(&seen->calls[1].second[0].v);
    ASSERT_TRUE(cyclic);
    EXPECT_EQ(cyclic->at("self"), ext::Value{ext::Null{}});
    EXPECT_EQ(cyclic->at("name"), ext::Value{std::string("o")});
    // The two refused registrations, cb2 and cb3, leave no trace at the provider.
    EXPECT_EQ(seen->callbacks, std::vector<std::string>{"cb"});
}

// With no provider set, call still returns null without stopping the script, and addCallback gives
// false even for a real function.
TEST(Avm1ExternalInterface, WithoutAProvider) {
    NetPlayer p(
        "var EI = flash.external.ExternalInterface; trace(EI.available); trace(EI.call('f', 1));"
        "trace(EI.addCallback('cb', null, function () {}));");
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.out(), "false\nnull\nfalse\n");
}

TEST(Avm1FsCommand, AnyLetterCaseReachesTheHost) {
    pennon::testing::LogLines log("pennon_core::avm1::fscommand");
    auto seen = std::make_shared<Seen>();
    NetPlayer p(
        "@asm\n"
        "GetUrl \"fscommand:quit\" \"now\"\n"
        "Push \"FSCommand:fullscreen\"\nPush \"true\"\nGetUrl2 0\n"
        "Push \"FsCoMmAnD:\"\nPush 1\nGetUrl2 0\n"
        "Push \"fscommand:unknown\"\nPush \"x\"\nGetUrl2 0\n"
        "Push \"fscommand\"\nPush \"y\"\nGetUrl2 0\n"
        "Push \"after\"\nTrace\n",
        [seen](pennon_loading::testing::HeadlessOptions& o) {
            o.fs_commands = [seen] { return std::make_unique<TestCommands>(seen); };
        });
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.out(), "after\n");
    // The text after the colon is the command and the target is its argument, so a bare prefix
    // gives an empty command and the number 1 arrives as "1". The fifth URL has no colon and adds
    // no entry.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"quit", "now"}, {"fullscreen", "true"}, {"", "1"}, {"unknown", "x"}};
    EXPECT_EQ(seen->commands, expected);
    EXPECT_EQ(log.starting("Unhandled FSCommand: unknown").size(), 1u) << ::testing::PrintToString(log.lines());
}

}  // namespace

}  // namespace external_interface_test
