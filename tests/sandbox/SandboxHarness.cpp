// Decodes one file in a sandboxed child, as the player's decoder process will: the parent opens
// nothing of the file; the child gets it as an open read-only descriptor, starts GStreamer,
// enters the sandbox, and runs fdsrc ! decodebin into fake sinks to the end or an error. The
// parent waits a bounded time, kills the child past it, and says on stdout how the child ended
// (and its peak resident memory; the child says on stderr how long the sandbox took):
//   gorble-sandbox-harness [--layers=all|none|<layer>,...] [--timeout-ms=N] FILE
// The child's stderr (the sandbox's line, the decode's outcome, an attacker's reports) is the
// harness's own.
#include "media/sandbox/DecoderSandbox.h"

#include <gst/gst.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    std::uint32_t layers = ~std::uint32_t{0};
    int timeoutMs = 20000;
    const char* file = nullptr;
};

bool parseLayers(const std::string& list, std::uint32_t& layers)
{
    if (list == "all" || list == "none") {
        layers = list == "all" ? ~std::uint32_t{0} : 0;
        return true;
    }
    layers = 0;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, comma - start);
        bool known = false;
        for (int i = 0; i < sandboxLayerCount; ++i)
            if (name == sandboxLayerName(SandboxLayer(i))) {
                layers |= sandboxLayerBit(SandboxLayer(i));
                known = true;
            }
        if (!known)
            return false;
        start = comma + 1;
    }
    return true;
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--layers=", 0) == 0) {
            if (!parseLayers(arg.substr(9), options.layers))
                return false;
        } else if (arg.rfind("--timeout-ms=", 0) == 0) {
            options.timeoutMs = std::atoi(arg.c_str() + 13);
        } else {
            options.file = argv[i];
        }
    }
    return options.file != nullptr;
}

void onPadAdded(GstElement*, GstPad* pad, gpointer pipeline)
{
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    gst_bin_add(GST_BIN(pipeline), sink);
    gst_element_sync_state_with_parent(sink);
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

// The child: what the decoder process does, less the channel to the player.
int decode(int fd, const Options& options)
{
    gst_init(nullptr, nullptr);
    SandboxPolicy policy;
    policy.readOnlyPaths = decoderReadOnlyPaths();
    policy.layers = options.layers;
    const auto before = std::chrono::steady_clock::now();
    const SandboxReport report = enterDecoderSandbox(policy);
    const auto took = std::chrono::steady_clock::now() - before;
    std::fprintf(stderr, "sandbox: entered in %lld us\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    if (!report.sound())
        return 4;
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("fdsrc", nullptr);
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    g_object_set(source, "fd", fd, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, decoder, nullptr);
    gst_element_link(source, decoder);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(onPadAdded), pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    int code = 0;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        std::fprintf(stderr, "decoded: error (%s)\n", error->message);
        g_error_free(error);
        code = 3;
    } else {
        std::fprintf(stderr, "decoded: end of stream\n");
    }
    gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return code;
}

// The parent: a bounded wait, as the player's own for its decoder.
void awaitChild(pid_t child, int timeoutMs)
{
    for (int waited = 0;; waited += 10) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            rusage usage{};
            getrusage(RUSAGE_CHILDREN, &usage);
            std::printf("child: peak resident %ld KiB\n", usage.ru_maxrss);
            if (WIFSIGNALED(status))
                std::printf("child: signal %s\n", sigabbrev_np(WTERMSIG(status)));
            else
                std::printf("child: exit %d\n", WEXITSTATUS(status));
            return;
        }
        if (waited >= timeoutMs) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            std::printf("child: killed after %d ms\n", timeoutMs);
            return;
        }
        poll(nullptr, 0, 10);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--layers=all|none|<layer>,...] [--timeout-ms=N] FILE\n",
                     argv[0]);
        return 2;
    }
    const int fd = open(options.file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(options.file);
        return 2;
    }
    std::fflush(stdout);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Nothing is left behind when the parent goes first.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(5);
        fcntl(fd, F_SETFD, 0);
        _exit(decode(fd, options));
    }
    close(fd);
    awaitChild(child, options.timeoutMs);
    return 0;
}
