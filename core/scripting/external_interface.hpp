#pragma once
// The bridge to the page or host that embeds the player: the values that
// cross it and the host's two providers. The player keeps them in its root's
// ExternalInterface record; scripts reach them through the update context.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/seams/script_value.hpp"

namespace pennon_core {

struct UpdateContext;

namespace external {
struct Value;
struct Undefined {
    bool operator==(const Undefined&) const = default;
};
struct Null {
    bool operator==(const Null&) const = default;
};
using Object = std::map<std::string, Value>;  // keys by their UTF-8 bytes
using List = std::vector<Value>;
// Plain data the host reads without the arena; copies copy the whole tree.
// Undefined when made empty (the first alternative), with no initializer:
// one would build the variant's conversions in every unit that includes this.
struct Value {
    std::variant<Undefined, Null, bool, double, std::string, Object, List> v;
    bool operator==(const Value&) const = default;
};
}  // namespace external

class ExternalInterfaceProvider {
public:
    virtual ~ExternalInterfaceProvider() = default;
    // Calls a function of the hosting page.
    virtual external::Value call_method(UpdateContext& ctx, const std::string& name,
                                        const std::vector<external::Value>& args) = 0;
    // The movie made a callback of this name available to the page.
    virtual void on_callback_available(const std::string& name) = 0;
    // The player object's id as the page knows it; none on the desktop.
    virtual std::optional<std::string> get_id() = 0;
};

class FsCommandProvider {
public:
    virtual ~FsCommandProvider() = default;
    // True when the host handled the command.
    virtual bool on_fs_command(const std::string& command, const std::string& args) = 0;
};

class NullFsCommandProvider final : public FsCommandProvider {
public:
    bool on_fs_command(const std::string&, const std::string&) override { return false; }
};

// A function a movie made callable from the page: an AVM1 method with its
// `this`, or an AVM2 function.
struct Avm1Callback {
    ScriptValue this_value;
    pennon_gc::GcErased method;
};
struct Avm2Callback {
    pennon_gc::GcErased method;
};
using Callback = std::variant<Avm1Callback, Avm2Callback>;

// The player's ExternalInterface state: available exactly when the host gave
// a provider. The callbacks keep their functions alive (traced with the root).
struct ExternalInterface {
    std::unique_ptr<FsCommandProvider> fs_commands = std::make_unique<NullFsCommandProvider>();
    std::shared_ptr<ExternalInterfaceProvider> provider;
    std::map<std::string, Callback> callbacks;  // by the name's UTF-8 bytes

    bool available() const { return provider != nullptr; }
    // Replaces a callback of the same name; the provider hears of it each time.
    void add_callback(std::string name, Callback callback);
    // The provider is not told.
    void remove_callback(const std::string& name);
    const Callback* get_callback(const std::string& name) const;
    std::optional<std::string> get_id() const { return provider ? provider->get_id() : std::nullopt; }
    // Whether the host handled the command.
    bool invoke_fs_command(const std::string& command, const std::string& args) {
        return fs_commands->on_fs_command(command, args);
    }

    void trace(pennon_gc::Tracer& t) const;
};

namespace external {
// Lists a conversion fills from a length a script controls grow by doubling;
// from 1 MiB on each growth asks memory admission. False when refused (logged
// there): the caller ends its conversion.
bool reserve_next(List& list);
}  // namespace external

}  // namespace pennon_core
