/*
 * Turns WebKit's asynchronous cookie query into a plain call by running the default main loop
 * until the answer or a timer arrives. The request's state lives on the heap and is freed exactly
 * once: by access_cookie when the answer came in time, by on_cookies when the caller has already
 * left. Other sources of the loop are dispatched during the wait, so a caller must be ready for
 * its own handlers to run.
 */
#include "desktop/launcher/cookie/access_cookie.hpp"

#include "url/url.hpp"

#include <webkit2/webkit2.h>

namespace pennon_launcher {

std::optional<std::string> access_cookie_of(const std::vector<CookiePair>& cookies) {
    for (const auto& c : cookies)
        if (c.name == ACCESS_COOKIE_NAME) return c.name + "=" + c.value;
    return std::nullopt;
}

namespace {

constexpr guint COOKIE_WAIT_MS = 1000;

struct CookieWait {
    bool done = false;
    bool ok = false;
    bool abandoned = false;  // the asker gave up; the answer frees the wait
    std::vector<CookiePair> cookies;
};

// A failed query leaves ok false but still sets done, so the wait ends at once instead of at the
// time-out.
void on_cookies(GObject* source, GAsyncResult* result, gpointer data) {
    auto* wait = static_cast<CookieWait*>(data);
    GError* error = nullptr;
    GList* list = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
    if (error) {
        g_error_free(error);
    } else {
        wait->ok = true;
        for (GList* l = list; l; l = l->next) {
            auto* c = static_cast<SoupCookie*>(l->data);
            const char* name = soup_cookie_get_name(c);
            const char* value = soup_cookie_get_value(c);
            wait->cookies.push_back({name ? name : "", value ? value : ""});
        }
        // Names and values were copied into strings above, so the list and its cookies can go.
        g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    }
    wait->done = true;
    if (wait->abandoned) delete wait;
}

}  // namespace

std::optional<std::string> access_cookie(WebKitWebView* view, std::string_view address) {
    auto url = pennon_url::Url::parse(address);
    if (!url || !view) return std::nullopt;
    WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(view);
    WebKitCookieManager* manager = data ? webkit_website_data_manager_get_cookie_manager(data) : nullptr;
    if (!manager) return std::nullopt;
    // The wait lives on the heap: an answer after the time-out still has
    // somewhere to go, and frees it.
    auto* wait = new CookieWait;
    std::string href = url->href();
    webkit_cookie_manager_get_cookies(manager, href.c_str(), nullptr, on_cookies, wait);
    bool timed_out = false;
    guint timer = g_timeout_add(
        COOKIE_WAIT_MS,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timed_out);
    // Each iteration blocks until some source is ready; the timer makes sure the loop ends even
    // without an answer.
    GMainContext* context = g_main_context_default();
    while (!wait->done && !timed_out) g_main_context_iteration(context, true);
    // A timer that fired has removed itself. One still pending must go now, because it points at a
    // local variable.
    if (!timed_out) g_source_remove(timer);
    std::optional<std::string> cookie;
    if (wait->done) {
        if (wait->ok) cookie = access_cookie_of(wait->cookies);
        delete wait;
    } else {
        wait->abandoned = true;
    }
    return cookie;
}

}  // namespace pennon_launcher
