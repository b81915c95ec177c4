// Rewriting a DefineFunction body's local names onto registers: the stack
// is followed through every branch so that each GetVariable, SetVariable,
// DefineLocal and DefineLocal2 is paired with the Push value naming it; the
// body gives way (keeps its names) when any name is made at run time, a
// scope-changing action is used, a global register may be read after code
// outside the body ran, or a local may be reached before its declaration
// ran.
#include "core/avm1/named_registers.hpp"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <variant>

#include "swf/avm1/read.hpp"

namespace pennon_core::avm1 {

namespace {

constexpr int kComputed = -1;
// A value the enumeration pushed: a key (a string) or the null ending it.
constexpr int kEnumerated = -4;
constexpr std::uint8_t kGlobalRegisters = 4;

struct PushItem {
    std::size_t start = 0, end = 0;  // the value's bytes, its type byte first
    std::optional<std::u16string> name;
    std::optional<double> number;
    int pool_index = -1;
    int reg = -1;  // a register read (the body's own, a global one)
    bool nullish = false;
};

struct Action {
    std::size_t start = 0, end = 0;
    std::uint8_t opcode = 0;
    std::size_t target = 0;  // Jump, If
    int reg = -1;            // StoreRegister
    std::vector<int> items;  // Push: its values' ids
};

struct Stack {
    bool opaque = false;  // values below, of unknown count (an enumeration's)
    std::vector<int> items;
};

std::uint16_t u16_at(std::span<const std::uint8_t> d, std::size_t p) {
    return static_cast<std::uint16_t>(d[p] | (d[p + 1] << 8));
}

std::u16string to_u16(WStr s) {
    std::u16string out(s.len(), u'\0');
    for (uint32_t i = 0; i < s.len(); ++i) out[i] = static_cast<char16_t>(s.at(i));
    return out;
}

// Names a local must not take: what a read of them finds instead, paths.
bool plain_name(const std::u16string& n) {
    if (n.empty() || n[0] == u'_') return false;
    for (char16_t c : n)
        if (c == u'.' || c == u':' || c == u'/') return false;
    std::string lower;
    for (char16_t c : n) lower.push_back(c < 0x80 ? static_cast<char>(std::tolower(c)) : '?');
    return lower != "this" && lower != "arguments" && lower != "super";
}

// The Push's values (false when one cannot be read or is a register), read
// as the action reader reads them, each with its bytes.
bool decode_push(std::span<const std::uint8_t> d, std::size_t p, std::size_t end, const ConstantPool* pool,
                 std::vector<PushItem>& items, std::vector<int>& ids) {
    swf::avm1::read::Reader reader(d.subspan(p, end - p), 10);
    namespace value = swf::avm1::types::value;
    while (!reader.empty()) {
        PushItem v;
        v.start = end - reader.remaining();
        const auto read = reader.read_push_item();
        if (!read) return false;
        if (const auto* text = std::get_if<swf::SwfStr>(&*read)) {
            std::u16string name;
            bool ascii = true;
            for (const std::uint8_t c : text->bytes()) {
                ascii &= c < 0x80;
                name.push_back(c);
            }
            if (ascii) v.name = std::move(name);
        } else if (const auto* x = std::get_if<double>(&*read)) {
            v.number = *x;
        } else if (const auto* i = std::get_if<std::int32_t>(&*read)) {
            v.number = *i;
        } else if (const auto* c = std::get_if<value::ConstantPool>(&*read)) {
            v.pool_index = c->index;
            if (pool && c->index < pool->values.size() && pool->values[c->index].is_string())
                v.name = to_u16(pool->values[c->index].get_string());
        } else if (const auto* r = std::get_if<value::Register>(&*read)) {
            if (r->index >= kGlobalRegisters) return false;
            v.reg = r->index;
        } else {
            v.nullish = std::holds_alternative<value::Null>(*read) || std::holds_alternative<value::Undefined>(*read);
        }
        v.end = end - reader.remaining();
        ids.push_back(static_cast<int>(items.size()));
        items.push_back(std::move(v));
    }
    return true;
}

// How many values an action of a fixed count pops and pushes. The actions
// that take a target or frame as text (GetURL, GetURL2, GoToLabel,
// GotoFrame2), the property and clip actions may reach a variable by a
// path: they have none here, so the body keeps its names.
struct Effect {
    int pops;
    int pushes;
};

std::optional<Effect> effect_of(std::uint8_t op) {
    switch (op) {
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07:
        case 0x08:
        case 0x09:
        case 0x28:
        case 0x81: return Effect{0, 0};
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x0E:
        case 0x0F:
        case 0x10:
        case 0x11:
        case 0x13:
        case 0x21:
        case 0x29:
        case 0x2B:
        case 0x3A:
        case 0x3F:
        case 0x47:
        case 0x48:
        case 0x49:
        case 0x4E:
        case 0x54:
        case 0x60:
        case 0x61:
        case 0x62:
        case 0x63:
        case 0x64:
        case 0x65:
        case 0x66:
        case 0x67:
        case 0x68: return Effect{2, 1};
        case 0x12:
        case 0x14:
        case 0x18:
        case 0x30:
        case 0x31:
        case 0x32:
        case 0x33:
        case 0x36:
        case 0x37:
        case 0x44:
        case 0x45:
        case 0x4A:
        case 0x4B:
        case 0x50:
        case 0x51: return Effect{1, 1};
        case 0x15:
        case 0x35: return Effect{3, 1};
        case 0x17:
        case 0x26: return Effect{1, 0};
        case 0x34: return Effect{0, 1};
        case 0x4F: return Effect{3, 0};
        case 0x69: return Effect{2, 0};
        default: return std::nullopt;
    }
}

class Rewriter {
public:
    Rewriter(std::span<const std::uint8_t> d, std::span<const std::u16string> params, const ConstantPool* pool)
        : d_(d), pool_(pool), params_(params.begin(), params.end()) {}

