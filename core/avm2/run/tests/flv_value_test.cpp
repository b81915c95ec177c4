// FLV metadata made by ffmpeg, converted to AS3 values: duration, width,
// height and frame rate equal what ffprobe reads; the keyframe index arrives
// as Arrays of Numbers. A table of hand-made values covers the other kinds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "core/avm2/array_object.hpp"
#include "core/avm2/run/flv_value.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/common/string_context.hpp"
#include "flv/header.hpp"
#include "flv/tag.hpp"
#include "gc/arena.hpp"
#include "machine_fixture.hpp"
#include "wstr/utf8.hpp"

namespace flv_value_test {

namespace {

using namespace pennon_core::avm2;
namespace script = flv_reader::script;

using avm2_test::with_machine;

// Gives nullopt for a value that is no object, so a caller can check the value and the property in
// one test.
std::optional<Value> prop(Avm2& m, Value o, const char* name) {
    if (!o.is_object()) return std::nullopt;
    return get_own_dynamic_property(o.as_object(), m.cx.strings.intern_wstr(WStr::from_latin1(name)));
}

std::string utf8(Value v) {
    return v.is_string() ? pennon_wstr::WStrToUtf8(v.as_string().as_wstr()).to_utf8_lossy().into_string() : "";
}

TEST(FlvValues, FfmpegMetadataEqualsFfprobe) {
    const std::string dir = FLV_METADATA;
    std::ifstream f(dir + "/out.flv", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    std::ifstream probe(dir + "/out.ffprobe");
    double duration = 0, width = 0, height = 0, rate_num = 0, rate_den = 1;
    probe >> duration >> width >> height >> rate_num >> rate_den;
    // A missing or unreadable probe file leaves duration at 0, so the test stops here instead of
    // comparing against zeros.
    ASSERT_GT(duration, 0);

    // The header and the tags share this position: each parse has to go on where the one before it
    // ended, or the loop below would read the same tag again.
    std::uint64_t pos = 0;
    ASSERT_TRUE(flv_reader::Header::parse(bytes, pos));
    std::optional<script::ScriptData> meta;
    // Passes over audio, video and empty script tags until one script tag has a variable. Running
    // out of tags makes the parse fail, and the assertion then ends the loop.
    while (!meta) {
        auto tag = flv_reader::tag::Tag::parse(bytes, pos);
        ASSERT_TRUE(tag) << "no onMetaData tag";
        // The tag dies with this pass of the loop, so its script data is copied out. The copy's
        // strings still view the file's bytes, which is why that vector has to live until the
        // conversion is done.
        if (auto* s = std::get_if<script::ScriptData>(&tag->data))
            if (!s->variables.empty()) meta = *s;
    }
    with_machine([&](Avm2& m) {
        const Value v = flv_to_avm2_value(m, meta->variables[0].data);
        ASSERT_TRUE(v.is_object());
        EXPECT_EQ(v.as_object().kind, ObjectKind::ScriptObject);
        EXPECT_NEAR(prop(m, v, "duration")->numeric(), duration, 1e-3);
        EXPECT_EQ(prop(m, v, "width")->numeric(), width);
        EXPECT_EQ(prop(m, v, "height")->numeric(), height);
        // The frame rate is read as a numerator and a denominator, so 30000 and 1001 would stand
        // for about 29.97 frames a second.
        EXPECT_DOUBLE_EQ(prop(m, v, "framerate")->numeric(), rate_num / rate_den);
        const auto keyframes = prop(m, v, "keyframes");
        ASSERT_TRUE(keyframes && keyframes->is_object());
        for (const char* key : {"times", "filepositions"}) {
            const auto a = prop(m, *keyframes, key);
            ASSERT_TRUE(a && a->is_object() && a->as_object().kind == ObjectKind::ArrayObject) << key;
            const auto storage = array_data(a->as_object()).array.borrow();
            // Checked with ASSERT, since reading element 0 below needs an array that is not empty.
            ASSERT_GT(storage->length(), 0u);
            EXPECT_TRUE(storage->get(0)->is_numeric());
        }
    });
}

// The name's bytes are the literal's own, so they outlive the converted values.
script::Variable var(std::string_view name, script::Value v) {
    return script::Variable{flv_reader::Bytes(reinterpret_cast<const uint8_t*>(name.data()), name.size()),
                            std::move(v)};
}

// The values are built directly in the parser's types, so a failure here lies in the conversion
// and not in reading FLV bytes.
TEST(FlvValues, KindsConvert) {
    // 0xFF cannot occur in valid UTF-8, so the middle byte forces the decoder to handle an error.
    static const uint8_t bad_utf8[] = {'a', 0xFF, 'b'};
    with_machine([&](Avm2& m) {
        // An ECMA array named 0 and 1 stays a plain object; a repeated name
        // keeps the last value.
        script::Value ecma{
            script::Value::EcmaArray{{var("0", {script::Value::Number{1}}), var("1", {script::Value::Boolean{true}}),
                                      var("1", {script::Value::Null{}})}}};
        const Value o = flv_to_avm2_value(m, ecma);
        EXPECT_EQ(o.as_object().kind, ObjectKind::ScriptObject);
        EXPECT_EQ(prop(m, o, "0")->numeric(), 1);
        // The name 1 was given true first and null second; null here shows that the later one
        // replaced the earlier.
        EXPECT_TRUE(prop(m, o, "1")->is_null());
        // Strings decode leniently.
        const Value s = flv_to_avm2_value(m, {script::Value::String{flv_reader::Bytes(bad_utf8)}});
        // The expected text comes from the machine's own UTF-8 constructor, so this pins that both
        // ways of decoding agree and not which character replaces the bad byte.
        EXPECT_EQ(utf8(s), pennon_wstr::WStrToUtf8(AvmString::new_utf8_bytes(m.cx.mc(), bad_utf8).as_wstr())
                               .to_utf8_lossy()
                               .into_string());
        EXPECT_TRUE(flv_to_avm2_value(m, {script::Value::Undefined{}}).is_undefined());
        // A Reference, whatever its index, and a MovieClip come out as undefined, just as
        // Undefined itself does.
        EXPECT_TRUE(flv_to_avm2_value(m, {script::Value::Reference{3}}).is_undefined());
        EXPECT_TRUE(flv_to_avm2_value(m, {script::Value::MovieClip{}}).is_undefined());
        const Value arr = flv_to_avm2_value(
            m, {script::Value::StrictArray{{{script::Value::Number{2.5}}, {script::Value::Number{-1}}}}});
        ASSERT_EQ(arr.as_object().kind, ObjectKind::ArrayObject);
        EXPECT_EQ(array_data(arr.as_object()).array.borrow()->length(), 2u);
    });
}

}  // namespace

}  // namespace flv_value_test
