// Stands in for the sandbox's own implementation until it is in this tree: no-new-privs and
// the limits only, every other layer reported as not applied. Removed when the real one lands.
#include "media/sandbox/DecoderSandbox.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

// The first entry for the layer decides, and a layer with no entry counts as not held.
bool SandboxReport::held(SandboxLayer layer) const
{
    for (const SandboxLayerOutcome& outcome : layers) {
        if (outcome.layer == layer)
            return outcome.held;
    }
    return false;
}

std::string SandboxReport::line() const
{
    std::string text = "sandbox:";
    for (const SandboxLayerOutcome& outcome : layers) {
        text += std::string(" ") + sandboxLayerName(outcome.layer) +
                (outcome.held ? " held" : " not applied");
        if (!outcome.detail.empty())
            text += " (" + outcome.detail + ")";
        text += ";";
    }
    return text;
}

const char* sandboxLayerName(SandboxLayer layer)
{
    switch (layer) {
    case SandboxLayer::NoNewPrivs: return "no-new-privs";
    case SandboxLayer::Namespaces: return "namespaces";
    case SandboxLayer::Limits: return "limits";
    case SandboxLayer::Landlock: return "landlock";
    case SandboxLayer::Seccomp: return "seccomp";
    }
    // Reached only by a value outside the cases above; with no default label, compilers can warn
    // about an enumerator left out.
    return "?";
}

SandboxReport enterDecoderSandbox(const SandboxPolicy& policy)
{
    SandboxReport report;
    // Cannot be undone, and is inherited across fork and execve.
    report.layers.push_back(
        {SandboxLayer::NoNewPrivs, prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0, {}});
    report.layers.push_back({SandboxLayer::Namespaces, false, "stand-in"});
    bool limited = true;
    const auto limit = [&limited](int resource, std::uint64_t value) {
        // Zero in the policy leaves that limit as it was.
        if (value == 0)
            return;
        // Soft and hard limits are both lowered, so an unprivileged process cannot raise them
        // again.
        const rlimit wanted{value, value};
        // setrlimit stands left of the &&, so it still runs after an earlier failure, and one
        // failure keeps the result false.
        limited = setrlimit(resource, &wanted) == 0 && limited;
    };
    limit(RLIMIT_AS, policy.addressSpaceBytes);
    limit(RLIMIT_NOFILE, policy.openFiles);
    // Set directly because limit() would skip a zero.
    const rlimit none{0, 0};
    limited = setrlimit(RLIMIT_CORE, &none) == 0 && limited;
    report.layers.push_back({SandboxLayer::Limits, limited, {}});
    report.layers.push_back({SandboxLayer::Landlock, false, "stand-in"});
    report.layers.push_back({SandboxLayer::Seccomp, false, "stand-in"});
    if (policy.logFd >= 0) {
        const std::string text = report.line() + "\n";
        // A failed or short write changes nothing in the returned report.
        [[maybe_unused]] const ssize_t written = write(policy.logFd, text.data(), text.size());
    }
    return report;
}

std::vector<std::string> decoderReadOnlyPaths(const std::vector<std::string>& extra)
{
    return extra;
}
