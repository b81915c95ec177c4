/*
 * Plays the desktop panel's side of a tray icon inside the test process. The constructor puts a
 * watcher object on the session bus and takes its name; items that register are noted by call()
 * and can then be handed to read_menu and click_entry. Those two first ask the item where its menu
 * lives and then speak dbusmenu to that path. The item and the watcher share one process and its
 * default main context, so every wait here turns that context instead of blocking, or the answer
 * could not be produced.
 */
#include "desktop/launcher/tests/xgame/sni_watcher.hpp"

namespace launcher_tests {

namespace {

// GDBus checks incoming calls against this description, so call() and property() see only the
// methods and properties named here, with arguments of these types.
constexpr const char* watcher_xml = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// A synchronous call on the bus while the default main context keeps turning
// (the item being asked lives in this process).
GVariant* call_turning(GDBusConnection* bus, const std::string& name, const std::string& path, const char* iface,
                       const char* method, GVariant* params, const GVariantType* reply) {
    // Lives on the stack although the callback writes to it: the function doesn't return before
    // the callback has run, and the 5000 ms limit makes it run even if no reply comes.
    struct Pending {
        bool done = false;
        GVariant* result = nullptr;
    } pending;
    g_dbus_connection_call(
        bus, name.c_str(), path.c_str(), iface, method, params, reply, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
            auto* p = static_cast<Pending*>(data);
            // Null on an error or a time-out; the reason is dropped, and callers take null as
            // failure.
            p->result = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, nullptr);
            p->done = true;
        },
        &pending);
    while (!pending.done) g_main_context_iteration(nullptr, true);
    // The caller owns the result and has to unref it.
    return pending.result;
}

// Turns a dbusmenu node (id, properties, children) into entries. The root has id 0: it adds no
// entry itself, and only its children are visited, so submenus are not listed. A check entry
// "Sound" with toggle-state 1 becomes "[x] Sound"; any other state gives "[ ] Sound".
void collect(GVariant* node, std::vector<MenuEntry>& out) {
    gint32 id = 0;
    GVariant* props = nullptr;
    GVariant* children = nullptr;
    g_variant_get(node, "(i@a{sv}@av)", &id, &props, &children);
    GVariantDict dict;
    g_variant_dict_init(&dict, props);
    // A lookup leaves its variable alone when the property is missing, so the values set
    // beforehand are the defaults: visible, no type, no label, not checked.
    gboolean visible = TRUE;
    g_variant_dict_lookup(&dict, "visible", "b", &visible);
    const gchar* type = nullptr;
    const gchar* label = nullptr;
    const gchar* toggle = nullptr;
    gint32 state = 0;
    // "&s" lends a pointer into the properties. The text is copied into the entry before props is
    // released below.
    g_variant_dict_lookup(&dict, "type", "&s", &type);
    g_variant_dict_lookup(&dict, "label", "&s", &label);
    g_variant_dict_lookup(&dict, "toggle-type", "&s", &toggle);
    g_variant_dict_lookup(&dict, "toggle-state", "i", &state);
    if (id != 0 && visible) {
        std::string text;
        if (type && std::string(type) == "separator") text = "-";
        else text = std::string(toggle ? (state == 1 ? "[x] " : "[ ] ") : "") + (label ? label : "");
        out.push_back(MenuEntry{id, text});
    }
    g_variant_dict_clear(&dict);
    GVariantIter iter;
    g_variant_iter_init(&iter, children);
    while (GVariant* child = g_variant_iter_next_value(&iter)) {
        // Each child of an "av" is a variant wrapped in another; collect needs the node inside.
        // Both are references of our own.
        GVariant* inner = g_variant_get_variant(child);
        if (id == 0) collect(inner, out);
        g_variant_unref(inner);
        g_variant_unref(child);
    }
    g_variant_unref(props);
    g_variant_unref(children);
}

// Asks the item for its Menu property, the object path its dbusmenu answers on. Empty when the
// call fails.
std::string menu_path(GDBusConnection* bus, const SniWatcher::Item& item) {
    GVariant* reply = call_turning(bus, item.name, item.path, "org.freedesktop.DBus.Properties", "Get",
                                   g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"), G_VARIANT_TYPE("(v)"));
    if (!reply) return {};
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // Copied before the variant that holds the characters is released.
    std::string path = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    g_variant_unref(reply);
    return path;
}

}  // namespace

