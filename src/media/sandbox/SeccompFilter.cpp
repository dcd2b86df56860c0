#include "media/sandbox/SeccompFilter.h"

#include <asm/unistd.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/sched.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

#if defined(__x86_64__)
constexpr unsigned nativeArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned nativeArch = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr unsigned nativeArch = AUDIT_ARCH_I386;
#else
#error "the decoder's seccomp filter knows no system call numbers for this architecture"
#endif

constexpr unsigned allow = SECCOMP_RET_ALLOW;
constexpr unsigned killProcess = SECCOMP_RET_KILL_PROCESS;
constexpr unsigned fail(int error)
{
    return SECCOMP_RET_ERRNO | (unsigned(error) & SECCOMP_RET_DATA);
}

constexpr unsigned argLow(int n)
{
    return unsigned(offsetof(seccomp_data, args) + sizeof(std::uint64_t) * std::size_t(n));
}
constexpr unsigned argHigh(int n)
{
    return argLow(n) + 4;
}

// Open flags that create, write, truncate or append: a decoder opens files to read them only.
// (O_TMPFILE needs a writing access mode, and its own value holds O_DIRECTORY's bit, which
// reading a folder uses.)
constexpr unsigned writeFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;

// Plain calls: their arguments cannot reach anything the process does not already hold.
constexpr int plainCalls[] = {
    __NR_read,
    __NR_write,
    __NR_readv,
    __NR_writev,
    __NR_pread64,
    __NR_pwrite64,
    __NR_preadv,
    __NR_pwritev,
    __NR_preadv2,
    __NR_pwritev2,
    __NR_close,
    __NR_lseek,
    __NR_fstat,
    __NR_newfstatat,
    __NR_statx,
    __NR_fstatfs,
    __NR_statfs,
    __NR_getdents64,
    __NR_faccessat,
    __NR_faccessat2,
    __NR_readlinkat,
    __NR_getcwd,
    __NR_dup,
    __NR_dup3,
    __NR_pipe2,
    __NR_eventfd2,
    __NR_ppoll,
    __NR_pselect6,
    __NR_epoll_create1,
    __NR_epoll_ctl,
    __NR_epoll_pwait,
    __NR_epoll_pwait2,
    __NR_fadvise64,
    __NR_readahead,
    __NR_fsync,
    __NR_fdatasync,
    __NR_ftruncate,
    __NR_memfd_create,
    __NR_mmap,
    __NR_mprotect,
    __NR_munmap,
    __NR_mremap,
    __NR_brk,
    __NR_madvise,
    __NR_mincore,
    __NR_msync,
    __NR_membarrier,
    __NR_rt_sigaction,
    __NR_rt_sigprocmask,
    __NR_rt_sigreturn,
    __NR_rt_sigtimedwait,
    __NR_rt_sigpending,
    __NR_sigaltstack,
    __NR_futex,
    __NR_futex_waitv,
    __NR_set_robust_list,
    __NR_get_robust_list,
    __NR_rseq,
    __NR_set_tid_address,
    __NR_restart_syscall,
    __NR_sched_yield,
    __NR_sched_getaffinity,
    __NR_sched_setaffinity,
    __NR_sched_getparam,
    __NR_sched_getscheduler,
    __NR_sched_getattr,
    __NR_sched_setattr,
    __NR_get_mempolicy,
    __NR_set_mempolicy,
    __NR_sched_get_priority_max,
    __NR_sched_get_priority_min,
    __NR_getpriority,
    __NR_getpid,
    __NR_gettid,
    __NR_getppid,
    __NR_getuid,
    __NR_geteuid,
    __NR_getgid,
    __NR_getegid,
    __NR_getgroups,
    __NR_getresuid,
    __NR_getresgid,
    __NR_capget,
    __NR_uname,
    __NR_sysinfo,
    __NR_times,
    __NR_getrusage,
    __NR_getrandom,
    __NR_clock_gettime,
    __NR_clock_getres,
    __NR_clock_nanosleep,
    __NR_nanosleep,
    __NR_gettimeofday,
    __NR_timerfd_create,
    __NR_timerfd_settime,
    __NR_timerfd_gettime,
    __NR_timer_create,
    __NR_timer_settime,
    __NR_timer_gettime,
    __NR_timer_delete,
    __NR_getitimer,
    __NR_setitimer,
    __NR_mlock,
    __NR_munlock,
    __NR_exit,
    __NR_exit_group,
    // The channel to the player is inherited; these act on sockets that are already open.
    __NR_recvfrom,
    __NR_recvmsg,
    __NR_sendmsg,
    __NR_shutdown,
    __NR_getsockopt,
    __NR_setsockopt,
    __NR_getsockname,
    __NR_getpeername,
#if defined(__x86_64__) || defined(__i386__)
    __NR_access,
    __NR_stat,
    __NR_lstat,
    __NR_readlink,
    __NR_dup2,
    __NR_pipe,
    __NR_poll,
    __NR_select,
    __NR_epoll_wait,
    __NR_time,
    __NR_alarm,
    __NR_getdents,
    __NR_arch_prctl,
#endif
    __NR_getcpu,
#ifdef __NR_map_shadow_stack
    // glibc 2.39 and later give each thread a shadow stack where the processor has them
    __NR_map_shadow_stack,
#endif
};

