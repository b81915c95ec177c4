// The global environments: every class and object of the table in place,
// the placeholders, the links between Object and Function, and the two
// environments kept apart.
#include <gtest/gtest.h>

#include "core/avm1/tests/machine.hpp"

namespace global_env_test {

namespace {

using namespace avm1_machine_test;

// Expects the value to trace already on the stack: the argument count and the name go on top of
// it, and Pop drops what the call returns. Every fragment ending in this leaves the stack as it
// was before its value was pushed, so fragments can be joined in any number.
constexpr const char* kTrace = "Push 1, \"trace\"\nCallFunction\nPop\n";

// Gives code that traces one line, the typeof of whatever the path leads to. A path that leads
// nowhere traces "undefined" rather than stopping the program, so a missing name shows up as one
// wrong line at its own place.
std::string type_of(const std::string& path) {
    // GetVariable reads dotted paths.
    return "Push \"" + path + "\"\nGetVariable\nTypeOf\n" + kTrace;
}

// The program and the expected text grow in step, one traced line for each path, so the order of
// the lists is the order of the output.
TEST(Avm1GlobalEnv, EveryClassAndObjectOfTheTableIsThere) {
    std::string program;
    std::string expected;
    // Plain functions such as escape stand beside the classes because typeof answers "function"
    // for both.
    for (const char* c : {"Object",
                          "Function",
                          "MovieClip",
                          "XMLSocket",
                          "Color",
                          "NetConnection",
                          "NetStream",
                          "Camera",
                          "Microphone",
                          "SharedObject",
                          "AssetCache",
                          "RemoteLSOUsage",
                          "Number",
                          "Boolean",
                          "Date",
                          "String",
                          "Array",
                          "Sound",
                          "XMLNode",
                          "XML",
                          "LoadVars",
                          "Button",
                          "TextField",
                          "TextFormat",
                          "Video",
                          "LocalConnection",
                          "MovieClipLoader",
                          "PrintJob",
                          "TextSnapshot",
                          "ASnative",
                          "ASSetPropFlags",
                          "ASSetNative",
                          "escape",
                          "parseInt",
                          "trace",
                          "isNaN",
                          "setInterval",
                          "clearTimeout",
                          "textRenderer",
                          "flash.filters.GradientGlowFilter",
                          "flash.geom.ColorTransform",
                          "flash.display.BitmapData",
                          "System.Product",
                          "flash.automation.StageCapture"}) {
        program += type_of(c);
        expected += "function\n";
    }
    for (const char* o : {"Math", "Selection", "Mouse", "Key", "Stage", "Accessibility", "SoundCodec", "System",
                          "flash", "System.capabilities", "System.security", "System.IME", "flash.geom"}) {
        program += type_of(o);
        expected += "object\n";
    }
    // Kept out of `program` because these paths answer differently in the two runs below, while
    // the lines before them must stay the same.
    std::string placeholders;
    for (const char* placeholder : {"AsBroadcaster", "ContextMenu", "ContextMenuItem", "Error", "AsSetupError", "o",
                                    "flash.geom.Rectangle", "flash.geom.Point", "flash.geom.Matrix"})
        placeholders += type_of(placeholder);
    // This one is traced by value, not by type. It is added after both loops and before the
    // placeholders, which is where "Nellymoser" stands in the expected text.
    program += "Push \"SoundCodec.NELLYMOSER\"\nGetVariable\n" + std::string(kTrace);
    // The placeholders are null until the library movie fills all but o.
    EXPECT_EQ(run_program(program + placeholders, 8, {}, Library::Skip).joined(),
              expected + "Nellymoser\n" + "null\nnull\nnull\nnull\nnull\nnull\nnull\nnull\nnull\n");
    // The same code run without Library::Skip. The one null left is the sixth answer, and "o" is
    // the sixth placeholder, so reordering that list means moving the null too.
    EXPECT_EQ(run_program(program + placeholders, 8).joined(),
              expected + "Nellymoser\n" +
                  "function\nfunction\nfunction\nfunction\nfunction\nnull\nfunction\nfunction\nfunction\n");
}

TEST(Avm1GlobalEnv, ObjectAndFunctionAreLinkedAndTheGlobalsAreHidden) {
    // StrictEquals on two objects is true only when they are the same object, so each "true"
    // proves a shared identity and not a likeness. The first kTrace is wrapped in std::string
    // because two C strings cannot be joined with +.
    const std::string program =
        // Object.constructor === Function, Function.constructor === Function
        "Push \"Object.constructor\"\nGetVariable\nPush \"Function\"\nGetVariable\nStrictEquals\n" +
        std::string(kTrace) +
        "Push \"Function.constructor\"\nGetVariable\nPush \"Function\"\nGetVariable\nStrictEquals\n" + kTrace +
        // Function.prototype.__proto__ === Object.prototype
        "Push \"Function.prototype.__proto__\"\nGetVariable\nPush \"Object.prototype\"\nGetVariable\nStrictEquals\n" +
        kTrace +
        // textRenderer === flash.text.TextRenderer
        "Push \"textRenderer\"\nGetVariable\nPush \"flash.text.TextRenderer\"\nGetVariable\nStrictEquals\n" + kTrace +
        // XML's prototype inherits from XMLNode's; a filter's from BitmapFilter's
        "Push \"XML.prototype.__proto__\"\nGetVariable\nPush \"XMLNode.prototype\"\nGetVariable\nStrictEquals\n" +
        kTrace +
        "Push \"flash.filters.BlurFilter\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"__proto__\"\nGetMember\n"
        "Push \"flash.filters.BitmapFilter.prototype\"\nGetVariable\nStrictEquals\n" +
        kTrace +
        // the global object has no __proto__, and for..in over it finds nothing
        "Push \"_global.__proto__\"\nGetVariable\nTypeOf\n" + kTrace +
        "Push \"_global\"\nGetVariable\nEnumerate2\nPush null\nEquals2\n" + kTrace;
    // Six identities, then the typeof of the missing __proto__, then the enumeration. Enumerate2
    // pushes a null end marker before any names, so finding null on top of the stack means there
    // were no names; a single visible global would put its name there and trace "false".
    EXPECT_EQ(run_program(program, 8).joined(), "true\ntrue\ntrue\ntrue\ntrue\ntrue\nundefined\ntrue\n");
    // TextField.StyleSheet is hidden from SWF 6.
    const std::string style = type_of("TextField.StyleSheet");
    // One source run on both sides of the boundary: only the version passed in changes the answer.
    EXPECT_EQ(run_program(style, 6).joined(), "undefined\n");
    EXPECT_EQ(run_program(style, 7).joined(), "function\n");
}

TEST(Avm1GlobalEnv, MoviesOfSixAndBelowAndOfSevenAndAboveDoNotShare) {
    // A SWF 8 script adds Object.prototype.shared; SWF 6 and 8 scripts read it.
    const auto bytes = *avm1asm::assemble_block(
        "Push \"Object\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"shared\", 1\nSetMember\n");
    const auto data = std::make_shared<const std::vector<uint8_t>>(bytes);
    // Reads the property through a fresh object that has no `shared` of its own, so a value can
    // only come from the Object.prototype that the reading script sees.
    const std::string read =
        "Push \"o\", 0, \"Object\"\nNewObject\nSetVariable\nPush \"o.shared\"\nGetVariable\n" + std::string(kTrace);
    for (const uint8_t version : {6, 8}) {
        const auto r = run_program(read, version, [&](Avm1& rt, Context& context) {
            // The writer runs as version 8 in both turns, whatever version the reader has. The "1"
            // expected for the version 8 reader also shows that this callback runs before the
            // program; without it, "undefined" for version 6 would prove nothing.
            rt.run_frame_script(context, 8, data, 0, data->size(), Object());
        });
        EXPECT_EQ(r.joined(), version == 8 ? "1\n" : "undefined\n") << int(version);
    }
}

}  // namespace

namespace {

// Object.registerClass: below SWF 7 names match ignoring case and a new
// registration moves to the end under its latest name; from SWF 7 names are
// exact and a registration replaces its constructor in place; a null class
// removes the entry.
TEST(Avm1GlobalEnv, RegisteredClassesFollowTheVersionsNameRules) {
    const std::string reg = "Push \"registerClass\"\nCallMethod\nPop\n";
    // Arguments are pushed last first: the constructor, then the name, then the count 2 and the
    // object called. `ctor` is a piece of code that pushes a variable's name, which the
    // GetVariable after it turns into the function.
    auto registers = [&](const char* name, const char* ctor) {
        return std::string(ctor) + "\nGetVariable\nPush \"" + name + "\", 2, \"Object\"\nGetVariable\n" + reg;
    };
    // Traced for version 6: Ball, then Ball Box, then "ball" matches Ball and moves to the end,
    // giving Box ball. For version 8 "ball" is a third name, giving Ball Box ball. Gone is added
    // and removed again in both, so it must appear in neither list.
    const std::string program = "DefineFunction \"F\" () {\n}\nDefineFunction \"G\" () {\n}\n" +
                                registers("Ball", "Push \"F\"") + registers("Box", "Push \"F\"") +
                                registers("ball", "Push \"G\"") + registers("Gone", "Push \"G\"") +
                                "Push null, \"Gone\", 2, \"Object\"\nGetVariable\n" + reg;
    const auto bytes = *avm1asm::assemble_block(program);
    const auto data = std::make_shared<const std::vector<uint8_t>>(bytes);
    for (const uint8_t version : {6, 8}) {
        std::vector<std::string> names;
        // The program itself is empty: the registrations and the checks all happen in this
        // callback, where the runtime can be reached. `names` lives outside it so that the order
        // can be compared afterwards.
        run_program("", version, [&](Avm1& rt, Context& context) {
            rt.run_frame_script(context, version, data, 0, data->size(), Object());
            for (const auto& [name, ctor] : rt.env_for(version).constructors) names.push_back(fmt::format("{}", name));
            // No registration is spelled "BALL", so it is found when case is ignored and not when
            // it is exact. Both hold for both versions, since here the second argument picks the
            // rule, not the environment.
            EXPECT_TRUE(rt.env_for(version).constructor_for(pennon_wstr::WStr::from_latin1("BALL"), false));
            EXPECT_EQ(rt.env_for(version).constructor_for(pennon_wstr::WStr::from_latin1("BALL"), true).has_value(),
                      false);
            const GlobalEnv& other = rt.env_for(version == 6 ? 8 : 6);
            EXPECT_TRUE(other.constructors.empty()) << "the other environment keeps its own registry";
        });
        // The comparison covers order as well as content, which is what tells an entry moved to
        // the end from one changed in place.
        if (version == 6) EXPECT_EQ(names, (std::vector<std::string>{"Box", "ball"}));
        else EXPECT_EQ(names, (std::vector<std::string>{"Ball", "Box", "ball"}));
    }
}

}  // namespace

}  // namespace global_env_test
