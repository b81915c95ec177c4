/*
 * Makes one blocking D-Bus call to the desktop portal and turns the number it answers into a
 * Theme. read_portal_theme opens a connection, sends the request, unwraps the reply and hands the
 * number to theme_from_color_scheme, which the theme monitor uses for its signals too. A failure
 * at any of these steps gives nullopt, so a caller can't tell a missing bus from an unknown value.
 */
#include "desktop/gui/theme/portal_color_scheme.hpp"

#include "base/log.hpp"
#include "desktop/gui/theme/portal_bus.hpp"

namespace pennon_gui {
namespace {

constexpr const char* kPortalTarget = "pennon_desktop::gui::theme";

struct PortalMessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using PortalMessage = std::unique_ptr<DBusMessage, PortalMessageUnref>;

}  // namespace

std::optional<Theme> theme_from_color_scheme(std::uint32_t value) {
    switch (value) {
        case 0:
        case 2: return Theme::Light;
        case 1: return Theme::Dark;
        default: return std::nullopt;
    }
}

std::optional<Theme> read_portal_theme(const std::string& bus_address, int timeout_ms) {
    DBusError error;
    dbus_error_init(&error);
    PortalConnection bus = open_portal_bus(bus_address, error);
    if (!bus) {
        PENNON_DEBUG(kPortalTarget, "No session bus for the desktop portal: {}",
                     dbus_error_is_set(&error) ? error.message : "unknown error");
        // The text just logged belongs to the error, so the error is freed only after the log
        // call.
        dbus_error_free(&error);
        return std::nullopt;
    }
    PortalMessage call(dbus_message_new_method_call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                    "org.freedesktop.portal.Settings", "Read"));
    if (!call) return std::nullopt;
    // libdbus reads a string argument through the address of a char pointer, so both texts need
    // variables of their own.
    const char* name_space = "org.freedesktop.appearance";
    const char* key = "color-scheme";
    if (!dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &name_space, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID))
        return std::nullopt;
    // Blocks this thread until a reply, an error or the timeout; the last two give null and fill
    // `error`.
    PortalMessage reply(dbus_connection_send_with_reply_and_block(bus.get(), call.get(), timeout_ms, &error));
    if (!reply) {
        PENNON_DEBUG(kPortalTarget, "The desktop portal gave no colour scheme: {}",
                     dbus_error_is_set(&error) ? error.message : "unknown error");
        dbus_error_free(&error);
        return std::nullopt;
    }
    DBusMessageIter it;
    if (!dbus_message_iter_init(reply.get(), &it)) return std::nullopt;
    auto value = portal_uint_in_variants(it);
    if (!value) return std::nullopt;
    return theme_from_color_scheme(*value);
}

}  // namespace pennon_gui