class Program {
public:
    void add(sock_filter instruction) { m_code.push_back(instruction); }
    void load(unsigned offset) { add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset)); }
    void ret(unsigned action) { add(BPF_STMT(BPF_RET | BPF_K, action)); }
    void andWith(unsigned mask) { add(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, mask)); }
    // if A == value, fall through; otherwise skip `skip` instructions
    void unlessEqualSkip(unsigned value, unsigned char skip)
    {
        add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, skip));
    }
    void ifEqualSkip(unsigned value, unsigned char skip)
    {
        add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, skip, 0));
    }
    // if A >= value, fall through; otherwise skip one instruction
    void greaterOrEqualSkip(unsigned value)
    {
        add(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, value, 0, 1));
    }
    void setSkip(std::size_t at, std::size_t skip)
    {
        m_code[at].jf = static_cast<unsigned char>(skip);
    }
    std::size_t size() const { return m_code.size(); }
    std::vector<sock_filter> take() { return std::move(m_code); }

private:
    std::vector<sock_filter> m_code;
};

// A call followed by its checks: when the number differs, the checks (each path ending in a
// return) are skipped with A still holding the number.
template <typename Checks>
void callWithChecks(Program& p, int nr, Checks checks)
{
    const std::size_t test = p.size();
    p.unlessEqualSkip(unsigned(nr), 0);
    checks();
    p.setSkip(test, p.size() - test - 1);
}

// Returns `action` when argument `n` (its low 32 bits) is one of `values`, else `otherwise`.
void argIn(Program& p, int nr, int n, std::initializer_list<unsigned> values, unsigned action,
           unsigned otherwise)
{
    const auto count = static_cast<unsigned char>(values.size());
    callWithChecks(p, nr, [&] {
        p.load(argLow(n));
        unsigned char left = count;
        for (unsigned value : values)
            p.ifEqualSkip(value, left--);
        p.ret(otherwise);
        p.ret(action);
    });
}

// Allows the call when no flag of `mask` is set in argument `n`; kills it otherwise.
void flagsClear(Program& p, int nr, int n, unsigned mask)
{
    callWithChecks(p, nr, [&] {
        p.load(argLow(n));
        p.andWith(mask);
        p.unlessEqualSkip(0, 1);
        p.ret(allow);
        p.ret(killProcess);
    });
}

// Allows the call when every flag of `mask` is set in argument `n`; kills it otherwise.
void flagsSet(Program& p, int nr, int n, unsigned mask)
{
    callWithChecks(p, nr, [&] {
        p.load(argLow(n));
        p.andWith(mask);
        p.unlessEqualSkip(mask, 1);
        p.ret(allow);
        p.ret(killProcess);
    });
}

// Allows the call when pointer argument `n` is null; kills it otherwise.
void pointerNull(Program& p, int nr, int n)
{
    callWithChecks(p, nr, [&] {
        p.load(argLow(n));
        p.unlessEqualSkip(0, 3);
        p.load(argHigh(n));
        p.unlessEqualSkip(0, 1);
        p.ret(allow);
        p.ret(killProcess);
    });
}

