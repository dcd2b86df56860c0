// gorble-saver-state: prints what the X server's screen saver is doing, as the
// MIT-SCREEN-SAVER extension reports it: its state ("off", "on" or "disabled"), the
// milliseconds until it comes on (off) or since it came on (on), and the server's idle time.
//
//   gorble-saver-state
//
// One line: "<state> <til-or-since ms> <idle ms>". Exit status 0, or 2 when the display
// cannot be opened or has no screen saver extension.
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

int main()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("gorble-saver-state: cannot open the display\n", stderr);
        return 2;
    }
    // No request of the extension before the server has said it has it: xcb closes the
    // connection on one to an extension the server lacks.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_screensaver_query_info_reply_t* info =
        extension && extension->present
            ? xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, screen->root),
                                               nullptr)
            : nullptr;
    if (!info) {
        std::fputs("gorble-saver-state: no screen saver extension\n", stderr);
        xcb_disconnect(c);
        return 2;
    }
    const char* state = info->state == XCB_SCREENSAVER_STATE_ON         ? "on"
                        : info->state == XCB_SCREENSAVER_STATE_DISABLED ? "disabled"
                                                                        : "off";
    std::printf("%s %u %u\n", state, unsigned(info->ms_until_server),
                unsigned(info->ms_since_user_input));
    std::free(info);
    xcb_disconnect(c);
    return 0;
}
