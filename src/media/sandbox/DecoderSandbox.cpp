/*
 * Gives up a process's rights layer by layer and records how each layer went. enterDecoderSandbox
 * runs the steps in a fixed order through one lambda, which adds an outcome per layer whether it
 * was applied or left out. Steps whose failure must not be ignored also clear the report's sound
 * flag, which starts true and is not set back once false. The report's line is written last, with
 * the applied layers already in force.
 */
#include "media/sandbox/DecoderSandbox.h"

#include "media/sandbox/LandlockRules.h"
#include "media/sandbox/SeccompFilter.h"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature. That second test is
// nested because a preprocessor without __has_feature could not parse the call.
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

std::string lastError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

SandboxLayerOutcome noNewPrivs()
{
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return {SandboxLayer::NoNewPrivs, false, lastError("prctl")};
    return {SandboxLayer::NoNewPrivs, true, {}};
}

// A user namespace first (it gives the right to make the network one, and takes from root its
// power over the user's files); without it, root can still make a network namespace alone.
SandboxLayerOutcome namespaces(bool wanted)
{
    if (!wanted)
        return {SandboxLayer::Namespaces, false, "not asked for"};
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0)
        return {SandboxLayer::Namespaces, true, "user and network"};
    // Kept before the second unshare, which overwrites errno when it fails too: the first reason
    // is the one reported.
    const std::string why = lastError("unshare");
    if (unshare(CLONE_NEWNET) == 0)
        return {SandboxLayer::Namespaces, true, "network only (user: " + why + ")"};
    return {SandboxLayer::Namespaces, false, why};
}

// Lowers both the soft and the hard limit, so the decoder cannot raise them again.
bool lowerLimit(int resource, rlim_t value, std::string& error)
{
    rlimit current{};
    if (getrlimit(resource, &current) != 0) {
        error = lastError("getrlimit");
        return false;
    }
    // Without privilege a hard limit can only go down, so a lower one already in force wins: asked
    // for 128 under a hard limit of 64, both limits become 64.
    if (current.rlim_max != RLIM_INFINITY && current.rlim_max < value)
        value = current.rlim_max;
    const rlimit lowered{value, value};
    if (setrlimit(resource, &lowered) != 0) {
        error = lastError("setrlimit");
        return false;
    }
    return true;
}

SandboxLayerOutcome limits(const SandboxPolicy& policy)
{
    std::string error;
    std::string detail;
    // A write past the limit then fails with EFBIG instead of killing the decoder.
    std::signal(SIGXFSZ, SIG_IGN);
    bool ok = lowerLimit(RLIMIT_FSIZE, 0, error) && lowerLimit(RLIMIT_CORE, 0, error);
    detail = "file size 0";
    if (ok && policy.openFiles != 0) {
        ok = lowerLimit(RLIMIT_NOFILE, policy.openFiles, error);
        detail += ", " + std::to_string(policy.openFiles) + " descriptors";
    }
    if (ok && policy.addressSpaceBytes != 0 && !addressSanitizer) {
        ok = lowerLimit(RLIMIT_AS, policy.addressSpaceBytes, error);
        // Bytes to MiB: the default of 3 << 30, shifted right by 20, reads 3072.
        detail += ", address space " + std::to_string(policy.addressSpaceBytes >> 20) + " MiB";
    } else if (addressSanitizer) {
        detail += ", address space unlimited (AddressSanitizer)";
    }
    if (!ok)
        return {SandboxLayer::Limits, false, error};
    return {SandboxLayer::Limits, true, detail};
}

SandboxLayerOutcome landlock(const SandboxPolicy& policy, bool& sound)
{
    const LandlockOutcome outcome = restrictToReadOnly(policy.readOnlyPaths);
    // Only the Failed state makes the sandbox unsound; a kernel without Landlock gives held as
    // false and leaves sound alone.
    if (outcome.state == LandlockOutcome::State::Failed)
        sound = false;
    return {SandboxLayer::Landlock, outcome.state == LandlockOutcome::State::Held, outcome.detail};
}

SandboxLayerOutcome seccomp(bool& sound)
{
    // Unlike with Landlock, whatever error comes back here makes the sandbox unsound.
    const std::string error = installSeccompProgram(decoderSeccompProgram(int(getpid())));
    if (!error.empty()) {
        sound = false;
        return {SandboxLayer::Seccomp, false, error};
    }
    return {SandboxLayer::Seccomp, true, "allow-list, kill on the rest"};
}

void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    // A write may take only part of the text, so the next one goes on from done. An interrupted
    // write is repeated; another error drops the rest without telling the caller.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

} // namespace

const char* sandboxLayerName(SandboxLayer layer)
{
    switch (layer) {
    case SandboxLayer::NoNewPrivs: return "no-new-privs";
    case SandboxLayer::Namespaces: return "namespaces";
    case SandboxLayer::Limits: return "limits";
    case SandboxLayer::Landlock: return "landlock";
    case SandboxLayer::Seccomp: return "seccomp";
    }
    return "?";
}

bool SandboxReport::held(SandboxLayer layer) const
{
    for (const SandboxLayerOutcome& outcome : layers)
        if (outcome.layer == layer)
            return outcome.held;
    return false;
}

std::string SandboxReport::line() const
{
    std::string text = "sandbox:";
    for (const SandboxLayerOutcome& outcome : layers) {
        // The opening "sandbox:" is 8 characters long, so a longer text already holds an outcome
        // and needs the separator.
        if (text.size() > 8)
            text += ";";
        // A layer left out is known by its detail text alone, so this string must stay the same as
        // the one in leftOut below.
        text += std::string(" ") + sandboxLayerName(outcome.layer) +
                (outcome.held                   ? " held"
                 : outcome.detail == "left out" ? ""
                                                : " not available");
        if (!outcome.detail.empty())
            text += " (" + outcome.detail + ")";
    }
    return text;
}

SandboxReport enterDecoderSandbox(const SandboxPolicy& policy)
{
    SandboxReport report;
    const auto wanted = [&](SandboxLayer layer) {
        return (policy.layers & sandboxLayerBit(layer)) != 0;
    };
    const auto leftOut = [](SandboxLayer layer) {
        return SandboxLayerOutcome{layer, false, "left out"};
    };
    const auto apply = [&](SandboxLayer layer, auto step) {
        // The step runs only when the policy has the layer's bit: with layers set to 1, NoNewPrivs
        // runs and the other four are reported as left out.
        report.layers.push_back(wanted(layer) ? step() : leftOut(layer));
    };
    // No new privileges is what lets an unprivileged process load a filter, and the limits
    // cannot fail for a process that lowers them: either failing leaves the sandbox unsound.
    apply(SandboxLayer::NoNewPrivs, [&] {
        SandboxLayerOutcome outcome = noNewPrivs();
        report.m_sound = report.m_sound && outcome.held;
        return outcome;
    });
    // A failure here shows in the report but leaves it sound, since a system may forbid
    // unprivileged namespaces.
    apply(SandboxLayer::Namespaces, [&] { return namespaces(policy.newNamespaces); });
    apply(SandboxLayer::Limits, [&] {
        SandboxLayerOutcome outcome = limits(policy);
        report.m_sound = report.m_sound && outcome.held;
        return outcome;
    });
    apply(SandboxLayer::Landlock, [&] { return landlock(policy, report.m_sound); });
    apply(SandboxLayer::Seccomp, [&] { return seccomp(report.m_sound); });
    if (policy.logFd >= 0)
        writeAll(policy.logFd, report.line() + "\n");
    return report;
}