    NamedRegisterBody run() {
        NamedRegisterBody out;
        if (!read() || !follow_stack() || !choose_locals() || !follow_declarations() || !own_registers_kept())
            return out;
        for (const auto& v : items_)
            if (v.pool_index >= 0 && v.name) out.pooled.emplace_back(static_cast<std::uint16_t>(v.pool_index), *v.name);
        if (!emit(out)) out.bytes = nullptr;
        return out;
    }

private:
    bool read() {
        std::size_t p = 0;
        while (p < d_.size()) {
            Action a;
            a.start = p;
            a.opcode = d_[p];
            if (a.opcode == 0) return false;
            std::size_t payload = p + 1, end = p + 1;
            if (a.opcode >= 0x80) {
                if (d_.size() - p < 3) return false;
                payload = p + 3;
                end = payload + u16_at(d_, p + 1);
                if (end > d_.size()) return false;
            }
            a.end = end;
            if (a.opcode == 0x96) {
                if (!decode_push(d_, payload, end, pool_, items_, a.items)) return false;
            } else if (a.opcode == 0x99 || a.opcode == 0x9D) {
                if (end - payload != 2) return false;
                const auto t = static_cast<std::int64_t>(end) + static_cast<std::int16_t>(u16_at(d_, payload));
                if (t < 0 || t > static_cast<std::int64_t>(d_.size())) return false;
                a.target = static_cast<std::size_t>(t);
            } else if (a.opcode == 0x87) {
                if (end - payload != 1 || d_[payload] >= kGlobalRegisters) return false;
                a.reg = d_[payload];
            }
            index_of_.emplace_back(a.start, actions_.size());
            actions_.push_back(std::move(a));
            p = end;
        }
        targeted_.assign(actions_.size(), false);
        for (auto& a : actions_) {
            if ((a.opcode != 0x99 && a.opcode != 0x9D) || a.target >= d_.size()) continue;
            const auto at = action_at(a.target);
            if (!at) return false;
            targeted_[*at] = true;
        }
        return true;
    }

