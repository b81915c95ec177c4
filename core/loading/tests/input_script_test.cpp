// The harness's input script: its lines as player events, its mistakes named
// by line, and a haxe movie hearing the events at the frames the script names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/loading/tests/command_lines.hpp"
#include "core/loading/tests/input_script.hpp"

namespace input_script_test {
namespace {

namespace fs = std::filesystem;
using pennon_loading::testing::command_lines;
namespace pe = pennon_core::player_event;
using pennon_loading::testing::parse_input_script;

// What an event is, as one line of text.
std::string describe(const pennon_core::PlayerEvent& e) {
    auto key = [](const char* what, const pennon_core::KeyDescriptor& k) {
        const auto code = pennon_core::key_code_from_logical(k.logical_key, k.key_location);
        const auto ch = pennon_core::key_character(k.logical_key);
        return std::string(what) + " " + std::to_string(code.value_or(0)) + " " +
               std::to_string(static_cast<std::uint32_t>(ch.value_or(0))) + " " +
               std::to_string(pennon_core::key_code_from_physical(k.physical_key).value_or(0));
    };
    auto xy = [](const char* what, double x, double y) {
        return std::string(what) + " " + std::to_string(static_cast<int>(x)) + " " +
               std::to_string(static_cast<int>(y));
    };
    if (const auto* d = std::get_if<pe::KeyDown>(&e)) return key("key down", d->key);
    if (const auto* u = std::get_if<pe::KeyUp>(&e)) return key("key up", u->key);
    if (const auto* m = std::get_if<pe::MouseMove>(&e)) return xy("move", m->x, m->y);
    if (const auto* p = std::get_if<pe::MouseDown>(&e))
        return xy("press", p->x, p->y) + " " + std::to_string(static_cast<int>(p->button));
    if (const auto* r = std::get_if<pe::MouseUp>(&e))
        return xy("release", r->x, r->y) + " " + std::to_string(static_cast<int>(r->button));
    if (const auto* t = std::get_if<pe::TextInput>(&e)) return "text " + std::to_string(t->codepoint);
    if (std::holds_alternative<pe::FocusGained>(e)) return "focus gained";
    if (std::holds_alternative<pe::FocusLost>(e)) return "focus lost";
    return "other";
}

struct LineCase {
    const char* line;
    // The events (key: code the player reads, character, physical key's code;
    // the text a press types), or the error's words.
    const char* want;
};

TEST(InputScript, LinesBecomeTheEventsTheyName) {
    const LineCase cases[] = {
        {"1 key down 37", "key down 37 0 37"},
        {"1 key up 13", "key up 13 13 13"},
        {"1 key down 65", "key down 65 97 65; text 97"},
        {"1 key down 65 A", "key down 65 65 65; text 65"},
        {"1 key down 32", "key down 32 32 32; text 32"},
        {"1 key down 49 !", "key down 49 33 49; text 33"},
        {"1 key down 190 .", "key down 190 46 190; text 46"},
        {"1 key up 65 A", "key up 65 65 65"},
        {"1 key down 13", "key down 13 13 13"},
        {"1 key down 8", "key down 8 8 8"},
        {"1 key down 112", "key down 112 0 112"},
        {"1 mouse move 12.5 40", "move 12 40"},
        {"1 mouse down 3 4", "press 3 4 1"},
        {"1 mouse up 3 4 right", "release 3 4 2"},
        {"1   mouse   down 0 0 middle   # a comment", "press 0 0 3"},
        {"1 focus in", "focus gained"},
        {"1 focus out", "focus lost"},
    };
    for (const auto& c : cases) {
        auto steps = parse_input_script(c.line);
        ASSERT_TRUE(steps) << c.line << ": " << steps.error();
        std::string got;
        for (const auto& step : *steps) got += (got.empty() ? "" : "; ") + describe(step.event);
        EXPECT_EQ(got, c.want) << c.line;
    }
}

TEST(InputScript, MistakesNameTheirLine) {
    const LineCase cases[] = {
        {"0 key down 37", "input line 1: not a frame number"},
        {"x mouse move 1 2", "input line 1: not a frame number"},
        {"# nothing\n\n3 key press 37", "input line 3: a key line"},
        {"2 key down 65 ab", "input line 1: not one character"},
        {"2 key down 37 a", "input line 1: the character U+0061 gives key code 65, not 37"},
        {"2 key down 300", "input line 1: not a key code"},
        {"2 key down 7", "input line 1: no key gives code 7"},
        {"2 mouse move 1", "input line 1: a mouse line"},
        {"2 mouse down 1 2 thumb", "input line 1: not a mouse button"},
        {"2 mouse move 1 nan", "input line 1: not a stage position"},
        {"1 mouse move 1 2\n2 wheel 3", "input line 2: not an event"},
        {"2 focus away", "input line 1: a focus line"},
    };
    for (const auto& c : cases) {
        auto steps = parse_input_script(c.line);
        ASSERT_FALSE(steps) << c.line;
        EXPECT_NE(steps.error().find(c.want), std::string::npos) << c.line << " said: " << steps.error();
    }
}

TEST(InputScript, StepsComeInFrameOrderKeepingTheOrderWithinAFrame) {
    auto steps = parse_input_script("5 mouse move 1 1\n2 mouse move 2 2\n5 mouse down 1 1\n2 mouse up 2 2\n");
    ASSERT_TRUE(steps) << steps.error();
    std::vector<std::string> got;
    for (const auto& s : *steps) got.push_back(std::to_string(s.frame) + " " + describe(s.event));
    EXPECT_EQ(got, (std::vector<std::string>{"2 move 2 2", "2 release 2 2 1", "5 move 1 1", "5 press 1 1 1"}));
}

// The haxe movie hears each event once, with the frames apart as the script
// puts them (the pointer over its drawing only once it comes in, though its
// position starts over it; the window's focus as "deactivate" and "activate" on the stage
// and on a dispatcher off the display list, a focus from before the first
// frame once that frame has run), and its spin on getTimer ends after 20 ms
// of script work.
TEST(InputScript, TheHarnessPlaysTheScriptToAMovie) {
    const fs::path dir = fs::temp_directory_path() / ("pennon-input-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "echo.input";
    std::ofstream(script) << "# focus as the movie opens, as without a script: heard once, after its first frame\n"
                             "1 focus in\n"
                             "# the pointer comes in, presses, moves and lets go\n"
                             "2 mouse move 50 40\n2 mouse down 50 40\n"
                             "3 mouse move 60 45\n3 mouse up 60 45\n"
                             "4 key down 39\n4 key up 39\n"
                             "6 key down 65 A\n6 key up 65 A\n"
                             "# the window loses focus and gets it back\n"
                             "7 focus out\n8 focus in\n";
    const auto lines = command_lines(std::string(HARNESS_EXE) + " --trace '" +
                                     (fs::path(LOADING_FIXTURES) / "input_echo.swf").string() + "' 9 --input='" +
                                     script.string() + "' 2>/dev/null");
    fs::remove_all(dir);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("spun 2") && lines[0].ends_with(" ms within the limit")) << lines[0];
    // Each event with the frame count the movie had then, less that of the first.
    ASSERT_EQ(lines.size(), 17u);
    const int first = std::stoi(lines[1]);
    std::vector<std::string> events;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto space = lines[i].find(' ');
        events.push_back(std::to_string(std::stoi(lines[i]) - first) + lines[i].substr(space));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"0 activate stage", "0 activate plain", "0 mouseMove 50 40",
                                                "0 mouseOver 50 40", "0 mouseDown 50 40", "1 mouseMove 60 45",
                                                "1 mouseUp 60 45", "2 keyDown 39 0", "2 keyUp 39 0", "4 keyDown 65 65",
                                                "4 typed A", "4 keyUp 65 65", "5 deactivate stage",
                                                "5 deactivate plain", "6 activate stage", "6 activate plain"}));
}

// Without a script the window has focus as the movie opens, as a standalone
// player's: the stage and the dispatcher hear "activate" once, after the
// first frame ran.
TEST(InputScript, TheHarnessWindowHasFocusAsTheMovieOpens) {
    const auto lines = command_lines(std::string(HARNESS_EXE) + " --trace '" +
                                     (fs::path(LOADING_FIXTURES) / "input_echo.swf").string() + "' 3 2>/dev/null");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("spun ")) << lines[0];
    const auto first = lines[1].substr(0, lines[1].find(' '));
    EXPECT_EQ(lines[1], first + " activate stage");
    EXPECT_EQ(lines[2], first + " activate plain");
}

}  // namespace
}  // namespace input_script_test
