#pragma once
// The log of unsupported APIs: the first encounter of each is a warning, the
// rest are silent. One collection per player, reached through the update context.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace pennon_core {

enum class StubKind : std::uint8_t {
    Avm1Method,
    Avm1Constructor,
    Avm2Method,
    Avm2Getter,
    Avm2Setter,
    Avm2Constructor,
    Other,
};

// Names an API; its texts are borrowed for the call.
struct Stub {
    StubKind kind;
    std::string_view class_name;                // the text alone for Other
    std::string_view member;                    // method or property; empty for constructors and Other
    std::optional<std::string_view> specifics;  // the unsupported case within the API

    static Stub avm1_method(std::string_view cls, std::string_view method,
                            std::optional<std::string_view> specifics = std::nullopt) {
        return {StubKind::Avm1Method, cls, method, specifics};
    }
    static Stub avm1_constructor(std::string_view cls) { return {StubKind::Avm1Constructor, cls, {}, {}}; }
    static Stub avm2_method(std::string_view cls, std::string_view method,
                            std::optional<std::string_view> specifics = std::nullopt) {
        return {StubKind::Avm2Method, cls, method, specifics};
    }
    static Stub avm2_getter(std::string_view cls, std::string_view property) {
        return {StubKind::Avm2Getter, cls, property, {}};
    }
    static Stub avm2_setter(std::string_view cls, std::string_view property) {
        return {StubKind::Avm2Setter, cls, property, {}};
    }
    static Stub avm2_constructor(std::string_view cls, std::optional<std::string_view> specifics = std::nullopt) {
        return {StubKind::Avm2Constructor, cls, {}, specifics};
    }
    static Stub other(std::string_view text) { return {StubKind::Other, text, {}, {}}; }

    std::string display() const;
    bool operator==(const Stub&) const = default;
};

class StubCollection {
public:
    void encounter(const Stub& stub);
    std::size_t size() const noexcept { return seen_.size(); }

private:
    struct Owned {
        StubKind kind;
        std::string class_name, member;
        std::optional<std::string> specifics;
        Stub view() const {
            return {kind, class_name, member, specifics ? std::optional<std::string_view>(*specifics) : std::nullopt};
        }
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const Stub& s) const noexcept;
        std::size_t operator()(const Owned& s) const noexcept { return (*this)(s.view()); }
    };
    struct Eq {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            return view(a) == view(b);
        }
        static Stub view(const Stub& s) noexcept { return s; }
        static Stub view(const Owned& s) noexcept { return s.view(); }
    };
    std::unordered_set<Owned, Hash, Eq> seen_;
};

}  // namespace pennon_core
