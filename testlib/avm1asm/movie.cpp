// Movies from directive lines: each directive opens a place for the code
// lines that follow it.
#include <charconv>
#include <optional>
#include <set>

#include "avm1asm/source.hpp"
#include "base/try.hpp"
#include "swfbuild/swf_builder.hpp"

namespace avm1asm {
namespace {

using detail::Line;
using detail::Token;

// Builds a movie in two passes. The first walks the lines: a directive appends an item or adds an
// event record to an earlier one, and picks the sink for the run of code lines after it. The
// second hands the finished items to the movie builder in order. Items wait in a list because
// later lines can still extend them: frame code resumes after other directives, and clip events
// attach to a place already listed. Errors travel as an exception up to `assemble_movie`, which
// turns them into its return value.
struct NamedBit {
    std::string_view name;
    std::uint32_t bit;
};
constexpr NamedBit kClipEvents[] = {
    {"load", 0x1},
    {"enterFrame", 0x2},
    {"unload", 0x4},
    {"mouseMove", 0x8},
    {"mouseDown", 0x10},
    {"mouseUp", 0x20},
    {"keyDown", 0x40},
    {"keyUp", 0x80},
    {"data", 0x100},
    {"initialize", 0x200},
    {"press", 0x400},
    {"release", 0x800},
    {"releaseOutside", 0x1000},
    {"rollOver", 0x2000},
    {"rollOut", 0x4000},
    {"dragOver", 0x8000},
    {"dragOut", 0x10000},
    {"keyPress", 0x20000},
    {"construct", 0x40000},
};
constexpr NamedBit kButtonConditions[] = {
    {"idleToOverUp", 0x1},     {"overUpToIdle", 0x2},       {"overUpToOverDown", 0x4},
    {"overDownToOverUp", 0x8}, {"overDownToOutDown", 0x10}, {"outDownToOverDown", 0x20},
    {"outDownToIdle", 0x40},   {"idleToOverDown", 0x80},    {"overDownToIdle", 0x100},
    {"keyPress", 0},  // the key itself goes in bits 9-15 (key=N)
};

// One pending tag, or a definition and placement pair for a button. Just the fields that suit
// `kind` are filled in. Other code refers to items by index, since appending to the vector may
// move them.
struct Item {
    enum class Kind { Tag, DoAction, InitAction, Place, Button, ShowFrame } kind = Kind::Tag;
    std::uint16_t code = 0;  // Tag
    Bytes body;              // Tag
    std::uint16_t id = 0;
    std::uint16_t depth = 0;
    // Stays empty when the directive gives no instance name, so the placement is written without
    // one.
    std::optional<std::string> name;
    Bytes actions;  // DoAction, InitAction
    std::vector<swfbuild::ClipActionSpec> clip_events;
    std::vector<swfbuild::ButtonActionSpec> conditions;
};

Item make_item(Item::Kind kind) {
    Item item;
    item.kind = kind;
    return item;
}

Item tag_item(std::uint16_t code, Bytes body) {
    Item item = make_item(Item::Kind::Tag);
    item.code = code;
    item.body = std::move(body);
    return item;
}

// Carries an AsmError out of nested parsing calls; it does not leave this file as an exception.
struct Error {
    AsmError e;
};

// The words of a directive line after its name.
class Args {
public:
    // Keeps a reference, so the line must outlive this object. The caller has already checked that
    // tokens 0 and 1 exist.
    Args(const Line& line) : line_(line) {}
    int number() const { return line_.number; }
    bool more() const { return i_ < line_.tokens.size(); }
    // Throws when the line has run out, naming what was wanted, so callers need no check of their
    // own.
    const Token& next(std::string_view what) {
        if (!more()) throw Error{{number(), "expected " + std::string(what)}};
        return line_.tokens[i_++];
    }
    // Accepts decimal or 0x-prefixed hex, so 0x10 gives 16. The digits must use up the whole
    // token, and a negative, overflowing or too large value is refused. Callers pass the limit of
    // their target type as `max`, which keeps their narrowing casts lossless.
    std::int64_t integer(std::string_view what, std::int64_t max) {
        const Token& t = next(what);
        std::string_view s = t.text;
        int base = 10;
        if (s.starts_with("0x")) {
            s.remove_prefix(2);
            base = 16;
        }
        std::int64_t v = -1;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
        if (t.kind != Token::Kind::Number || ec != std::errc() || end != s.data() + s.size() || v < 0 || v > max)
            throw Error{{number(), "expected " + std::string(what) + " (0.." + std::to_string(max) + "), found '" +
                                       t.text + "'"}};
        return v;
    }
    std::string name(std::string_view what) {
        const Token& t = next(what);
        if (t.kind != Token::Kind::Word && t.kind != Token::Kind::String)
            throw Error{{number(), "expected " + std::string(what) + ", found '" + t.text + "'"}};
        return t.text;
    }
    // Moves on only when the token matches; otherwise the cursor stays, so this serves as a test
    // for optional punctuation.
    bool punct(char c) {
        if (!more() || line_.tokens[i_].kind != Token::Kind::Punct || line_.tokens[i_].text[0] != c) return false;
        ++i_;
        return true;
    }
    // A quoted string with the same text does not match, as only bare words count as keywords.
    bool word(std::string_view w) {
        if (!more() || line_.tokens[i_].kind != Token::Kind::Word || line_.tokens[i_].text != w) return false;
        ++i_;
        return true;
    }
    // Reads one or more names joined by '|' and ORs their bits: load|enterFrame is 0x1 | 0x2 =
    // 0x3. An empty list is an error, because the first name is read before any '|' is looked for.
    std::uint32_t bits(std::span<const NamedBit> names, std::string_view what) {
        std::uint32_t out = 0;
        do {
            const std::string n = name(what);
            // Tracked apart from the bits because a known name may carry the value 0, as the
            // button's keyPress does.
            bool known = false;
            for (const auto& b : names) {
                if (b.name == n) {
                    out |= b.bit;
                    known = true;
                }
            }
            if (!known) throw Error{{number(), "unknown " + std::string(what) + " '" + n + "'"}};
        } while (punct('|'));
        return out;
    }
    void end() {
        if (more()) throw Error{{number(), "unexpected '" + line_.tokens[i_].text + "'"}};
    }

private:
    const Line& line_;
    std::size_t i_ = 2;  // after '.' and the name
};

// Reads the first token unchecked, relying on the tokenizer to return no empty lines.
bool is_directive(const Line& l) { return l.tokens[0].kind == Token::Kind::Punct && l.tokens[0].text == "."; }

// Action code 0 is End, which the block assembler leaves out.
Bytes with_end(Bytes b) {
    b.push_back(0);
    return b;
}

// `version` is a working copy that a .version directive may replace before any other item exists.
Bytes build(const std::vector<Line>& lines, std::uint8_t version) {
    std::vector<Item> items;
    // Ids that already have a placeholder sprite, so each is defined once however often .sprite,
    // .init and .place name it.
    std::set<std::uint16_t> sprites;
    // Where the next code lines go: a DoAction, an init block, a clip event
    // or a button condition (item index and record index).
    enum class Sink { Frame, Init, Clip, Button } sink = Sink::Frame;
    // Set together with `sink`, and read only when the sink is not Frame.
    std::optional<std::size_t> sink_item;     // Init, Clip, Button
    // Outlives directives such as .label or .init, so later code in the same frame joins the same
    // DoAction. Only .frame clears it and .action replaces it.
    std::optional<std::size_t> frame_action;  // the current frame's DoAction
    std::optional<std::size_t> last_place, last_button;
    bool content = false;

    // Writes a sprite (tag 39) with one empty frame: the id, a frame count of 1, a ShowFrame, then
    // a zero word as the End tag. Callers run it before noting their own item's index, since it
    // may append an item itself.
    auto define_sprite = [&](std::uint16_t id) {
        if (!sprites.insert(id).second) return;
        swfbuild::TagStream empty;
        empty.show_frame();
        swfbuild::ByteWriter w;
        w.u16(id).u16(1).bytes(empty.data()).u16(0);
        items.push_back(tag_item(39, w.take()));
    };

    std::size_t i = 0;
    while (i < lines.size()) {
        std::size_t code_end = i;
        while (code_end < lines.size() && !is_directive(lines[code_end])) ++code_end;
        if (code_end > i) {
            // Each run between directives is assembled by its own call. Errors keep the line
            // numbers of the whole source.
            auto block = detail::assemble_lines(lines, i, code_end);
            if (!block) throw Error{block.error()};
            Bytes code = with_end(std::move(*block));
            switch (sink) {
                case Sink::Frame:
                    if (frame_action) {
                        Bytes& a = items[*frame_action].actions;
                        // Every stored block ends with End, so there is always one byte to drop;
                        // left in, it would stop the script before the new lines.
                        a.pop_back();  // one block: the new lines continue it
                        a.insert(a.end(), code.begin(), code.end());
                    } else {
                        frame_action = items.size();
                        items.push_back(make_item(Item::Kind::DoAction));
                        items.back().actions = std::move(code);
                    }
                    break;
                // Replaces the lone End put there by the directive. No code is lost, because a
                // second run can start only after another directive, which resets the sink.
                case Sink::Init: items[*sink_item].actions = std::move(code); break;
                case Sink::Clip: items[*sink_item].clip_events.back().actions = std::move(code); break;
                case Sink::Button: items[*sink_item].conditions.back().actions = std::move(code); break;
            }
            content = true;
            i = code_end;
            continue;
        }
        const Line& line = lines[i++];
        if (line.tokens.size() < 2 || line.tokens[1].kind != Token::Kind::Word)
            throw Error{{line.number, "expected a directive name after '.'"}};
        const std::string& what = line.tokens[1].text;
        Args a(line);
        // Code returns to the frame after any directive; .init, .onClipEvent and .on override this
        // below.
        sink = Sink::Frame;
        if (what == "version") {
            if (content) throw Error{{line.number, ".version comes before everything else"}};
            version = static_cast<std::uint8_t>(a.integer("a version", 255));
            if (version < 4 || version > 10) throw Error{{line.number, "versions 4 to 10 are supported"}};
        } else if (what == "frame") {
            items.push_back(make_item(Item::Kind::ShowFrame));
            // The next code line then opens a new DoAction, which lands after the ShowFrame.
            frame_action.reset();
        } else if (what == "action") {
            frame_action = items.size();
            items.push_back(make_item(Item::Kind::DoAction));
            // A lone End keeps the block valid if no code follows.
            items.back().actions = {0};
        } else if (what == "label") {
            swfbuild::ByteWriter w;
            w.str(a.name("a frame label"));
            items.push_back(tag_item(43, w.take()));
        } else if (what == "sprite") {
            define_sprite(static_cast<std::uint16_t>(a.integer("a character id", 65535)));
        } else if (what == "init") {
            const auto id = static_cast<std::uint16_t>(a.integer("a sprite id", 65535));
            define_sprite(id);
            sink = Sink::Init;
            // Taken after the sprite is defined, so the index is that of the InitAction pushed
            // next.
            sink_item = items.size();
            items.push_back(make_item(Item::Kind::InitAction));
            items.back().id = id;
            items.back().actions = {0};
        } else if (what == "export") {
            const auto id = static_cast<std::uint16_t>(a.integer("a character id", 65535));
            swfbuild::ByteWriter w;
            w.u16(1).u16(id).str(a.name("an export name"));
            items.push_back(tag_item(56, w.take()));
        } else if (what == "place" || what == "button") {
            const bool button = what == "button";
            Item item = make_item(button ? Item::Kind::Button : Item::Kind::Place);
            item.id = static_cast<std::uint16_t>(a.integer("a character id", 65535));
            item.depth = static_cast<std::uint16_t>(a.integer("a depth", 65535));
            if (a.more()) item.name = a.name("an instance name");
            if (!button) define_sprite(item.id);
            (button ? last_button : last_place) = items.size();
            items.push_back(std::move(item));
        } else if (what == "onClipEvent") {
            if (!last_place) throw Error{{line.number, ".onClipEvent needs a .place before it"}};
            if (version < 5) throw Error{{line.number, "clip events need version 5 or later"}};
            swfbuild::ClipActionSpec record;
            record.events = a.bits(kClipEvents, "clip event");
            if (a.word("key")) {
                a.punct('=');
                record.key_code = static_cast<std::uint8_t>(a.integer("a key code", 255));
            }
            record.actions = {0};
            items[*last_place].clip_events.push_back(std::move(record));
            sink = Sink::Clip;
            sink_item = last_place;
        } else if (what == "on") {
            if (!last_button) throw Error{{line.number, ".on needs a .button before it"}};
            swfbuild::ButtonActionSpec record;
            record.conditions = static_cast<std::uint16_t>(a.bits(kButtonConditions, "button condition"));
            if (a.word("key")) {
                a.punct('=');
                // The key sits above the nine condition bits: key=65 adds 65 << 9 = 0x8200. The
                // limit of 127 is what fits in the seven bits left of the 16-bit word.
                record.conditions |= static_cast<std::uint16_t>(a.integer("a key code", 127) << 9);
            }
            record.actions = {0};
            items[*last_button].conditions.push_back(std::move(record));
            sink = Sink::Button;
            sink_item = last_button;
        } else {
            throw Error{{line.number, "unknown directive '." + what + "'"}};
        }
        // Shared by all directives, so leftover words are an error whichever branch ran.
        a.end();
        content = content || what != "version";
    }

    // Created only now, when no directive can change the version any more.
    swfbuild::MovieBuilder movie(version);
    for (const Item& item : items) {
        switch (item.kind) {
            case Item::Kind::Tag: movie.raw(item.code, item.body); break;
            case Item::Kind::DoAction: movie.do_action(item.actions); break;
            case Item::Kind::InitAction: movie.do_init_action(item.id, item.actions); break;
            case Item::Kind::ShowFrame: movie.show_frame(); break;
            case Item::Kind::Place: {
                swfbuild::Place p;
                p.version = 2;
                p.id = item.id;
                p.depth = item.depth;
                p.name = item.name;
                // The record encoding depends on the version, and a place without events gets no
                // clip actions at all.
                if (!item.clip_events.empty()) p.clip_actions = swfbuild::clip_actions(version, item.clip_events);
                movie.place(p);
                break;
            }
            case Item::Kind::Button: {
                // The button must be defined before the placement that refers to its id.
                movie.define_button_2(item.id, {}, item.conditions);
                swfbuild::Place p;
                p.version = 2;
                p.id = item.id;
                p.depth = item.depth;
                p.name = item.name;
                movie.place(p);
                break;
            }
        }
    }
    // Closes the last frame, so .frame acts as a separator: one .frame gives two frames.
    movie.show_frame();
    movie.end();
    return movie.build();
}

}  // namespace

std::expected<Bytes, AsmError> assemble_movie(std::string_view source, std::uint8_t version) {
    auto lines = detail::tokenize(source);
    PENNON_TRY_VOID(lines);
    try {
        return build(*lines, version);
    } catch (const Error& e) {
        return std::unexpected(e.e);
    }
}

}  // namespace avm1asm
