#include "media/decoder/DecoderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The decoder finds its end of the channel here.
constexpr int kChildChannel = 3;

int pidFdOf(pid_t pid)
{
    return int(syscall(SYS_pidfd_open, pid, 0));
}

// What would lead the decoder to the user's session: its display, its bus, its sound server and
// the folder of their sockets. The decoder needs none of them; GStreamer's own settings and
// HOME (its registry) stay.
constexpr std::array kSessionVariables{"DISPLAY=",
                                       "WAYLAND_DISPLAY=",
                                       "WAYLAND_SOCKET=",
                                       "XAUTHORITY=",
                                       "DBUS_SESSION_BUS_ADDRESS=",
                                       "DBUS_SYSTEM_BUS_ADDRESS=",
                                       "PULSE_SERVER=",
                                       "PULSE_COOKIE=",
                                       "PIPEWIRE_REMOTE=",
                                       "XDG_RUNTIME_DIR=",
                                       "SESSION_MANAGER="};

std::vector<char*> decoderEnvironment()
{
    std::vector<char*> kept;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const bool session = std::any_of(
            kSessionVariables.begin(), kSessionVariables.end(),
            [variable](const char* name) { return variable.starts_with(name); });
        if (!session)
            kept.push_back(*entry);
    }
    kept.push_back(nullptr);
    return kept;
}

int msUntil(DecoderProcess::Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

} // namespace

DecoderProcess::DecoderProcess(pid_t pid, int channel, int pidFd)
    : m_pid(pid), m_channel(channel), m_pidFd(pidFd)
{
}

DecoderProcess::~DecoderProcess()
{
    kill();
}

std::unique_ptr<DecoderProcess> DecoderProcess::start(const std::string& helperPath,
                                                      std::string* why, int errorFd)
{
    std::array<int, 2> ends{-1, -1};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        if (why)
            *why = std::string("no socket pair: ") + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Its end of the channel as descriptor 3 (dup2 onto itself clears close-on-exec too), and no
    // other descriptor of the player's.
    posix_spawn_file_actions_adddup2(&actions, ends[1], kChildChannel);
    if (errorFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, kChildChannel + 1);
    // A group of its own, so that whatever it starts (nothing, if the sandbox holds) ends with
    // it; the signals the player ignores or blocks are the defaults again.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);
    const std::string parent = std::to_string(getpid());
    std::array<char*, 3> argv{const_cast<char*>(helperPath.c_str()),
                              const_cast<char*>(parent.c_str()), nullptr};
    std::vector<char*> environment = decoderEnvironment();
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, helperPath.c_str(), &actions, &attributes, argv.data(),
                                   environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        if (why)
            *why = "cannot start " + helperPath + ": " + std::strerror(failed);
        return nullptr;
    }
    return std::unique_ptr<DecoderProcess>(new DecoderProcess(pid, ends[0], pidFdOf(pid)));
}

bool DecoderProcess::open(int fileFd, std::uint32_t flags, const decoderwire::OpenOptions& options)
{
    return send({decoderwire::Kind::Open, flags, 0, 0, 0, decoderwire::encodeOpenOptions(options)},
                fileFd);
}

bool DecoderProcess::send(const decoderwire::Message& message, int fd)
{
    if (m_channel < 0)
        return false;
    const std::vector<std::uint8_t> datagram = decoderwire::encode(message);
    iovec part{const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control.data();
    header.msg_controllen = control.size();
    cmsghdr* passed = CMSG_FIRSTHDR(&header);
    passed->cmsg_level = SOL_SOCKET;
    passed->cmsg_type = SCM_RIGHTS;
    passed->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(passed), &fd, sizeof(int));
    return sendmsg(m_channel, &header, MSG_NOSIGNAL | MSG_DONTWAIT) == ssize_t(datagram.size());
}

bool DecoderProcess::send(const decoderwire::Message& message)
{
    if (m_channel < 0)
        return false;
    const std::vector<std::uint8_t> datagram = decoderwire::encode(message);
    // Commands are small and the decoder reads them at once; one it does not take now is lost
    // with the decoder, whose silence the next wait notices.
    return ::send(m_channel, datagram.data(), datagram.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
           ssize_t(datagram.size());
}

DecoderProcess::Next DecoderProcess::next(decoderwire::Message& into, Deadline deadline)
{
    if (m_channel < 0)
        return Next::Gone;
    // One byte more than the largest datagram: a longer one shows as too long, not cut short.
    m_datagram.resize(decoderwire::kMaxDatagram + 1);
    std::vector<std::uint8_t>& datagram = m_datagram;
    for (;;) {
        pollfd waiting{m_channel, POLLIN, 0};
        const int ready = poll(&waiting, 1, msUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return Next::TimedOut;
        if (ready < 0)
            return Next::Gone;
        // No control buffer: a descriptor the decoder tries to pass is closed by the kernel.
        const ssize_t got = recv(m_channel, datagram.data(), datagram.size(), MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            return Next::Gone;
        std::optional<decoderwire::Message> message = decoderwire::decode(
            {datagram.data(), std::size_t(got)});
        if (!message)
            return Next::Refused;
        into = std::move(*message);
        return Next::Message;
    }
}

void DecoderProcess::kill(int boundMs)
{
    if (m_channel >= 0) {
        close(m_channel);
        m_channel = -1;
    }
    if (m_pid > 0 && !m_reaped) {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        if (!reap(boundMs)) {
            // Killed, but stuck in the kernel: reaped when it lets go.
            const pid_t pid = m_pid;
            std::thread([pid] {
                int status = 0;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
            m_reaped = true;
        }
    }
    if (m_pidFd >= 0) {
        close(m_pidFd);
        m_pidFd = -1;
    }
}

bool DecoderProcess::reap(int boundMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t done = wait4(m_pid, &status, WNOHANG, &usage);
        if (done == m_pid || (done < 0 && errno == ECHILD)) {
            m_status = done == m_pid ? status : -1;
            if (done == m_pid)
                m_cpuUsAtEnd = (std::int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) *
                                   1000000 +
                               usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
            m_reaped = true;
            return true;
        }
        const int left = msUntil(deadline);
        if (left == 0)
            return false;
        if (m_pidFd >= 0) {
            pollfd ended{m_pidFd, POLLIN, 0};
            poll(&ended, 1, left);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 5)));
        }
    }
}

std::int64_t DecoderProcess::cpuMs() const
{
    if (m_pid <= 0 || m_reaped)
        return -1;
    const std::string path = "/proc/" + std::to_string(m_pid) + "/stat";
    const int stat = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (stat < 0)
        return -1;
    std::array<char, 1024> text{};
    const ssize_t got = read(stat, text.data(), text.size() - 1);
    close(stat);
    if (got <= 0)
        return -1;
    // After the name in parentheses (which may hold anything, even ") "): the state is the
    // 3rd field, utime and stime the 14th and 15th.
    const std::string_view line(text.data(), std::size_t(got));
    const std::size_t name = line.rfind(')');
    if (name == std::string_view::npos)
        return -1;
    std::size_t at = name + 2;
    std::array<long long, 2> times{};
    for (int field = 3; field <= 15 && at < line.size(); ++field) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (field >= 14)
            times[std::size_t(field - 14)] = std::atoll(
                std::string(line.substr(at, end - at)).c_str());
        at = end + 1;
    }
    const long ticks = sysconf(_SC_CLK_TCK);
    return ticks > 0 ? (times[0] + times[1]) * 1000 / ticks : -1;
}
