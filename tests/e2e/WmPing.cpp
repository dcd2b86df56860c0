// gorble-wm-ping: asks a window whether it answers, as a window manager does, and prints the
// round trip.
//
//   gorble-wm-ping [--timeout MS] [--for MS] [--interval MS] [--bound MS] WINDOW
//
// It sends the window the `_NET_WM_PING` client message (the window must name `_NET_WM_PING`
// in its WM_PROTOCOLS). A client answers by sending the message back to the root window: the
// window-manager standard asks for SubstructureNotify|SubstructureRedirect, Qt's xcb platform
// sends it with StructureNotify|SubstructureRedirect. The window manager holds the redirect,
// which no other client may select, so this program listens on the root with StructureNotify
// and SubstructureNotify, which every client may select: either way the answer reaches it.
// One ping unless --for is given; with it, pings follow each
// other --interval apart for that long and the worst round trip is printed as well. Each ping
// waits at most --timeout (5000 ms). Exit status: 0 when every ping was answered within
// --bound (the timeout unless told), 1 when one was not, 2 when the window cannot be pinged.
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

struct Options {
    long timeoutMs = 5000;
    long forMs = 0;
    long intervalMs = 50;
    long boundMs = -1;
    xcb_window_t window = XCB_WINDOW_NONE;
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool parseNumber(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 0);
    return end != text && *end == '\0' && value >= 0;
}

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long* value = arg == "--timeout"    ? &options.timeoutMs
                      : arg == "--for"      ? &options.forMs
                      : arg == "--interval" ? &options.intervalMs
                      : arg == "--bound"    ? &options.boundMs
                                            : nullptr;
        long window = 0;
        if (value && i + 1 < argc && parseNumber(argv[i + 1], *value))
            ++i;
        else if (!value && options.window == XCB_WINDOW_NONE && parseNumber(argv[i], window))
            options.window = static_cast<xcb_window_t>(window);
        else
            return std::nullopt;
    }
    if (options.window == XCB_WINDOW_NONE || options.timeoutMs == 0)
        return std::nullopt;
    if (options.boundMs < 0)
        options.boundMs = options.timeoutMs;
    return options;
}

class WmPinger {
public:
    WmPinger() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~WmPinger() { xcb_disconnect(m_connection); }
    WmPinger(const WmPinger&) = delete;
    WmPinger& operator=(const WmPinger&) = delete;

    // Why the window cannot be pinged; empty when it can.
    std::string prepare(xcb_window_t window);
    // The round trip in ms, or nothing when no answer came within the timeout.
    std::optional<double> ping(long timeoutMs);
    // The X server refused the ping: the window is gone.
    bool windowGone() const { return m_gone; }

private:
    xcb_atom_t atom(const char* name);
    bool advertisesPing();
    bool isAnswer(const xcb_generic_event_t* event) const;
    bool waitForEvents(Clock::time_point deadline);

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    uint32_t m_stamp = 0;
    bool m_gone = false;
};

xcb_atom_t WmPinger::atom(const char* name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool WmPinger::advertisesPing()
{
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_window, m_protocols, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, m_ping) != atoms + count;
}

std::string WmPinger::prepare(xcb_window_t window)
{
    if (xcb_connection_has_error(m_connection))
        return "no X server answers";
    m_window = window;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_protocols = atom("WM_PROTOCOLS");
    m_ping = atom("_NET_WM_PING");
    if (!advertisesPing())
        return "the window does not name _NET_WM_PING in WM_PROTOCOLS (or is gone)";
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // The stamp tells our answers from those to the window manager's own pings.
    m_stamp = static_cast<uint32_t>(Clock::now().time_since_epoch().count()) | 1U;
    return {};
}

bool WmPinger::isAnswer(const xcb_generic_event_t* event) const
{
    // A sent event has the high bit of its type set.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
    return message->window == m_root && message->type == m_protocols && message->format == 32 &&
           message->data.data32[0] == m_ping && message->data.data32[1] == m_stamp &&
           message->data.data32[2] == m_window;
}

bool WmPinger::waitForEvents(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return false;
    pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    return poll(&fd, 1, static_cast<int>(left)) > 0;
}

std::optional<double> WmPinger::ping(long timeoutMs)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window;
    message.type = m_protocols;
    message.data.data32[0] = m_ping;
    message.data.data32[1] = ++m_stamp;
    message.data.data32[2] = m_window;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
    do {
        while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
            if (isAnswer(event.get()))
                return msSince(start);
            m_gone = m_gone || event->response_type == 0; // an error: BadWindow
        }
        if (m_gone)
            return std::nullopt;
        if (xcb_connection_has_error(m_connection))
            return std::nullopt;
    } while (waitForEvents(deadline));
    return std::nullopt;
}

// Pings for the period; prints every round trip on one line and the worst on the last.
int sample(WmPinger& pinger, const Options& options)
{
    std::vector<double> trips;
    const Clock::time_point start = Clock::now();
    do {
        const std::optional<double> trip = pinger.ping(options.timeoutMs);
        if (!trip && pinger.windowGone()) {
            std::printf("the window is gone (ping %zu)\n", trips.size() + 1);
            return 2;
        }
        if (!trip) {
            std::printf("no answer within %ld ms (ping %zu, %.0f ms into the period)\n",
                        options.timeoutMs, trips.size() + 1, msSince(start));
            return 1;
        }
        trips.push_back(*trip);
        std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
    } while (msSince(start) < static_cast<double>(options.forMs));
    const double worst = *std::max_element(trips.begin(), trips.end());
    std::printf("round trips (ms):");
    for (const double trip : trips)
        std::printf(" %.1f", trip);
    std::printf("\nfirst %.2f ms, worst %.2f ms of %zu pings over %.0f ms\n", trips.front(), worst,
                trips.size(), msSince(start));
    return worst <= static_cast<double>(options.boundMs) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--timeout MS] [--for MS] [--interval MS] [--bound MS] "
                     "WINDOW\n",
                     argv[0]);
        return 2;
    }
    WmPinger pinger;
    const std::string why = pinger.prepare(options->window);
    if (!why.empty()) {
        std::fprintf(stderr, "%s: cannot ping window 0x%x: %s\n", argv[0], options->window,
                     why.c_str());
        return 2;
    }
    return sample(pinger, *options);
}