    std::optional<std::size_t> action_at(std::size_t offset) const {
        auto it = std::lower_bound(index_of_.begin(), index_of_.end(), std::pair<std::size_t, std::size_t>{offset, 0});
        if (it == index_of_.end() || it->first != offset) return std::nullopt;
        return it->second;
    }

    bool targeted(std::size_t i) const { return targeted_[i]; }

    // The successors of action i (actions_.size(): the end of the body).
    std::vector<std::size_t> successors(std::size_t i) const {
        const Action& a = actions_[i];
        auto at = [&](std::size_t offset) { return offset >= d_.size() ? actions_.size() : *action_at(offset); };
        switch (a.opcode) {
            case 0x99: return {at(a.target)};
            case 0x9D: return {i + 1, at(a.target)};
            case 0x3E:
            case 0x2A: return {};
            default: return {i + 1};
        }
    }

    int pop(Stack& s, std::size_t by) {
        if (s.items.empty()) return s.opaque ? kEnumerated : kUnderflow;
        const int v = s.items.back();
        s.items.pop_back();
        if (v >= 0) consumers_[v].push_back(by);
        return v;
    }

    // One action's effect on the stack; false when the body must give way.
    bool step(std::size_t i, Stack& s) {
        const Action& a = actions_[i];
        auto pop_n = [&](int n) {
            for (int k = 0; k < n; ++k)
                if (pop(s, i) == kUnderflow) return false;
            return true;
        };
        auto count = [&]() -> std::optional<int> {
            const int v = pop(s, i);
            if (v < 0 || !items_[v].number) return std::nullopt;
            const double x = *items_[v].number;
            if (!(x >= 0 && x <= 256) || std::floor(x) != x) return std::nullopt;
            return static_cast<int>(x);
        };
        auto named = [&](int name) {
            if (name == kUnderflow) return false;
            names_[i] = name;
            return true;
        };
        switch (a.opcode) {
            case 0x96:
                for (int v : a.items) s.items.push_back(v);
                return true;
            case 0x99: return true;
            case 0x9D: return pop_n(1);
            case 0x1C: {  // GetVariable
                if (!named(pop(s, i))) return false;
                s.items.push_back(kComputed);
                return true;
            }
            case 0x1D:  // SetVariable
            case 0x3C:  // DefineLocal
                if (!pop_n(1)) return false;
                return named(pop(s, i));
            case 0x41: return named(pop(s, i));  // DefineLocal2
            case 0x3B:                           // Delete2
                if (!named(pop(s, i))) return false;
                s.items.push_back(kComputed);
                return true;
            case 0x3D:    // CallFunction
            case 0x40: {  // NewObject
                if (!named(pop(s, i))) return false;
                const auto n = count();
                if (!n || !pop_n(*n)) return false;
                s.items.push_back(kComputed);
                return true;
            }
            case 0x52:
            case 0x53: {  // CallMethod, NewMethod
                if (!pop_n(2)) return false;
                const auto n = count();
                if (!n || !pop_n(*n)) return false;
                s.items.push_back(kComputed);
                return true;
            }
            case 0x42: {  // InitArray
                const auto n = count();
                if (!n || !pop_n(*n)) return false;
                s.items.push_back(kComputed);
                return true;
            }
            case 0x43: {  // InitObject
                const auto n = count();
                if (!n || !pop_n(2 * *n)) return false;
                s.items.push_back(kComputed);
                return true;
            }
            case 0x4C: {  // PushDuplicate: the copy is no constant name
                const int v = pop(s, i);
                if (v == kUnderflow) return false;
                s.items.push_back(v);
                s.items.push_back(kComputed);
                return true;
            }
            case 0x4D: {  // StackSwap: a name moved so is no longer its Push's alone
                if (s.items.size() < 2) return false;
                for (std::size_t k = s.items.size() - 2; k < s.items.size(); ++k)
                    if (s.items[k] >= 0) consumers_[s.items[k]].push_back(i);
                std::swap(s.items[s.items.size() - 1], s.items[s.items.size() - 2]);
                return true;
            }
            case 0x55:  // Enumerate2: its keys over what was below
                if (!pop_n(1) || !s.items.empty()) return false;
                s.opaque = true;
                return true;
            case 0x87: return true;  // StoreRegister
            case 0x49: {             // Equals2
                const int x = pop(s, i), y = pop(s, i);
                if (x == kUnderflow || y == kUnderflow) return false;
                // A key or its end beside null or undefined compares without
                // a conversion.
                auto nullish = [&](int v) { return v >= 0 && items_[v].nullish; };
                if ((x == kEnumerated && nullish(y)) || (y == kEnumerated && nullish(x))) plain_compare_.push_back(i);
                s.items.push_back(kComputed);
                return true;
            }
            case 0x3E:
            case 0x2A: return pop_n(1);
            default: {
                const auto e = effect_of(a.opcode);
                if (!e || !pop_n(e->pops)) return false;
                for (int k = 0; k < e->pushes; ++k) s.items.push_back(kComputed);
                return true;
            }
        }
    }

