#include "desktop/x11/XWayland.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/randr.h>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

bool HasExtension(xcb_connection_t* c) {
    static const char kName[] = "XWAYLAND";
    Reply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kName - 1, kName), nullptr));
    return reply && reply->present;
}

bool HasXWaylandOutput(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return false;
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr));
    if (!resources)
        return false;
    const xcb_randr_output_t* outputs =
        xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    static const char kPrefix[] = "XWAYLAND";
    for (int i = 0; i < count; ++i) {
        Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
        if (!info)
            continue;
        const int length = xcb_randr_get_output_info_name_length(info.get());
        if (length >= int(sizeof kPrefix - 1) &&
            std::memcmp(xcb_randr_get_output_info_name(info.get()), kPrefix, sizeof kPrefix - 1) ==
                0)
            return true;
    }
    return false;
}

} // namespace

bool IsXWayland(xcb_connection_t* connection) {
    if (!connection || xcb_connection_has_error(connection))
        return false;
    return HasExtension(connection) || HasXWaylandOutput(connection);
}
