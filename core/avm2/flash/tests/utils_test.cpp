// A haxe program (Utils) against tables: class names, getDefinitionByName
// and describeType of its own classes, the multi-byte escapes, Collator,
// the capability and System values, the cursor and clipboard reaching the
// UI backend, ExternalInterface and fscommand through recording providers,
// and Timer, setTimeout and setInterval in order on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player_builder.hpp"
#include "core/scripting/external_interface.hpp"
#include "harness_run.hpp"
#include "testlib/logs/log_lines.hpp"

namespace {

namespace external = pennon_core::external;

struct Bridge {
    std::vector<std::string> heard;
};

std::string text_of(const external::Value& v) {
    struct V {
        std::string operator()(const external::Undefined&) const { return "undefined"; }
        std::string operator()(const external::Null&) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(double d) const {
            std::string s = std::to_string(d);
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
            return s;
        }
        std::string operator()(const std::string& s) const { return "'" + s + "'"; }
        std::string operator()(const external::Object& o) const {
            std::string s = "{";
            for (const auto& [k, x] : o) s += k + ":" + text_of(x) + ",";
            return s + "}";
        }
        std::string operator()(const external::List& l) const {
            std::string s = "[";
            for (const auto& x : l) s += text_of(x) + ",";
            return s + "]";
        }
    };
    return std::visit(V{}, v.v);
}

// Answers "add" with 42 and anything else with undefined.
class RecordingProvider final : public pennon_core::ExternalInterfaceProvider {
public:
    explicit RecordingProvider(std::shared_ptr<Bridge> b) : b_(std::move(b)) {}
    external::Value call_method(pennon_core::UpdateContext&, const std::string& name,
                                const std::vector<external::Value>& args) override {
        std::string line = "call " + name + "(";
        for (const auto& a : args) line += text_of(a) + ";";
        b_->heard.push_back(line + ")");
        if (name == "add") return external::Value{42.0};
        return {};
    }
    void on_callback_available(const std::string& name) override { b_->heard.push_back("callback " + name); }
    std::optional<std::string> get_id() override { return "pennon"; }

private:
    std::shared_ptr<Bridge> b_;
};

class RecordingCommands final : public pennon_core::FsCommandProvider {
public:
    explicit RecordingCommands(std::shared_ptr<Bridge> b) : b_(std::move(b)) {}
    bool on_fs_command(const std::string& command, const std::string& args) override {
        b_->heard.push_back("fscommand " + command + " " + args);
        return command == "quit";
    }

private:
    std::shared_ptr<Bridge> b_;
};

struct Run {
    std::vector<std::string> traces, ui;
    std::shared_ptr<Bridge> bridge = std::make_shared<Bridge>();
    std::vector<std::string> log;  // stubs and the flash.system warnings
};

// `with_host`: the bridge's providers and networking allowed; without, no
// ExternalInterface and networking "internal".
Run run_utils(bool with_host, int frames) {
    Run run;
    auto lines = std::make_shared<std::vector<std::string>>();
    auto ui = std::make_shared<std::vector<std::string>>();
    pennon::testing::LogLines log({"pennon_core::stub", "pennon_core::avm2::globals::flash::system",
                                   "pennon_core::avm2::globals::flash::system::security"});
    {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = flash_test::program("Utils");
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
        options.ui_calls = ui;
        auto bridge = run.bridge;
        options.configure = [with_host, bridge](pennon_core::PlayerBuilder& b) {
            if (with_host) {
                b.with_external_interface_provider(std::make_unique<RecordingProvider>(bridge));
                b.with_fs_command_provider(std::make_unique<RecordingCommands>(bridge));
            } else {
                b.settings().networking_access = 1;
            }
            b.settings().page_url = "http://Example.COM:8080/games/index.html?x=1";
        };
        auto opened = pennon_loading::testing::Headless::open(options);
        if (!opened) {
            ADD_FAILURE() << opened.error();
            return run;
        }
        for (int i = 0; i < frames; ++i) (*opened)->step();
    }
    run.traces = *lines;
    run.ui = *ui;
    run.log = log.lines();
    return run;
}

std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

std::size_t count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

TEST(FlashUtils, ClassNamesAndDefinitions) {
    const Run run = run_utils(true, 1);
    const std::vector<std::string> want = {
        "name int super Object",
        "name Number super Object",
        "name Number super Object",
        "name int super Object",
        "name void super null",
        "name null super null",
        "name String super Object",
        "name Boolean super Object",
        "name flash.display::Sprite super flash.display::DisplayObjectContainer",
        "name Square super Base",
        "name Square super Base",
    };
    EXPECT_EQ(starting(run.traces, "name "), want);
    const std::vector<std::string> by_name = {
        "byName Sprite true",
        "byName Square true true",
        "byName Vector __AS3__.vec::Vector.<flash.display::Sprite>",
        "byName missing 1065 Error #1065: Variable flash.display.Nothing is not defined.",
        "byName null 1507 Error #1507: Argument name cannot be null.",
    };
    EXPECT_EQ(starting(run.traces, "byName "), by_name);
    EXPECT_EQ(starting(run.traces, "haxe "), std::vector<std::string>{"haxe Square flash.display.Sprite true Square"});
}

}  // namespace
