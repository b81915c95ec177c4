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
struct Value {
    std::variant<Undefined, Null, bool, double, std::string, Object, List> v = Undefined{};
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

// The player's ExternalInterface state: available exactly when the host gave
// a provider. The callbacks scripts register join it with the script machines.
struct ExternalInterface {
    std::unique_ptr<FsCommandProvider> fs_commands = std::make_unique<NullFsCommandProvider>();
    std::shared_ptr<ExternalInterfaceProvider> provider;

    bool available() const { return provider != nullptr; }
};

}  // namespace pennon_core
