// A decoder that a file took over, as far as its pictures go: it says Ready, takes the file,
// tells one stream of 64 x 48 pictures, maps the ring the player makes for them, and then does
// what GORBLE_LIE says: names a slot out of the ring, says a frame is larger than its slot,
// sends the same slot twice without its Free between, cuts the ring's file short (the player
// sealed it: the cut fails) before it sends an honest frame and the end, or sends sound
// without end and never a picture. Then it waits, so that whatever ends it is the player.
#include "media/decoder/DecoderWire.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

using namespace decoderwire;

namespace {

constexpr int kChannel = 3;

bool say(const Message& message)
{
    const std::vector<std::uint8_t> datagram = encode(message);
    return send(kChannel, datagram.data(), datagram.size(), MSG_NOSIGNAL) ==
           ssize_t(datagram.size());
}

// The next message and the descriptor that came with it (-1 none).
std::optional<Message> hear(int& fd)
{
    std::array<std::uint8_t, kHeaderBytes + 1> datagram{};
    const long got = receive(kChannel, datagram, fd);
    if (got <= 0)
        return std::nullopt;
    return decode({datagram.data(), std::size_t(got)});
}

Message frame(std::uint32_t slot, std::uint32_t bytes, std::uint32_t ring, std::int64_t pts)
{
    return {Kind::Frame, slot, 0, pts, 40000000, payloadOf(FrameSlot{bytes, ring})};
}

} // namespace

int main()
{
    const char* lie = std::getenv("GORBLE_LIE");
    const std::string_view how = lie ? lie : "";
    int fd = -1;
    if (!say({Kind::Ready, 0, 0, 0, 0, {}}))
        return 1;
    const std::optional<Message> open = hear(fd);
    if (!open || open->kind != Kind::Open)
        return 1;
    close(fd);
    const bool flood = how == "sound without end";
    say({Kind::Streams, 0, 0, flood ? 1 : 0, 1, {}});
    if (flood)
        say({Kind::AudioCaps, std::uint32_t(SampleFormat::S16LE), 0, 44100, 2, {}});
    say({Kind::Duration, 0, 0, 1000000000, 0, {}});
    say({Kind::PictureCaps, std::uint32_t(PictureFormat::I420), 0, 0, 0,
         payloadOf(PictureShape{64, 48, 1, 1, 25, 1})});
    const std::optional<Message> ring = hear(fd);
    if (!ring || ring->kind != Kind::Ring || fd < 0)
        return 1;
    const std::size_t slots = ring->code;
    const std::size_t slotBytes = std::size_t(ring->a);
    const auto number = std::uint32_t(ring->b);
    void* mapped = mmap(nullptr, slots * slotBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED)
        return 1;
    auto* bytes = static_cast<std::uint8_t*>(mapped);
    // Mid grey: Y, U and V all 128.
    std::memset(bytes, 128, slots * slotBytes);
    const auto frameBytes = std::uint32_t(64 * 48 * 3 / 2);
    if (how == "slot out of range") {
        say(frame(std::uint32_t(slots), frameBytes, number, 0));
    } else if (how == "frame larger than its slot") {
        say(frame(0, std::uint32_t(slotBytes * 2), number, 0));
    } else if (how == "slot sent twice") {
        say(frame(0, frameBytes, number, 0));
        say(frame(0, frameBytes, number, 40000000));
    } else if (flood) {
        const std::vector<std::uint8_t> samples(kMaxAudioBytes, 0);
        for (std::int64_t at = 0;; at += 371519274) // the time of 64 KiB of them, in ns
            if (!say({Kind::Audio, 0, 0, at, 371519274, samples}))
                return 0;
    } else if (how == "ring cut short") {
        // Were the cut to hold, the player would read past the file's end (SIGBUS).
        const bool cut = ftruncate(fd, 0) == 0;
        say(frame(0, frameBytes, number, 0));
        say({Kind::Eos, std::uint32_t(Stream::Pictures), 0, 0, 0, {}});
        if (cut)
            return 9;
    }
    for (;;)
        pause();
}
