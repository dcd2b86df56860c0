// A file system that stops answering, for the tests:
//   gorble-hangfs SOURCE MOUNTPOINT RULES LOG
//
// Serves the files of SOURCE, read-only, at MOUNTPOINT. RULES is a text file that the tests
// rewrite while it runs, one line per file: "NAME MODE OFFSET", MODE one of
//   hang  a read that reaches OFFSET blocks until the rule is gone or changed,
//   eio   a read that reaches OFFSET fails with EIO,
//   stat  a stat of the file (and so every lookup of its name, an open's too) blocks until the
//         rule is gone or changed; OFFSET is not used.
// A file without a line reads as it is. Every open and every last close of a file is written to
// LOG ("open NAME", "release NAME"), so a test sees when the player let go of a file, and every
// stat ("stat NAME"), so a test sees how often the file system was asked; a read or a stat that
// blocks writes "blocked NAME" first. The kernel keeps no names or attributes of the share
// (entry_timeout=0, attr_timeout=0, direct_io): every stat and every read reaches this file
// system, as it reaches a share that stops answering. Runs in the foreground until it is
// killed; SIGTERM unmounts.
//
// Written on libfuse 3, which every supported release packages (Python's bindings are not).

#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <fuse_lowlevel.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr auto kPoll = std::chrono::milliseconds(50);

struct Share {
    std::string source;
    std::string rules;
    std::string log;
    std::mutex logLock;
};

Share g_share;

struct Rule {
    std::string mode; // empty: the file reads as it is
    long long offset = 0;
};

std::string nameOf(const char* path)
{
    while (*path == '/')
        ++path;
    return path;
}

std::string real(const char* path)
{
    return g_share.source + "/" + nameOf(path);
}

void logLine(const std::string& event, const std::string& name)
{
    const std::string line = event + " " + name + "\n";
    const std::lock_guard lock(g_share.logLock);
    const int fd = ::open(g_share.log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // One write of the whole line: the tests read the log while the share writes it.
    const ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;
    ::close(fd);
}

// Read anew at every call: the tests change the rules while the share runs.
Rule ruleFor(const std::string& name)
{
    std::ifstream in(g_share.rules);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Rule rule;
        std::string file;
        std::string extra;
        if (words >> file >> rule.mode >> rule.offset && !(words >> extra) && file == name)
            return rule;
    }
    return {};
}

bool exiting()
{
    fuse_context* context = fuse_get_context();
    return context && context->fuse && fuse_session_exited(fuse_get_session(context->fuse));
}

// Blocks while `blocks` holds for the file's rule; logs "blocked NAME" once if it did.
template <typename Blocks>
Rule waitWhile(const std::string& name, Blocks blocks)
{
    bool logged = false;
    Rule rule = ruleFor(name);
    while (blocks(rule) && !exiting()) {
        if (!logged) {
            logLine("blocked", name);
            logged = true;
        }
        std::this_thread::sleep_for(kPoll);
        rule = ruleFor(name);
    }
    return rule;
}

void* shareInit(fuse_conn_info*, fuse_config* config)
{
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->direct_io = 1;
    return nullptr;
}

int shareGetattr(const char* path, struct stat* st, fuse_file_info*)
{
    const std::string name = nameOf(path);
    if (!name.empty()) {
        logLine("stat", name);
        waitWhile(name, [](const Rule& rule) { return rule.mode == "stat"; });
    }
    return ::lstat(real(path).c_str(), st) == 0 ? 0 : -errno;
}

int shareReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                 fuse_readdir_flags)
{
    DIR* dir = ::opendir(real(path).c_str());
    if (!dir)
        return -errno;
    while (const dirent* entry = ::readdir(dir))
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    ::closedir(dir);
    return 0;
}

int shareOpen(const char* path, fuse_file_info* file)
{
    if ((file->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    logLine("open", nameOf(path));
    const int fd = ::open(real(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    file->direct_io = 1;
    return 0;
}

int shareRead(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    const std::string name = nameOf(path);
    const auto reaches = [&](const Rule& rule) {
        return !rule.mode.empty() &&
               static_cast<long long>(offset) + static_cast<long long>(size) > rule.offset;
    };
    const Rule rule = waitWhile(
        name, [&](const Rule& now) { return now.mode == "hang" && reaches(now); });
    if (rule.mode == "eio" && reaches(rule))
        return -EIO;
    const ssize_t got = ::pread(static_cast<int>(file->fh), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int shareRelease(const char* path, fuse_file_info* file)
{
    ::close(static_cast<int>(file->fh));
    logLine("release", nameOf(path));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s SOURCE MOUNTPOINT RULES LOG\n", argv[0]);
        return 2;
    }
    g_share.source = argv[1];
    g_share.rules = argv[3];
    g_share.log = argv[4];

    fuse_operations operations{};
    operations.init = shareInit;
    operations.getattr = shareGetattr;
    operations.readdir = shareReaddir;
    operations.open = shareOpen;
    operations.read = shareRead;
    operations.release = shareRelease;

    // Foreground, one thread per request as it comes: a read that hangs must not hold up a
    // stat of another file. Enough threads for every read a test leaves blocked.
    std::string program = argv[0];
    std::string mountpoint = argv[2];
    std::string foreground = "-f";
    std::string option = "-o";
    std::string options = "ro,fsname=gorble-hangfs,max_threads=64";
    char* fuseArgs[] = {program.data(), mountpoint.data(), foreground.data(), option.data(),
                        options.data()};
    return fuse_main(5, fuseArgs, &operations, nullptr);
}