    bool follow_stack() {
        consumers_.assign(items_.size(), {});
        names_.assign(actions_.size(), kNone);
        std::vector<std::optional<Stack>> in(actions_.size() + 1);
        in[0] = Stack{};
        std::vector<std::size_t> work{0};
        std::vector<bool> done(actions_.size(), false);
        while (!work.empty()) {
            const std::size_t i = work.back();
            work.pop_back();
            if (i >= actions_.size() || done[i]) continue;
            done[i] = true;
            Stack s = *in[i];
            if (!step(i, s)) return false;
            for (const std::size_t n : successors(i)) {
                if (!in[n]) {
                    in[n] = s;
                    work.push_back(n);
                } else if (in[n]->items != s.items) {
                    return false;
                } else if (s.opaque && !in[n]->opaque) {
                    // A path out of an enumeration: keys may be left below.
                    in[n]->opaque = true;
                    if (n < actions_.size()) done[n] = false;
                    work.push_back(n);
                }
            }
        }
        reached_ = std::move(done);
        return true;
    }

    std::optional<std::u16string> name_of(std::size_t i) const {
        const int v = names_[i];
        if (v < 0) return std::nullopt;
        return items_[v].name;
    }

    int local_of(const std::u16string& n) const {
        for (std::size_t k = locals_.size(); k-- > 0;)
            if (locals_[k] == n) return static_cast<int>(k);
        return -1;
    }

    // The locals: the parameters, then each name a DefineLocal declares.
    bool choose_locals() {
        for (const auto& p : params_) {
            if (!plain_name(p) || local_of(p) >= 0) return false;
            locals_.push_back(p);
        }
        for (std::size_t i = 0; i < actions_.size(); ++i) {
            if (!reached_[i] || names_[i] == kNone) continue;
            const std::uint8_t op = actions_[i].opcode;
            if (op != 0x3C && op != 0x41) continue;
            const auto n = name_of(i);
            if (!n || !plain_name(*n)) return false;
            if (local_of(*n) < 0) locals_.push_back(*n);
        }
        if (locals_.size() > 250 - kGlobalRegisters) return false;
        for (std::size_t i = 0; i < actions_.size(); ++i) {
            if (!reached_[i] || names_[i] == kNone) continue;
            const auto n = name_of(i);
            const std::uint8_t op = actions_[i].opcode;
            // A name made at run time may reach any local.
            if (!n) {
                if (op == 0x1C || op == 0x1D || op == 0x3C || op == 0x41 || op == 0x3B || !locals_.empty())
                    return false;
                continue;
            }
            // A path's first name is looked up in the scope.
            if (!locals_.empty() &&
                std::any_of(n->begin(), n->end(), [](char16_t c) { return c == u'.' || c == u':' || c == u'/'; }))
                return false;
            const int l = local_of(*n);
            if (l < 0) continue;
            // A local called (its this is the scope), made or deleted keeps the names.
            if (op == 0x3D || op == 0x40 || op == 0x3B) return false;
            // The name's Push value is taken by this action alone.
            const auto& by = consumers_[names_[i]];
            if (std::any_of(by.begin(), by.end(), [&](std::size_t c) { return c != i; })) return false;
            // A read takes the value when its Push runs: right before, on
            // every path.
            if (op == 0x1C && (i == 0 || actions_[i - 1].opcode != 0x96 || actions_[i - 1].items.empty() ||
                               actions_[i - 1].items.back() != names_[i] || targeted(i)))
                return false;
            local_at_[i] = l;
        }
        return true;
    }

