/*
 * Restricts the calling thread, and what it starts later, to reading beneath the given paths. It
 * asks the kernel for its Landlock ABI, builds a ruleset from the rights that ABI knows, adds a
 * read rule for each path it can open, then enforces the ruleset. A handled right that no rule
 * grants is refused, which is how execution is closed, and TCP from ABI 4 on. A failure before the
 * enforcing call leaves the process unrestricted.
 */
#include "media/sandbox/LandlockRules.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

// Debian 12's kernel headers stop at Landlock's second ABI; what later ABIs added is spelled
// out here from the kernel's interface, and asked for only where the kernel says it has it.
namespace {

constexpr std::uint64_t accessFsAbi1 = (std::uint64_t{1} << 13) - 1;     // execute .. make_sym
constexpr std::uint64_t accessFsRefer = std::uint64_t{1} << 13;          // ABI 2
constexpr std::uint64_t accessFsTruncate = std::uint64_t{1} << 14;       // ABI 3
constexpr std::uint64_t accessFsIoctlDev = std::uint64_t{1} << 15;       // ABI 5
constexpr std::uint64_t accessNetBindTcp = std::uint64_t{1} << 0;        // ABI 4
constexpr std::uint64_t accessNetConnectTcp = std::uint64_t{1} << 1;     // ABI 4
constexpr std::uint64_t scopeAbstractUnixSocket = std::uint64_t{1} << 0; // ABI 6
constexpr std::uint64_t scopeSignal = std::uint64_t{1} << 1;             // ABI 6

constexpr std::uint64_t readFile = LANDLOCK_ACCESS_FS_READ_FILE;
constexpr std::uint64_t readDir = LANDLOCK_ACCESS_FS_READ_DIR;

// The ruleset attribute as the kernel reads it; it takes the size, so an older kernel is given
// only the fields it knows.
struct RulesetAttr {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;
    std::uint64_t scoped = 0;
};

int landlockAbi()
{
    const long abi = syscall(__NR_landlock_create_ruleset, nullptr, 0,
                             LANDLOCK_CREATE_RULESET_VERSION);
    // The errno comes back negated, so one int carries both: an ABI from 1 up, or the reason for
    // the failure.
    return abi < 0 ? -errno : int(abi);
}

std::size_t attrSize(int abi)
{
    // ABI 6 and later get all 24 bytes, ABI 4 and 5 get 16, older ones 8.
    if (abi >= 6)
        return sizeof(RulesetAttr);
    if (abi >= 4)
        return 2 * sizeof(std::uint64_t);
    return sizeof(std::uint64_t);
}

RulesetAttr handledFor(int abi)
{
    RulesetAttr attr;
    // A right the kernel does not know would make it refuse the whole ruleset, so each is added by
    // ABI: 3 gets refer and truncate, but no device ioctl, network or scope bits.
    attr.handledAccessFs = accessFsAbi1 | (abi >= 2 ? accessFsRefer : 0) |
                           (abi >= 3 ? accessFsTruncate : 0) | (abi >= 5 ? accessFsIoctlDev : 0);
    attr.handledAccessNet = abi >= 4 ? accessNetBindTcp | accessNetConnectTcp : 0;
    attr.scoped = abi >= 6 ? scopeAbstractUnixSocket | scopeSignal : 0;
    return attr;
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Adds a read-only rule beneath `path`; false when the path is not there (left out).
bool addReadOnly(int ruleset, const std::string& path, std::string& error)
{
    // O_PATH only names the file, so no read permission on it is needed. A failure here leaves
    // error empty, which tells the caller to skip the path.
    Fd target(::open(path.c_str(), O_PATH | O_CLOEXEC));
    struct stat st = {};
    if (target.get() < 0 || ::fstat(target.get(), &st) != 0)
        return false;
    landlock_path_beneath_attr rule{};
    // The kernel rejects a directory right on a plain file, so readDir goes to folders alone.
    rule.allowed_access = S_ISDIR(st.st_mode) ? readFile | readDir : readFile;
    rule.parent_fd = target.get();
    if (syscall(__NR_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0)
        error = path + ": " + std::strerror(errno);
    return error.empty();
}

LandlockOutcome failed(std::string why)
{
    return {LandlockOutcome::State::Failed, std::move(why)};
}

} // namespace

LandlockOutcome restrictToReadOnly(const std::vector<std::string>& paths)
{
    const int abi = landlockAbi();
    if (abi < 0) {
        // A kernel built without Landlock gives ENOSYS, one with it switched off at boot
        // EOPNOTSUPP.
        const bool absent = -abi == ENOSYS || -abi == EOPNOTSUPP;
        return {absent ? LandlockOutcome::State::NotAvailable : LandlockOutcome::State::Failed,
                std::string("landlock: ") + std::strerror(-abi)};
    }
    RulesetAttr attr = handledFor(abi);
    Fd ruleset(int(syscall(__NR_landlock_create_ruleset, &attr, attrSize(abi), 0)));
    if (ruleset.get() < 0)
        return failed(std::string("ruleset: ") + std::strerror(errno));
    int added = 0;
    for (const std::string& path : paths) {
        // New for each path, because addReadOnly judges its success by error being empty.
        std::string error;
        if (addReadOnly(ruleset.get(), path, error))
            ++added;
        else if (!error.empty())
            return failed(error);
    }
    // The kernel refuses this with EPERM unless no-new-privs was set before or the process has
    // CAP_SYS_ADMIN.
    if (syscall(__NR_landlock_restrict_self, ruleset.get(), 0) != 0)
        return failed(std::string("restrict: ") + std::strerror(errno));
    std::string detail = "ABI " + std::to_string(abi) + ", " + std::to_string(added) + " paths";
    detail += abi >= 4 ? ", TCP closed" : ", no network rules in this kernel";
    if (abi >= 6)
        detail += ", signals and abstract sockets scoped";
    return {LandlockOutcome::State::Held, detail};
}
