// The constant classes compiled movies read by name (BlendMode.ADD,
// StageScaleMode.NO_SCALE, ...): each one resolved at run time with exactly
// the constants of the documented API, and a movie that sets a sprite and
// the stage through them, checked by its read-backs and its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "harness_run.hpp"

namespace constant_classes_test {

namespace {

using flash_test::program;
using flash_test::run_harness;

// A row is both the list of constants to expect and the source of one line of trace text, which
// constant_class_line builds from it. Values are therefore kept as text even where the constants
// are of type uint.
struct ConstantClassCase {
    // Goes into the expected line unchanged, so its dots and letter case must match what the
    // program traces.
    const char* name;  // qualified, with dots
    // Shared by the whole row and repeated after the constant's name in the expected line. A class
    // whose constants had different types would not fit in one row.
    const char* type;  // of every constant
    // Pairs of constant name and value text. Their order within a row is free, because
    // constant_class_line sorts them before joining.
    std::vector<std::pair<const char*, const char*>> constants;
};

// The documented names and values.
const std::vector<ConstantClassCase>& constant_class_cases() {
    // Built on the first call and kept until the program ends. The order of the rows counts: the
    // test turns them into expected lines in this order and compares the whole list, so a row
    // added, removed or moved here needs the same change in what the ConstantClasses program
    // traces.
    static const std::vector<ConstantClassCase> cases = {
        {"flash.display.ActionScriptVersion", "uint", {{"ACTIONSCRIPT2", "2"}, {"ACTIONSCRIPT3", "3"}}},
        {"flash.display.BlendMode",
         "String",
         {{"ADD", "add"},
          {"ALPHA", "alpha"},
          {"DARKEN", "darken"},
          {"DIFFERENCE", "difference"},
          {"ERASE", "erase"},
          {"HARDLIGHT", "hardlight"},
          {"INVERT", "invert"},
          {"LAYER", "layer"},
          {"LIGHTEN", "lighten"},
          {"MULTIPLY", "multiply"},
          {"NORMAL", "normal"},
          {"OVERLAY", "overlay"},
          {"SCREEN", "screen"},
          {"SHADER", "shader"},
          {"SUBTRACT", "subtract"}}},
        {"flash.display.ColorCorrection", "String", {{"DEFAULT", "default"}, {"OFF", "off"}, {"ON", "on"}}},
        {"flash.display.ColorCorrectionSupport",
         "String",
         {{"DEFAULT_OFF", "defaultOff"}, {"DEFAULT_ON", "defaultOn"}, {"UNSUPPORTED", "unsupported"}}},
        {"flash.display.StageAlign",
         "String",
         {{"BOTTOM", "B"},
          {"BOTTOM_LEFT", "BL"},
          {"BOTTOM_RIGHT", "BR"},
          {"LEFT", "L"},
          {"RIGHT", "R"},
          {"TOP", "T"},
          {"TOP_LEFT", "TL"},
          {"TOP_RIGHT", "TR"}}},
        {"flash.display.StageDisplayState",
         "String",
         {{"FULL_SCREEN", "fullScreen"}, {"FULL_SCREEN_INTERACTIVE", "fullScreenInteractive"}, {"NORMAL", "normal"}}},
        {"flash.display.StageQuality",
         "String",
         {{"BEST", "best"},
          {"HIGH", "high"},
          {"HIGH_16X16", "16x16"},
          {"HIGH_16X16_LINEAR", "16x16linear"},
          {"HIGH_8X8", "8x8"},
          {"HIGH_8X8_LINEAR", "8x8linear"},
          {"LOW", "low"},
          {"MEDIUM", "medium"}}},
        {"flash.display.StageScaleMode",
         "String",
         {{"EXACT_FIT", "exactFit"}, {"NO_BORDER", "noBorder"}, {"NO_SCALE", "noScale"}, {"SHOW_ALL", "showAll"}}},
        {"flash.display.SWFVersion",
         "uint",
         {{"FLASH1", "1"},
          {"FLASH2", "2"},
          {"FLASH3", "3"},
          {"FLASH4", "4"},
          {"FLASH5", "5"},
          {"FLASH6", "6"},
          {"FLASH7", "7"},
          {"FLASH8", "8"},
          {"FLASH9", "9"},
          {"FLASH10", "10"},
          {"FLASH11", "11"}}},
        {"flash.events.EventPhase", "uint", {{"AT_TARGET", "2"}, {"BUBBLING_PHASE", "3"}, {"CAPTURING_PHASE", "1"}}},
        {"flash.events.GesturePhase",
         "String",
         {{"ALL", "all"}, {"BEGIN", "begin"}, {"END", "end"}, {"UPDATE", "update"}}},
        {"flash.events.SoftKeyboardTrigger",
         "String",
         {{"CONTENT_TRIGGERED", "contentTriggered"}, {"USER_TRIGGERED", "userTriggered"}}},
        {"flash.events.ThrottleType", "String", {{"PAUSE", "pause"}, {"RESUME", "resume"}, {"THROTTLE", "throttle"}}},
        {"flash.text.TextColorType", "String", {{"DARK_COLOR", "dark"}, {"LIGHT_COLOR", "light"}}},
        {"flash.text.TextDisplayMode", "String", {{"CRT", "crt"}, {"DEFAULT", "default"}, {"LCD", "lcd"}}},
        {"flash.text.TextInteractionMode", "String", {{"NORMAL", "normal"}, {"SELECTION", "selection"}}},
        {"flash.text.engine.BreakOpportunity",
         "String",
         {{"ALL", "all"}, {"ANY", "any"}, {"AUTO", "auto"}, {"NONE", "none"}}},
        {"flash.text.engine.CFFHinting", "String", {{"HORIZONTAL_STEM", "horizontalStem"}, {"NONE", "none"}}},
        {"flash.text.engine.DigitCase",
         "String",
         {{"DEFAULT", "default"}, {"LINING", "lining"}, {"OLD_STYLE", "oldStyle"}}},
        {"flash.text.engine.DigitWidth",
         "String",
         {{"DEFAULT", "default"}, {"PROPORTIONAL", "proportional"}, {"TABULAR", "tabular"}}},
        {"flash.text.engine.JustificationStyle",
         "String",
         {{"PRIORITIZE_LEAST_ADJUSTMENT", "prioritizeLeastAdjustment"},
          {"PUSH_IN_KINSOKU", "pushInKinsoku"},
          {"PUSH_OUT_ONLY", "pushOutOnly"}}},
        {"flash.text.engine.Kerning", "String", {{"AUTO", "auto"}, {"OFF", "off"}, {"ON", "on"}}},
        {"flash.text.engine.LigatureLevel",
         "String",
         {{"COMMON", "common"},
          {"EXOTIC", "exotic"},
          {"MINIMUM", "minimum"},
          {"NONE", "none"},
          {"UNCOMMON", "uncommon"}}},
        {"flash.text.engine.LineJustification",
         "String",
         {{"ALL_BUT_LAST", "allButLast"},
          {"ALL_BUT_MANDATORY_BREAK", "allButMandatoryBreak"},
          {"ALL_INCLUDING_LAST", "allIncludingLast"},
          {"UNJUSTIFIED", "unjustified"}}},
        {"flash.text.engine.RenderingMode", "String", {{"CFF", "cff"}, {"NORMAL", "normal"}}},
        {"flash.text.engine.TypographicCase",
         "String",
         {{"CAPS", "caps"},
          {"CAPS_AND_SMALL_CAPS", "capsAndSmallCaps"},
          {"DEFAULT", "default"},
          {"LOWERCASE", "lowercase"},
          {"SMALL_CAPS", "smallCaps"},
          {"TITLE", "title"},
          {"UPPERCASE", "uppercase"}}},
        {"flash.media.H264Level",
         "String",
         {{"LEVEL_1", "1"},
          {"LEVEL_1B", "1b"},
          {"LEVEL_1_1", "1.1"},
          {"LEVEL_1_2", "1.2"},
          {"LEVEL_1_3", "1.3"},
          {"LEVEL_2", "2"},
          {"LEVEL_2_1", "2.1"},
          {"LEVEL_2_2", "2.2"},
          {"LEVEL_3", "3"},
          {"LEVEL_3_1", "3.1"},
          {"LEVEL_3_2", "3.2"},
          {"LEVEL_4", "4"},
          {"LEVEL_4_1", "4.1"},
          {"LEVEL_4_2", "4.2"},
          {"LEVEL_5", "5"},
          {"LEVEL_5_1", "5.1"}}},
        {"flash.media.H264Profile", "String", {{"BASELINE", "baseline"}, {"MAIN", "main"}}},
        {"flash.media.MicrophoneEnhancedMode",
         "String",
         {{"FULL_DUPLEX", "fullDuplex"},
          {"HALF_DUPLEX", "halfDuplex"},
          {"HEADSET", "headset"},
          {"OFF", "off"},
          {"SPEAKER_MUTE", "speakerMute"}}},
        {"flash.media.SoundCodec",
         "String",
         {{"NELLYMOSER", "NellyMoser"}, {"PCMA", "pcma"}, {"PCMU", "pcmu"}, {"SPEEX", "Speex"}}},
        {"flash.media.StageVideoAvailability", "String", {{"AVAILABLE", "available"}, {"UNAVAILABLE", "unavailable"}}},
        {"flash.media.VideoCodec", "String", {{"H264AVC", "H264Avc"}, {"SORENSON", "Sorenson"}}},
        {"flash.media.VideoStatus",
         "String",
         {{"ACCELERATED", "accelerated"}, {"SOFTWARE", "software"}, {"UNAVAILABLE", "unavailable"}}},
        {"flash.net.NetGroupReceiveMode", "String", {{"EXACT", "exact"}, {"NEAREST", "nearest"}}},
        {"flash.net.NetGroupReplicationStrategy",
         "String",
         {{"LOWEST_FIRST", "lowestFirst"}, {"RAREST_FIRST", "rarestFirst"}}},
        {"flash.net.NetGroupSendMode",
         "String",
         {{"NEXT_DECREASING", "nextDecreasing"}, {"NEXT_INCREASING", "nextIncreasing"}}},
        {"flash.net.NetGroupSendResult", "String", {{"ERROR", "error"}, {"NO_ROUTE", "no route"}, {"SENT", "sent"}}},
        {"flash.net.NetStreamAppendBytesAction",
         "String",
         {{"END_SEQUENCE", "endSequence"}, {"RESET_BEGIN", "resetBegin"}, {"RESET_SEEK", "resetSeek"}}},
        {"flash.net.NetStreamPlayTransitions",
         "String",
         {{"APPEND", "append"},
          {"APPEND_AND_WAIT", "appendAndWait"},
          {"RESET", "reset"},
          {"RESUME", "resume"},
          {"STOP", "stop"},
          {"SWAP", "swap"},
          {"SWITCH", "switch"}}},
        {"flash.net.SharedObjectFlushStatus", "String", {{"FLUSHED", "flushed"}, {"PENDING", "pending"}}},
        {"flash.net.drm.AuthenticationMethod",
         "String",
         {{"ANONYMOUS", "anonymous"}, {"USERNAME_AND_PASSWORD", "usernameAndPassword"}}},
        {"flash.net.drm.LoadVoucherSetting",
         "String",
         {{"ALLOW_SERVER", "allowServer"}, {"FORCE_REFRESH", "forceRefresh"}, {"LOCAL_ONLY", "localOnly"}}},
        {"flash.system.IMEConversionMode",
         "String",
         {{"ALPHANUMERIC_FULL", "ALPHANUMERIC_FULL"},
          {"ALPHANUMERIC_HALF", "ALPHANUMERIC_HALF"},
          {"CHINESE", "CHINESE"},
          {"JAPANESE_HIRAGANA", "JAPANESE_HIRAGANA"},
          {"JAPANESE_KATAKANA_FULL", "JAPANESE_KATAKANA_FULL"},
          {"JAPANESE_KATAKANA_HALF", "JAPANESE_KATAKANA_HALF"},
          {"KOREAN", "KOREAN"},
          {"UNKNOWN", "UNKNOWN"}}},
        {"flash.system.ImageDecodingPolicy", "String", {{"ON_DEMAND", "onDemand"}, {"ON_LOAD", "onLoad"}}},
        {"flash.system.MessageChannelState",
         "String",
         {{"CLOSED", "closed"}, {"CLOSING", "closing"}, {"OPEN", "open"}}},
        {"flash.system.SecurityPanel",
         "String",
         {{"CAMERA", "camera"},
          {"DEFAULT", "default"},
          {"DISPLAY", "display"},
          {"LOCAL_STORAGE", "localStorage"},
          {"MICROPHONE", "microphone"},
          {"PRIVACY", "privacy"},
          {"SETTINGS_MANAGER", "settingsManager"}}},
        {"flash.system.SystemUpdaterType", "String", {{"DRM", "drm"}, {"SYSTEM", "system"}}},
        {"flash.system.TouchscreenType", "String", {{"FINGER", "finger"}, {"NONE", "none"}, {"STYLUS", "stylus"}}},
        {"flash.system.WorkerState", "String", {{"NEW", "new"}, {"RUNNING", "running"}, {"TERMINATED", "terminated"}}},
        {"flash.ui.KeyLocation",
         "uint",
         {{"D_PAD", "4"}, {"LEFT", "1"}, {"NUM_PAD", "3"}, {"RIGHT", "2"}, {"STANDARD", "0"}}},
        {"flash.ui.KeyboardType", "String", {{"ALPHANUMERIC", "alphanumeric"}, {"KEYPAD", "keypad"}, {"NONE", "none"}}},
        {"flash.printing.PrintJobOrientation", "String", {{"LANDSCAPE", "landscape"}, {"PORTRAIT", "portrait"}}},
        {"flash.globalization.DateTimeNameContext", "String", {{"FORMAT", "format"}, {"STANDALONE", "standalone"}}},
        {"flash.globalization.DateTimeNameStyle",
         "String",
         {{"FULL", "full"}, {"LONG_ABBREVIATION", "longAbbreviation"}, {"SHORT_ABBREVIATION", "shortAbbreviation"}}},
        {"flash.globalization.DateTimeStyle",
         "String",
         {{"CUSTOM", "custom"}, {"LONG", "long"}, {"MEDIUM", "medium"}, {"NONE", "none"}, {"SHORT", "short"}}},
        {"flash.globalization.NationalDigitsType",
         "uint",
         {{"ARABIC_INDIC", "1632"},
          {"BALINESE", "6992"},
          {"BENGALI", "2534"},
          {"CHAM", "43600"},
          {"DEVANAGARI", "2406"},
          {"EUROPEAN", "48"},
          {"EXTENDED_ARABIC_INDIC", "1776"},
          {"FULL_WIDTH", "65296"},
          {"GUJARATI", "2790"},
          {"GURMUKHI", "2662"},
          {"KANNADA", "3302"},
          {"KAYAH_LI", "43264"},
          {"KHMER", "6112"},
          {"LAO", "3792"},
          {"LEPCHA", "7232"},
          {"LIMBU", "6470"},
          {"MALAYALAM", "3430"},
          {"MONGOLIAN", "6160"},
          {"MYANMAR", "4160"},
          {"MYANMAR_SHAN", "4240"},
          {"NEW_TAI_LUE", "6608"},
          {"NKO", "1984"},
          {"OL_CHIKI", "7248"},
          {"ORIYA", "2918"},
          {"OSMANYA", "66720"},
          {"SAURASHTRA", "43216"},
          {"SUNDANESE", "7088"},
          {"TAMIL", "3046"},
          {"TELUGU", "3174"},
          {"THAI", "3664"},
          {"TIBETAN", "3872"},
          {"VAI", "42528"}}},
    };
    // The reference stays valid after the call because the table is static. Callers read it in
    // place without copying the nested vectors.
    return cases;
}

// The program's line for a class: its constants "NAME type value", sorted.
std::string constant_class_line(const ConstantClassCase& c) {
    // Collected one by one first, since the sort has to work on finished entries and not on the
    // joined line.
    std::vector<std::string> parts;
    // Gives entries such as "ADD String add". The first operand is made a std::string because two
    // plain character pointers cannot be joined with +.
    for (const auto& [name, value] : c.constants) parts.push_back(std::string(name) + " " + c.type + " " + value);
    // Compares whole entries by character code, so the result is not the table's order. "FLASH1
    // uint 1" comes first, then FLASH10 and FLASH11, and FLASH2 after them, because a space sorts
    // before a digit. In the same way LEVEL_1 precedes LEVEL_1B, which precedes LEVEL_1_1. The
    // program has to sort by the same rule.
    std::sort(parts.begin(), parts.end());
    // The text others=0 is fixed for every row, so a traced line with any other number there fails
    // the comparison.
    std::string line = std::string(c.name) + " others=0 ";
    // The separator goes before each entry but the first. The ActionScriptVersion row ends up as
    // "flash.display.ActionScriptVersion others=0 ACTIONSCRIPT2 uint 2, ACTIONSCRIPT3 uint 3". A
    // row without constants would leave the space after the zero at the end of the line.
    for (std::size_t i = 0; i < parts.size(); ++i) line += (i ? ", " : "") + parts[i];
    return line;
}

// Runs the program once and compares its complete trace with lines made from the table. A missing
// class, an extra line, a changed value or a different order all fail the one comparison.
TEST(FlashConstantClasses, EachResolvesByNameWithItsDocumentedConstants) {
    const auto run = run_harness(program("ConstantClasses"), 1);
    // Ends the test when the harness reports a failure, so the cause is shown without a long list
    // of differing traces after it.
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> want;
    for (const auto& c : constant_class_cases()) want.push_back(constant_class_line(c));
    // Expected as the very last line, so a program that stops partway through the classes fails,
    // and so does one that traces something after it.
    want.push_back("done");
    EXPECT_EQ(run.traces, want) << run.errors;
}

// What one run leaves behind for the checks. The members are values of their own, so they can be
// read after the player that produced them has been destroyed.
struct StageConstantsRun {
    std::vector<std::string> traces;
    // Four bytes a pixel, row after row with 80 pixels to a row, which is how stage_pixel indexes
    // it. Stays empty when the movie could not be opened.
    std::vector<std::uint8_t> pixels;
    // Starts at a quality other than the one the test expects, so a run that never reached the
    // player cannot pass that check by its default.
    pennon_core::StageQuality quality = pennon_core::StageQuality::Low;
};

// On an 80 x 60 viewport, so that the scale mode and alignment show.
StageConstantsRun run_stage_constants() {
    // Returned as it is if opening fails: no traces, no pixels and the default quality.
    StageConstantsRun run;
    // Shared between this function and the trace callback, so the list lives as long as either
    // still holds it.
    auto lines = std::make_shared<std::vector<std::string>>();
    pennon_loading::testing::HeadlessOptions options;
    options.movie = program("StageConstants");
    // The width is repeated as 80 in stage_pixel and in the size check of the test. The three have
    // to change together, or pixels are read from the wrong place.
    options.width = 80;
    options.height = 60;
    // Passed as a function, so the side is made when this is called and not while the options are
    // being filled in.
    options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    // The lambda keeps its own share of the list. emplace_back copies the characters into a
    // string, so the view need not outlast the call.
    options.trace = [lines](std::string_view line) { lines->emplace_back(line); };
    auto opened = pennon_loading::testing::Headless::open(options);
    if (!opened) {
        // Records the failure and carries on, so the return below is needed before opened is used.
        // The ASSERT macros cannot stand here, because they return without a value and this
        // function has to return one.
        ADD_FAILURE() << opened.error();
        return run;
    }
    (*opened)->step();
    // Drawn after the step, so the picture shows the stage as the movie's script left it.
    run.pixels = (*opened)->render();
    // Read from the player itself, which tells the two 8x8 settings apart; the traced getter gives
    // the same name for both.
    run.quality = (*opened)->player().quality();
    // Copied after opening, stepping and rendering, so lines traced during any of them are
    // included.
    run.traces = *lines;
    // The player goes away with opened when the function returns; the results have been taken out
    // by then.
    return run;
}

// Packs red, green and blue into one number so that a check can name a colour as 0xRRGGBB. The
// fourth byte of the pixel is left out. The caller keeps x within 0 to 79: x = 80 in row 0 would
// give the first pixel of row 1.
std::uint32_t stage_pixel(const StageConstantsRun& run, int x, int y) {
    // For x = 5, y = 5 this is (5 * 80 + 5) * 4 = 1620, the pixel's first byte.
    const std::size_t at = (static_cast<std::size_t>(y) * 80 + static_cast<std::size_t>(x)) * 4;
    // Covers an empty or short picture. The value returned has its top byte set, which a packed
    // colour does not, so it cannot be mistaken for a real pixel.
    if (at + 3 >= run.pixels.size()) return 0xFFFFFFFF;
    // The bytes are widened before shifting: 0x40, 0xC0, 0x40 become 0x40C040.
    return (std::uint32_t{run.pixels[at]} << 16) | (std::uint32_t{run.pixels[at + 1]} << 8) | run.pixels[at + 2];
}

// Checks the same run in three ways: the values the script read back, the quality held by the
// player, and the drawn pixels. The later two depend on which constant of each group was set last.
TEST(FlashConstantClasses, StageAndSpriteTakeTheClassConstants) {
    const StageConstantsRun run = run_stage_constants();
    // In the order the script sets them. NO_SCALE, TOP_LEFT and HIGH_8X8_LINEAR close their
    // groups, and these are the settings the quality and pixel checks below rely on. Reordering a
    // group changes the final state as well as the trace.
    const std::vector<std::string> want = {
        "blendMode ADD add",
        "blendMode ALPHA alpha",
        "blendMode DARKEN darken",
        "blendMode DIFFERENCE difference",
        "blendMode ERASE erase",
        "blendMode HARDLIGHT hardlight",
        "blendMode INVERT invert",
        "blendMode LAYER layer",
        "blendMode LIGHTEN lighten",
        "blendMode MULTIPLY multiply",
        "blendMode NORMAL normal",
        "blendMode OVERLAY overlay",
        "blendMode SCREEN screen",
        "blendMode SHADER shader",
        "blendMode SUBTRACT subtract",
        "scaleMode EXACT_FIT exactFit",
        "scaleMode NO_BORDER noBorder",
        "scaleMode SHOW_ALL showAll",
        "scaleMode NO_SCALE noScale",
        "align BOTTOM B",
        "align BOTTOM_LEFT BL",
        "align BOTTOM_RIGHT BR",
        "align LEFT L",
        "align RIGHT R",
        "align TOP T",
        "align TOP_RIGHT TR",
        "align TOP_LEFT TL",
        // The getter's names are upper case, one for both filterings.
        "quality LOW LOW",
        "quality MEDIUM MEDIUM",
        "quality HIGH HIGH",
        "quality BEST BEST",
        "quality HIGH_8X8 8X8",
        "quality HIGH_16X16 16X16",
        "quality HIGH_16X16_LINEAR 16X16",
        "quality HIGH_8X8_LINEAR 8X8",
        "displayState NORMAL normal",
        "square add",
    };
    // A mismatch here does not end the test, so the quality and the picture are still reported.
    EXPECT_EQ(run.traces, want);
    // The lower-case linear constant reached the player as that quality.
    EXPECT_EQ(run.quality, pennon_core::StageQuality::High8x8Linear);
    // 19200 bytes. Ends the test on a picture of another size, since the positions computed below
    // would not be the intended pixels.
    ASSERT_EQ(run.pixels.size(), std::size_t{80 * 60 * 4});
    // Unscaled at the top left: the square is 0..20 of the viewport, added
    // onto grey 0x404040. Shown all and centred it would be 10..40 wide.
    EXPECT_EQ(stage_pixel(run, 5, 5), 0x40C040u);
    // Inside the square whether it is unscaled or shown all, so this point confirms the added
    // colour: green goes from 0x40 to 0xC0 while red and blue stay at 0x40. The point at 5, 5 is
    // the one that shows the left edge, as column 5 lies outside 10..40.
    EXPECT_EQ(stage_pixel(run, 15, 15), 0x40C040u);
    // Just past the unscaled square on both axes, so plain background is expected. Column 25 would
    // fall within 10..40 if the movie were shown all.
    EXPECT_EQ(stage_pixel(run, 25, 25), 0x404040u);
    // Past the right edge but level with the square's rows, so a square that had grown in width
    // alone is caught too.
    EXPECT_EQ(stage_pixel(run, 25, 5), 0x404040u);
}

}  // namespace

}  // namespace constant_classes_test
