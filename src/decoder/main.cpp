// gorble-decoder: the process in which the player's files are parsed and decoded. The player
// starts it with its end of the channel as descriptor 3 and its own pid as the one argument;
// it sets up GStreamer, enters the sandbox, says Ready, and then takes one file, as an open
// descriptor that comes with the player's Open, and decodes it until the player lets go.
#include "DecodeSession.h"

#include "media/decoder/DecoderWire.h"
#include "media/sandbox/DecoderSandbox.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

using namespace decoderwire;

namespace {

constexpr int kChannel = 3;

// The same choice the player's own set-up makes: libav's MP3 decoder loads all of libav.
void preferMpg123()
{
    GstRegistry* registry = gst_registry_get();
    GstPluginFeature* mpg123 = gst_registry_lookup_feature(registry, "mpg123audiodec");
    GstPluginFeature* libav = gst_registry_lookup_feature(registry, "avdec_mp3");
    const guint rival = libav ? gst_plugin_feature_get_rank(libav) : 0;
    if (mpg123 && gst_plugin_feature_get_rank(mpg123) <= rival)
        gst_plugin_feature_set_rank(mpg123, rival + 1);
    if (mpg123)
        gst_object_unref(mpg123);
    if (libav)
        gst_object_unref(libav);
}

// The plug-ins that the player's sounds need, loaded while the decoder waits in the pool, before
// any file is there: a process of its own would otherwise load them (and the libraries behind
// them, the MIDI synthesiser's among them) during each open. One that is not installed is not.
void loadCommonPlugins()
{
    for (const char* name : {"coreelements", "app", "playback", "typefindfunctions", "audioconvert",
                             "wavparse", "audioparsers", "mpg123", "midi", "fluidsynthmidi",
                             "rawparse", "alaw", "mulaw", "adpcmdec", "asf"}) {
        if (GstPlugin* plugin = gst_plugin_load_by_name(name))
            gst_object_unref(plugin);
    }
}

std::uint32_t layerBits(const SandboxReport& report)
{
    std::uint32_t bits = 0;
    const std::array<std::pair<SandboxLayer, std::uint32_t>, 5> rows{{
        {SandboxLayer::NoNewPrivs, NoNewPrivileges},
        {SandboxLayer::Limits, Limits},
        {SandboxLayer::Namespaces, Namespaces},
        {SandboxLayer::Landlock, decoderwire::Landlock},
        {SandboxLayer::Seccomp, decoderwire::Seccomp},
    }};
    for (const auto& [layer, bit] : rows) {
        if (report.held(layer))
            bits |= bit;
    }
    return bits;
}

bool sendReady(std::uint32_t layers)
{
    const std::vector<std::uint8_t> datagram = encode({Kind::Ready, layers, 0, 0, 0, {}});
    return send(kChannel, datagram.data(), datagram.size(), MSG_NOSIGNAL) ==
           ssize_t(datagram.size());
}

// The player's Open and the file's descriptor that comes with it; -1 when anything else came.
int receiveFile(std::uint32_t& flags, OpenOptions& options)
{
    std::array<std::uint8_t, kHeaderBytes + kMaxTextBytes + 1> datagram{};
    int file = -1;
    const long got = receive(kChannel, datagram, file);
    if (got <= 0)
        return -1;
    const std::optional<Message> open = decode({datagram.data(), std::size_t(got)});
    if (!open || open->kind != Kind::Open || file < 0) {
        if (file >= 0)
            close(file);
        return -1;
    }
    flags = open->code;
    options = *decodeOpenOptions(open->payload);
    return file;
}

// The player's registry, as far as it differs from the one set up here.
void takeRanks(const OpenOptions& options)
{
    GstRegistry* registry = gst_registry_get();
    for (const auto& [name, rank] : options.ranks) {
        GstPluginFeature* feature = gst_registry_lookup_feature(registry, name.c_str());
        if (!feature)
            continue;
        gst_plugin_feature_set_rank(feature, rank);
        gst_object_unref(feature);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Ends with the player, however the player ends; and not at all when the player was gone
    // before this line.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 2 || getppid() != std::atoi(argv[1]))
        return 2;
    signal(SIGPIPE, SIG_IGN);

    // ORC compiles its kernels (videoconvert's, for a 10-bit movie) into memory it maps twice
    // through a file it makes in HOME or /tmp, which the sandbox forbids (and kills for): here
    // it runs the plain C each kernel comes with instead, and nothing is both written and run.
    setenv("ORC_CODE", "backup", 1);
    // GStreamer reads (and where it is out of date, rebuilds) its registry before the sandbox:
    // a rebuild starts a scanner process, which the sandbox would not allow.
    gst_init(nullptr, nullptr);
    gst_pb_utils_init();
    preferMpg123();
    loadCommonPlugins();

    SandboxPolicy policy;
    policy.readOnlyPaths = decoderReadOnlyPaths();
    const SandboxReport report = enterDecoderSandbox(policy);
    if (!report.sound())
        return 3;
    if (!sendReady(layerBits(report)))
        return 4;

    std::uint32_t flags = 0;
    OpenOptions options;
    const int file = receiveFile(flags, options);
    if (file < 0)
        return 5;
    takeRanks(options);
    return DecodeSession(kChannel, file, flags, options.chain).run();
}
