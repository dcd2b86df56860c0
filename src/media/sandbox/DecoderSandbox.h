// The decoder's sandbox: what a process that parses and decodes a file's bytes gives up before
// it reads the first byte. It knows only the kernel (no Qt, no GStreamer), so the decoder can
// enter it before anything else of ours runs. Each layer is applied where the kernel allows it
// and the report says which held:
//   no-new-privs   PR_SET_NO_NEW_PRIVS: no set-uid gain, and what seccomp needs unprivileged
//   namespaces     a user and a network namespace of its own (where unprivileged namespaces are
//                  allowed): no network at all, no abstract unix socket of the session (the X
//                  server's, the bus's), and no capability over the user's files even as root
//   limits         address space, file size 0 (no regular file grows; SIGXFSZ is ignored so a
//                  write fails instead of killing), open descriptors, no core dump
//   landlock       reads only under the policy's paths, no writes, no execution anywhere, and
//                  no TCP bind or connect where the kernel has Landlock's network rules
//   seccomp        an allow-list of what decoding needs; anything else kills the process:
//                  execve/execveat, ptrace, fork (a clone without CLONE_THREAD), socket,
//                  connect, bind, opening a file for writing (a unix socketpair stays:
//                  GStreamer's own wake-ups use one, and a pair reaches nothing outside)
// The layers are applied in that order (namespaces first among the rest, since unshare needs a
// single-threaded process; seccomp last, so the other layers' own calls need not be allowed).
// They cannot be lifted: what the process inherited before (descriptors, the channel to the
// player, its threads) it keeps, so enter the sandbox early, with nothing open but what the
// decoder needs, and from the thread that will start the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SandboxLayer { NoNewPrivs, Namespaces, Limits, Landlock, Seccomp };
inline constexpr int sandboxLayerCount = 5;
constexpr std::uint32_t sandboxLayerBit(SandboxLayer layer)
{
    return 1u << unsigned(layer);
}

struct SandboxPolicy {
    // Files and folders (with everything under them) the decoder may read: GStreamer's plug-in
    // folders and registry, the soundfont, the system libraries. A path that does not exist is
    // left out. decoderReadOnlyPaths() gives the usual ones.
    std::vector<std::string> readOnlyPaths;
    // 0 leaves a limit as it stands. The address space is left alone under AddressSanitizer,
    // which reserves terabytes for its shadow.
    std::uint64_t addressSpaceBytes = std::uint64_t{3} << 30;
    std::uint64_t openFiles = 128;
    bool newNamespaces = true;
    // The layers to apply, as sandboxLayerBit()s: all of them but in tests that show what
    // each one stops alone. A layer left out is reported as such.
    std::uint32_t layers = ~std::uint32_t{0};
    // Where the one-line summary goes (stderr by default); -1 for nowhere.
    int logFd = 2;
};

struct SandboxLayerOutcome {
    SandboxLayer layer = SandboxLayer::NoNewPrivs;
    bool held = false;
    // Why a layer did not hold, or what it was (the Landlock ABI, whether net rules applied).
    std::string detail;
};

struct SandboxReport {
    std::vector<SandboxLayerOutcome> layers; // one per layer, in the order applied

    bool held(SandboxLayer layer) const;
    // Every layer held, or was not available from the kernel, but none failed half-way: a
    // decoder should refuse to run when this is false.
    bool sound() const { return m_sound; }
    // "sandbox: no-new-privs held; namespaces not available (unshare: ...); ..."
    std::string line() const;

    bool m_sound = true;
};

const char* sandboxLayerName(SandboxLayer layer);

// Applies every layer of the policy to the calling process, in the order above, and writes the
// report's line to policy.logFd. A layer the kernel lacks is reported, not fatal; the seccomp
// filter is always applied when the kernel has seccomp at all (Debian's kernels do).
SandboxReport enterDecoderSandbox(const SandboxPolicy& policy);

// The paths a GStreamer decoder reads: the system libraries and loader cache, GStreamer's
// plug-in folders (GST_PLUGIN_PATH, GST_PLUGIN_SYSTEM_PATH and the packaged ones), its registry
// (GST_REGISTRY or the user's cache), the soundfonts, and the few files under /etc and /proc
// that glibc and GLib read. `extra` is appended (the file's own folder is not needed: the file
// comes in as an open descriptor).
std::vector<std::string> decoderReadOnlyPaths(const std::vector<std::string>& extra = {});