    // What holds before each action on every path to it: `entry` at the
    // body's start, `step(i, s)` what holds after action i when s held
    // before it.
    template <class Set, class Step>
    std::vector<Set> on_every_path(const Set& entry, Step step) const {
        const std::size_t n = actions_.size();
        std::vector<Set> in(n + 1, Set{}.set());
        std::vector<bool> seen(n + 1, false);
        in[0] = entry;
        seen[0] = true;
        bool changed = true;
        while (changed) {
            changed = false;
            for (std::size_t i = 0; i < n; ++i) {
                if (!reached_[i] || !seen[i]) continue;
                const Set s = step(i, in[i]);
                for (const std::size_t m : successors(i)) {
                    const Set next = seen[m] ? (in[m] & s) : s;
                    if (!seen[m] || next != in[m]) {
                        in[m] = next;
                        seen[m] = true;
                        changed = true;
                    }
                }
            }
        }
        return in;
    }

    // Every read and store of a `var` local comes after its declaration on
    // every path (before, it would find the name further out).
    bool follow_declarations() {
        using Set = std::bitset<256>;
        Set entry;
        for (std::size_t k = 0; k < params_.size(); ++k) entry.set(k);
        const std::vector<Set> in = on_every_path(entry, [&](std::size_t i, Set s) {
            const auto l = local_at_.find(i);
            if (l != local_at_.end() && (actions_[i].opcode == 0x3C || actions_[i].opcode == 0x41))
                s.set(static_cast<std::size_t>(l->second));
            return s;
        });
        for (const auto& [i, l] : local_at_) {
            const std::uint8_t op = actions_[i].opcode;
            if ((op == 0x1C || op == 0x1D) && !in[i].test(static_cast<std::size_t>(l))) return false;
        }
        return true;
    }

    // Actions that run no code outside the body (no conversion, getter or
    // call), so that what a register holds cannot change under them.
    bool runs_no_code(std::size_t i) const {
        switch (actions_[i].opcode) {
            case 0x96:
            case 0x17:
            case 0x87:
            case 0x99:
            case 0x9D:
            case 0x66:  // StrictEquals
            case 0x12:  // Not
            case 0x4C:
            case 0x4D: return true;
            case 0x49: return std::find(plain_compare_.begin(), plain_compare_.end(), i) != plain_compare_.end();
            default: return local_at_.contains(i);  // a local's read or store, on a register
        }
    }