SniWatcher::SniWatcher() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus_) return;
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(watcher_xml, nullptr);
    static const GDBusInterfaceVTable vtable = {&SniWatcher::call, &SniWatcher::property, nullptr, {}};
    // The object goes on the bus before the name is taken, so an item that sees the name appear
    // can register at once.
    registration_ = g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", info->interfaces[0], &vtable,
                                                      this, nullptr, nullptr);
    g_dbus_node_info_unref(info);
    owner_ = g_bus_own_name_on_connection(
        bus_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer self) { static_cast<SniWatcher*>(self)->owned_ = true; }, nullptr,
        this, nullptr);
    // The name is granted through a callback from the main context, so the context has to turn
    // before owned() can become true. The count bounds the turns, not the time; a test checks
    // owned() afterwards.
    for (int i = 0; i < 1000 && !owned_; ++i) g_main_context_iteration(nullptr, true);
}

SniWatcher::~SniWatcher() {
    // Undone in reverse: name, object, connection. A zero id or a null bus means the constructor
    // didn't get that far.
    if (owner_) g_bus_unown_name(owner_);
    if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
    if (bus_) g_object_unref(bus_);
}

void SniWatcher::call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
    auto* w = static_cast<SniWatcher*>(self);
    if (std::string(method) == "RegisterStatusNotifierItem") {
        const gchar* service = nullptr;
        g_variant_get(params, "(&s)", &service);
        // Items give their object path (or a bus name with the default path).
        std::string s = service ? service : "";
        // "/org/x/Item" from sender ":1.7" is noted as (":1.7", "/org/x/Item"); "org.x.Item" as
        // ("org.x.Item", "/StatusNotifierItem").
        Item item = s.starts_with("/") ? Item{sender, s} : Item{s, "/StatusNotifierItem"};
        w->items_.push_back(item);
        g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                      "StatusNotifierItemRegistered", g_variant_new("(s)", s.c_str()), nullptr);
    }
    // An empty reply, sent for a host's registration too; without it the caller would wait until
    // its call times out.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* SniWatcher::property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                               gpointer self) {
    auto* w = static_cast<SniWatcher*>(self);
    std::string n = name;
    if (n == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
    if (n == "ProtocolVersion") return g_variant_new_int32(0);
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    // Reached for the one property left, the registered items, each given as bus name and path run
    // together.
    for (const Item& i : w->items_) g_variant_builder_add(&b, "s", (i.name + i.path).c_str());
    return g_variant_builder_end(&b);
}

std::vector<MenuEntry> read_menu(GDBusConnection* bus, const SniWatcher::Item& item) {
    std::string path = menu_path(bus, item);
    if (path.empty()) return {};
    // Asks for the layout from the root (0), to any depth (-1), with an empty list of property
    // names, which stands for all of them. The call takes over the floating parameters, so they
    // are not released here.
    GVariant* reply =
        call_turning(bus, item.name, path, "com.canonical.dbusmenu", "GetLayout",
                     g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), G_VARIANT_TYPE("(u(ia{sv}av))"));
    if (!reply) return {};
    guint32 revision = 0;
    GVariant* root = nullptr;
    g_variant_get(reply, "(u@(ia{sv}av))", &revision, &root);
    std::vector<MenuEntry> out;
    collect(root, out);
    g_variant_unref(root);
    g_variant_unref(reply);
    return out;
}

void click_entry(GDBusConnection* bus, const SniWatcher::Item& item, int id) {
    std::string path = menu_path(bus, item);
    // "clicked" carries a value and a time stamp that mean nothing for it, hence the zeros. No
    // reply type is demanded, and a failed call goes unreported: a test sees a click only by what
    // it posts.
    GVariant* reply = call_turning(bus, item.name, path, "com.canonical.dbusmenu", "Event",
                                   g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr);
    if (reply) g_variant_unref(reply);
}

}  // namespace launcher_tests