// Allows the call when arguments `a` and `b` are both 0; fails it with `otherwise` else.
void bothZero(Program& p, int nr, int a, int b, unsigned otherwise)
{
    callWithChecks(p, nr, [&] {
        p.load(argLow(a));
        p.unlessEqualSkip(0, 3);
        p.load(argLow(b));
        p.unlessEqualSkip(0, 1);
        p.ret(allow);
        p.ret(otherwise);
    });
}

} // namespace

std::vector<sock_filter> decoderSeccompProgram(int ownPid)
{
    Program p;
    // A call made through another architecture's numbers (i386 or x32 on x86_64) would be
    // read against the wrong table: kill it.
    p.load(offsetof(seccomp_data, arch));
    p.ifEqualSkip(nativeArch, 1);
    p.ret(killProcess);
    p.load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
    p.greaterOrEqualSkip(__X32_SYSCALL_BIT);
    p.ret(killProcess);
#endif
    for (int nr : plainCalls) {
        p.unlessEqualSkip(unsigned(nr), 1);
        p.ret(allow);
    }
    // Threads, never a new process: a clone that shares the memory and the thread group.
    flagsSet(p, __NR_clone, 0, CLONE_VM | CLONE_THREAD);
    flagsClear(p, __NR_openat, 2, writeFlags);
#if defined(__x86_64__) || defined(__i386__)
    flagsClear(p, __NR_open, 1, writeFlags);
#endif
    // Reading a limit, never setting one (root could raise them again).
    pointerNull(p, __NR_prlimit64, 2);
    // A datagram sent on an inherited socket goes where it is connected, nowhere else.
    pointerNull(p, __NR_sendto, 4);
    // GStreamer's GstPoll (every bus, the system clock) wakes itself through a unix socket pair
    // on 1.22. A pair is connected to itself alone and reaches nothing outside the process;
    // socket(), which could, stays killed.
    argIn(p, __NR_socketpair, 0, {AF_UNIX}, allow, killProcess);
    // A descriptor's own flags, locks and seals; never an owner for its signals (F_SETOWN,
    // F_SETSIG would let it signal the player), a lease or a folder's notifications.
    argIn(p, __NR_fcntl, 1,
          {F_DUPFD, F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_GETLK, F_SETLK, F_SETLKW, F_DUPFD_CLOEXEC,
           F_ADD_SEALS, F_GET_SEALS, F_GETPIPE_SZ, F_SETPIPE_SZ, F_OFD_GETLK, F_OFD_SETLK,
           F_OFD_SETLKW},
          allow, fail(EPERM));
    // Its own thread's priority only (PRIO_PROCESS of 0), not the player's nor the user's.
    bothZero(p, __NR_setpriority, 0, 1, fail(EPERM));
    const auto pid = unsigned(ownPid);
    argIn(p, __NR_kill, 0, {pid}, allow, killProcess);
    argIn(p, __NR_tgkill, 0, {pid}, allow, killProcess);
    argIn(p, __NR_ioctl, 1, {TCGETS, TIOCGWINSZ, FIONREAD, FIONBIO, FIOCLEX, FIONCLEX}, allow,
          fail(ENOTTY));
    argIn(p, __NR_prctl, 0,
          {PR_SET_NAME, PR_GET_NAME, PR_GET_DUMPABLE, PR_SET_VMA, PR_GET_SECCOMP, PR_CAPBSET_READ,
           PR_GET_NO_NEW_PRIVS, PR_GET_TIMERSLACK},
          allow, fail(EPERM));
    // Their flags sit in a structure the filter cannot read; glibc falls back to clone and
    // openat when told the call does not exist.
    p.unlessEqualSkip(__NR_clone3, 1);
    p.ret(fail(ENOSYS));
    p.unlessEqualSkip(__NR_openat2, 1);
    p.ret(fail(ENOSYS));
    p.ret(killProcess);
    return p.take();
}

std::string installSeccompProgram(const std::vector<sock_filter>& program)
{
    sock_fprog prog{};
    prog.len = static_cast<unsigned short>(program.size());
    prog.filter = const_cast<sock_filter*>(program.data());
    if (program.size() > BPF_MAXINSNS)
        return "the program is too long";
    // Every thread at once: a thread started before the sandbox must not stay outside it.
    if (syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &prog) != 0)
        return std::string("seccomp: ") + std::strerror(errno);
    return {};
}
