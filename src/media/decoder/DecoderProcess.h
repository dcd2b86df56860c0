// One decoder process as the player sees it: started from the helper executable in a process
// group of its own, reached through one end of a socket pair, handed the file as an open
// descriptor, and ended with SIGKILL to its group. Nothing here waits without a deadline.
//
// The decoder asks the kernel to kill it when the thread that started it ends (and the player
// with it), so start() must run on a thread that lives as long as the decoder is wanted: the
// UI thread, never a step's worker.
#pragma once

#include "media/decoder/DecoderWire.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class DecoderProcess {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    enum class Next {
        Message,  // a well-formed message came
        TimedOut, // nothing came before the deadline: a decoder that hangs or spins
        Gone,     // the decoder ended (crashed, was killed, or closed its end)
        Refused,  // it sent what no decoder of ours sends: it is not to be trusted further
    };

    // Starts helperPath; nullptr (and why, in words) when the process cannot be started. Its
    // stderr is the player's, or errorFd when one is given (a test that reads what it said).
    static std::unique_ptr<DecoderProcess> start(const std::string& helperPath, std::string* why,
                                                 int errorFd = -1);
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // Hands the decoder the file (a descriptor open for reading; the caller keeps its own),
    // with what else it should know (OpenOptions).
    bool open(int fileFd, std::uint32_t flags, const decoderwire::OpenOptions& options = {});
    bool send(const decoderwire::Message& message);
    // A message with a descriptor that travels with it (SCM_RIGHTS; the caller keeps its own).
    bool send(const decoderwire::Message& message, int fd);
    // The next message, waiting at most until the deadline. After TimedOut, Gone or Refused
    // the decoder is of no more use: kill() it.
    Next next(decoderwire::Message& into, Deadline deadline);
    // Ends the decoder (SIGKILL to its group) and reaps it within boundMs; one that the kernel
    // cannot end yet (a read in a share that hangs) is reaped by a thread of its own later.
    void kill(int boundMs = 500);
    // The processor time it has used, in ms (-1 once it is gone): a decoder that is silent
    // while this grows spins; one that is silent while it stands waits (a read of a share that
    // hangs, as it would in the player's own process).
    std::int64_t cpuMs() const;
    // The processor time it used in all, in µs, once it was reaped (-1 before).
    std::int64_t cpuUsAtEnd() const { return m_cpuUsAtEnd; }
    // How it ended, once it has (the status of waitpid; -1 before).
    int exitStatus() const { return m_status; }

private:
    DecoderProcess(pid_t pid, int channel, int pidFd);
    bool reap(int boundMs);

    pid_t m_pid = -1;
    int m_channel = -1;
    int m_pidFd = -1;
    int m_status = -1;
    std::int64_t m_cpuUsAtEnd = -1;
    bool m_reaped = false;
    std::vector<std::uint8_t> m_datagram;
};