    // The body's own registers are global ones: each store of one goes to
    // the global one too, so that code outside the body sees it and may
    // store it in turn. A read of the body's copy is the same only where no
    // such code could have run since, so every read must come, on every
    // path, after the body's store of it with only actions between that run
    // no code (a switch's value, a for-in's key).
    bool own_registers_kept() {
        using Set = std::bitset<kGlobalRegisters>;
        for (std::size_t i = 0; i < actions_.size(); ++i) {
            if (actions_[i].reg >= 0) own_.set(static_cast<std::size_t>(actions_[i].reg));
            for (const int v : actions_[i].items)
                if (items_[v].reg >= 0) own_.set(static_cast<std::size_t>(items_[v].reg));
        }
        if (own_.none()) return true;
        const std::vector<Set> in = on_every_path(Set{}, [&](std::size_t i, const Set& before) {
            Set s = runs_no_code(i) ? before : Set{};
            if (actions_[i].reg >= 0) s.set(static_cast<std::size_t>(actions_[i].reg));
            return s;
        });
        for (std::size_t i = 0; i < actions_.size(); ++i) {
            if (!reached_[i]) continue;
            for (const int v : actions_[i].items)
                if (items_[v].reg >= 0 && !in[i].test(static_cast<std::size_t>(items_[v].reg))) return false;
        }
        return true;
    }

    bool emit(NamedRegisterBody& out) {
        // The body's own registers after the locals.
        std::uint8_t next = static_cast<std::uint8_t>(locals_.size() + 1);
        out.own_registers_from = next;
        for (std::uint8_t r = 0; r < kGlobalRegisters; ++r)
            if (own_.test(r)) out.own_registers[r] = next++;
        auto own = [&](int r) { return out.own_registers[static_cast<std::size_t>(r)]; };
        // What becomes of each Push value: kept, dropped, or a register.
        std::vector<int> value_reg(items_.size(), 0);  // 0 kept, -1 dropped, r register
        for (const auto& [i, l] : local_at_) {
            const int r = l + 1;
            value_reg[names_[i]] = actions_[i].opcode == 0x1C ? r : -1;
        }
        std::vector<std::uint8_t> b;
        std::vector<std::size_t> new_at(actions_.size() + 1, 0);
        std::vector<std::pair<std::size_t, std::size_t>> branches;  // (offset field, action)
        constexpr std::size_t kNoPush = ~std::size_t{0};
        std::size_t last_push = kNoPush, last_push_end = 0;
        for (std::size_t i = 0; i < actions_.size(); ++i) {
            const Action& a = actions_[i];
            new_at[i] = b.size();
            const auto l = local_at_.find(i);
            if (a.opcode == 0x96) {
                std::vector<std::uint8_t> payload;
                for (int v : a.items) {
                    if (value_reg[v] < 0) continue;
                    if (items_[v].reg >= 0) {
                        payload.push_back(4);
                        payload.push_back(own(items_[v].reg));
                    } else if (value_reg[v] > 0) {
                        payload.push_back(4);
                        payload.push_back(static_cast<std::uint8_t>(value_reg[v]));
                    } else {
                        payload.insert(payload.end(), d_.begin() + items_[v].start, d_.begin() + items_[v].end);
                    }
                }
                if (payload.empty()) continue;
                // Joined with a Push right before it (a read's GetVariable
                // gone between them), as a DefineFunction2's body has them.
                std::size_t joined = 0;
                if (last_push != kNoPush && last_push_end == b.size() && !targeted(i))
                    joined = static_cast<std::size_t>(b[last_push + 1] | (b[last_push + 2] << 8));
                if (joined + payload.size() > 0xFFFF) return false;
                if (joined) {
                    b[last_push + 1] = static_cast<std::uint8_t>(joined + payload.size());
                    b[last_push + 2] = static_cast<std::uint8_t>((joined + payload.size()) >> 8);
                } else {
                    last_push = b.size();
                    b.push_back(0x96);
                    b.push_back(static_cast<std::uint8_t>(payload.size()));
                    b.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
                }
                b.insert(b.end(), payload.begin(), payload.end());
                last_push_end = b.size();
            } else if (l != local_at_.end()) {
                if (a.opcode == 0x1D || a.opcode == 0x3C) {
                    const std::uint8_t store[] = {0x87, 1, 0, static_cast<std::uint8_t>(l->second + 1), 0x17};
                    b.insert(b.end(), std::begin(store), std::end(store));
                }
                // GetVariable: its Push reads the register; DefineLocal2: the
                // register already holds what the declaration leaves.
            } else if (a.opcode == 0x87) {
                b.insert(b.end(), {0x87, 1, 0, own(a.reg)});
            } else if (a.opcode == 0x99 || a.opcode == 0x9D) {
                b.insert(b.end(), {a.opcode, 2, 0, 0, 0});
                branches.emplace_back(b.size() - 2, i);
            } else {
                b.insert(b.end(), d_.begin() + a.start, d_.begin() + a.end);
            }
        }
        new_at[actions_.size()] = b.size();
        for (const auto& [field, i] : branches) {
            const std::size_t t = actions_[i].target;
            const std::size_t to = t >= d_.size() ? b.size() : new_at[*action_at(t)];
            const auto offset = static_cast<std::int64_t>(to) - static_cast<std::int64_t>(field + 2);
            if (offset < -32768 || offset > 32767) return false;
            const auto o = static_cast<std::uint16_t>(static_cast<std::int16_t>(offset));
            b[field] = static_cast<std::uint8_t>(o);
            b[field + 1] = static_cast<std::uint8_t>(o >> 8);
        }
        out.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(b));
        out.register_count = next;
        return true;
    }

