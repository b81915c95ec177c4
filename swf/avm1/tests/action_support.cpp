/*
 * Turns decoded actions into text and collects log lines, so that tests can compare plain strings.
 * describe_block runs a Reader over a block and hands each action to describe_action. That passes
 * nested bodies to body_text, which decodes them with a Reader of its own and calls
 * describe_action again, one depth lower and two columns further in. Separately, LogCapture
 * registers a Sink with the logger for its lifetime and copies out what has arrived.
 */
#include "swf/avm1/tests/action_support.hpp"

#include <fmt/format.h>

#include "base/log.hpp"

namespace bytecode_test {

using namespace swf::avm1::types;

// Both methods lock the mutex, since the logger calls write while the test calls take. The
// "target: message" form is what callers match prefixes against.
class LogCapture::Sink final : public pennon::log::Writer {
public:
    void write(const pennon::log::Record& r) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(fmt::format("{}: {}", r.target, r.message));
    }
    // Returns a copy and clears nothing, so a second call gives the earlier lines again along with
    // newer ones.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    // Lines queued before the capture began belong to someone else.
    pennon::log::flush();
    pennon::log::add_writer(sink_);
}
LogCapture::~LogCapture() { pennon::log::remove_writer(sink_); }
std::vector<std::string> LogCapture::lines() {
    // Lines may still be queued in the logger; without the flush the copy could miss the latest
    // ones.
    pennon::log::flush();
    return sink_->take();
}

namespace {

std::string quoted(swf::SwfStr s) { return fmt::format("'{}'", s.as_view()); }

// Numbers carry their type in the text because the digits alone would not tell them apart: the
// double 1.0 prints as "double 1", the integer as "int 1".
std::string value_text(const Value& v) {
    struct Visitor {
        std::string operator()(value::Undefined) const { return "undefined"; }
        std::string operator()(value::Null) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int32_t i) const { return fmt::format("int {}", i); }
        std::string operator()(float f) const { return fmt::format("float {}", f); }
        std::string operator()(double d) const { return fmt::format("double {}", d); }
        std::string operator()(swf::SwfStr s) const { return quoted(s); }
        std::string operator()(value::Register r) const { return fmt::format("r{}", r.index); }
        std::string operator()(value::ConstantPool c) const { return fmt::format("pool[{}]", c.index); }
    };
    return std::visit(Visitor{}, v);
}

// Decodes a nested body and prints it in braces. An empty body at indent 0 gives " {", a line
// break and "}". A decoding error ends this body only; the enclosing block has its own Reader and
// carries on.
std::string body_text(std::span<const std::uint8_t> body, int depth, int indent) {
    if (depth <= 0) return " {...}";
    std::string out = " {\n";
    swf::avm1::read::Reader r(body, 10);
    while (!r.empty()) {
        auto a = r.read_action();
        if (!a) {
            out += std::string(indent + 2, ' ') + "error: " + a.error().to_string() + "\n";
            break;
        }
        out += describe_action(*a, depth - 1, indent + 2) + "\n";
    }
    return out + std::string(indent, ' ') + "}";
}

}  // namespace

// The payload variant holds one alternative, so at most one of the get<> branches below adds text;
// an action without a payload prints just its name.
std::string describe_action(const Action& a, int depth, int indent) {
    std::string out(indent, ' ');
    // Handled first because the opcode list below has no entry for Unknown, which would leave the
    // name empty.
    if (a.kind == ActionKind::Unknown) {
        const auto& u = *a.get<Unknown>();
        return out + fmt::format("Unknown({}) {} bytes", u.opcode, u.data.size());
    }
    // The kind's name is the code's name.
    std::string name;
// Expands to one comparison per listed code and uses the identifier itself as text, so a new code
// prints its name without a change here.
#define SWF_AVM1_X(n, code) \
    if (a.kind == ActionKind::n) name = #n;
    SWF_AVM1_OPCODES(SWF_AVM1_X)
#undef SWF_AVM1_X
    out += name;
    if (auto p = a.get<GotoFrame>()) out += fmt::format(" {}", p->frame);
    if (auto p = a.get<GetUrl>()) out += " " + quoted(p->url) + " " + quoted(p->target);
    if (auto p = a.get<StoreRegister>()) out += fmt::format(" r{}", p->register_);
    if (auto p = a.get<ConstantPool>()) {
        for (auto s : p->strings) out += " " + quoted(s);
    }
    if (auto p = a.get<WaitForFrame>()) out += fmt::format(" {} skip {}", p->frame, p->num_actions_to_skip);
    if (auto p = a.get<SetTarget>()) out += " " + quoted(p->target);
    if (auto p = a.get<GotoLabel>()) out += " " + quoted(p->label);
    if (auto p = a.get<WaitForFrame2>()) out += fmt::format(" skip {}", p->num_actions_to_skip);
    if (auto p = a.get<DefineFunction2>()) {
        out += " " + quoted(p->name) + fmt::format(" regs {} flags {:#x} (", p->register_count, p->flags.bits);
        for (std::size_t i = 0; i < p->params.size(); ++i)
            out += fmt::format("{}{}:r{}", i ? ", " : "", p->params[i].name.as_view(), p->params[i].register_index);
        out += ")" + body_text(p->actions, depth, indent);
    }
    if (auto p = a.get<DefineFunction>()) {
        out += " " + quoted(p->name) + " (";
        for (std::size_t i = 0; i < p->params.size(); ++i)
            out += fmt::format("{}{}", i ? ", " : "", p->params[i].as_view());
        out += ")" + body_text(p->actions, depth, indent);
    }
    if (auto p = a.get<Try>()) {
        out += body_text(p->try_actions, depth, indent);
        if (p->catch_) {
            const CatchVar& v = p->catch_->first;
            // The kind decides which member counts: the register number or the name.
            out += v.kind == CatchVar::Kind::Register ? fmt::format(" catch r{}", v.register_)
                                                      : " catch " + quoted(v.name);
            out += body_text(p->catch_->second, depth, indent);
        }
        // Tests presence, not size: a finally body that is present but empty still prints its
        // braces.
        if (p->finally_actions) out += " finally" + body_text(*p->finally_actions, depth, indent);
    }
    if (auto p = a.get<With>()) out += body_text(p->actions, depth, indent);
    if (auto p = a.get<Push>()) {
        for (std::size_t i = 0; i < p->values.size(); ++i) out += (i ? ", " : " ") + value_text(p->values[i]);
    }
    if (auto p = a.get<Jump>()) out += fmt::format(" {}", p->offset);
    if (auto p = a.get<If>()) out += fmt::format(" {}", p->offset);
    if (auto p = a.get<GetUrl2>()) out += fmt::format(" flags {:#x}", p->flags);
    if (auto p = a.get<GotoFrame2>()) out += fmt::format(" play {} scene {}", p->set_playing, p->scene_offset);
    return out;
}

std::string describe_block(std::span<const std::uint8_t> block, int depth) {
    std::string out;
    swf::avm1::read::Reader r(block, 10);
    while (!r.empty()) {
        auto a = r.read_action();
        // Keeps the text of the actions decoded before the error, then stops.
        if (!a) return out + "error: " + a.error().to_string() + "\n";
        out += describe_action(*a, depth) + "\n";
    }
    return out;
}

}  // namespace bytecode_test
