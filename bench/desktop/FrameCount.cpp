// bench-frame-count: counts the pictures that reach the screen, whatever drew them (an X
// image, XVideo, OpenGL through the X server), as a compositor sees them: through the DAMAGE
// extension on the root window, which reports every drawing into any window on it.
//
//   bench-frame-count SECONDS MIN_WIDTH MIN_HEIGHT
//
// Each drawing whose bounding box is at least MIN_WIDTH x MIN_HEIGHT counts as one picture
// (the player's own small drawings, a progress bar or a clock, do not), and reports that follow
// the one counted within 8 ms are parts of the same picture (a sink that clears the borders of
// the window before it puts the picture); the damage is taken away at once after each report,
// so that each picture brings a report of its own (reported as the box of what was drawn, where
// a report of "not empty" any more would carry the whole screen's box). Prints
// "<pictures> <seconds>" at the end. Exit status 2 when the server has no DAMAGE.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kSamePicture(8);

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

bool hasDamage(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection,
                                                                          &xcb_damage_id);
    if (!extension || !extension->present)
        return false;
    std::unique_ptr<xcb_damage_query_version_reply_t, FreeDeleter> version(
        xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1),
                                       nullptr));
    return version != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench-frame-count SECONDS MIN_WIDTH MIN_HEIGHT\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const int minWidth = std::atoi(argv[2]);
    const int minHeight = std::atoi(argv[3]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) || !hasDamage(connection)) {
        std::fprintf(stderr, "bench-frame-count: no X server with DAMAGE\n");
        return 2;
    }
    const uint8_t firstEvent = xcb_get_extension_data(connection, &xcb_damage_id)->first_event;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_damage_damage_t damage = xcb_generate_id(connection);
    xcb_damage_create(connection, damage, root, XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
    xcb_flush(connection);

    long pictures = 0;
    const auto start = Clock::now();
    auto lastPicture = start - kSamePicture;
    const auto end = start + std::chrono::duration<double>(seconds);
    pollfd watch{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (Clock::now() < end) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        poll(&watch, 1, int(left > 0 ? left : 0));
        while (std::unique_ptr<xcb_generic_event_t, FreeDeleter> event{
            xcb_poll_for_event(connection)}) {
            if ((event->response_type & 0x7F) != firstEvent + XCB_DAMAGE_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
            const auto now = Clock::now();
            if (notify->area.width >= minWidth && notify->area.height >= minHeight &&
                now - lastPicture >= kSamePicture) {
                ++pictures;
                lastPicture = now;
            }
            xcb_damage_subtract(connection, damage, XCB_NONE, XCB_NONE);
        }
        xcb_flush(connection);
        if (xcb_connection_has_error(connection))
            break;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%ld %.2f\n", pictures, elapsed);
    xcb_disconnect(connection);
    return 0;
}