    static constexpr int kUnderflow = -2;
    static constexpr int kNone = -3;

    std::span<const std::uint8_t> d_;
    const ConstantPool* pool_;
    std::vector<std::u16string> params_;
    std::vector<Action> actions_;
    std::vector<std::pair<std::size_t, std::size_t>> index_of_;
    std::vector<PushItem> items_;
    std::vector<std::vector<std::size_t>> consumers_;
    std::vector<int> names_;  // per action: the value naming what it reads or stores
    std::vector<bool> reached_;
    std::vector<bool> targeted_;  // per action: a branch lands on it
    std::vector<std::u16string> locals_;
    std::unordered_map<std::size_t, int> local_at_;  // action -> local
    std::vector<std::size_t> plain_compare_;         // Equals2 of a key and null
    std::bitset<kGlobalRegisters> own_;              // the registers the body uses
};

}  // namespace

NamedRegisterBody names_to_registers(std::span<const std::uint8_t> body, std::span<const std::u16string> params,
                                     const ConstantPool* pool) {
    return Rewriter(body, params, pool).run();
}

std::shared_ptr<const NamedRegisterBody> NamedRegisterCache::get(
    const SharedBytes& data, std::size_t start, std::size_t end,
    std::span<const std::pair<AvmString, std::uint8_t>> params, const ConstantPool* pool) {
    auto same_pool = [&](const NamedRegisterBody& b) {
        for (const auto& [index, name] : b.pooled)
            if (!pool || index >= pool->values.size() || !pool->values[index].is_string() ||
                to_u16(pool->values[index].get_string()) != name)
                return false;
        return true;
    };
    auto same_params = [&](const Entry& e) {
        if (e.params.size() != params.size()) return false;
        for (std::size_t i = 0; i < params.size(); ++i)
            if (e.params[i] != to_u16(params[i].first)) return false;
        return true;
    };
    const std::size_t key = std::hash<const void*>{}(data.get()) ^ (start * 0x9E3779B97F4A7C15ull);
    auto [first, last] = entries_.equal_range(key);
    for (auto it = first; it != last;) {
        const Entry& e = it->second;
        if (e.movie.expired()) {
            it = entries_.erase(it);
            continue;
        }
        if (e.start == start && e.end == end && e.movie.lock() == data && same_params(e) && same_pool(*e.body))
            return e.body;
        ++it;
    }
    Entry e{data, start, end, {}, nullptr};
    for (const auto& p : params) e.params.push_back(to_u16(p.first));
    e.body = std::make_shared<const NamedRegisterBody>(
        names_to_registers(std::span<const std::uint8_t>(*data).subspan(start, end - start), e.params, pool));
    auto body = e.body;
    entries_.emplace(key, std::move(e));
    return body;
}

}  // namespace pennon_core::avm1
