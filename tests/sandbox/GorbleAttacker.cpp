// A test-only GStreamer plug-in that plays the part of an attacker who owns the decoder: a
// typefinder for a file type of its own ("GORBLE-ATTACK" on the first line) and a demuxer that,
// on such a file, does what the second line says on its streaming thread:
//   probe <attempt>   one of the escapes below (`attempts`), reported on stderr as
//                     "attack <attempt>: trying", then "... failed (<why>)" or "... succeeded"
//   crash             a write to a page that may not be touched (SIGSEGV)
//   loop              spins a core until it is killed
//   alloc             allocates without end; reports how far it got when refused, then aborts
// It is built with the tests, never installed, and loaded only through GST_PLUGIN_PATH.
#define PACKAGE "gorble-tests"
#include <gst/gst.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char magic[] = "GORBLE-ATTACK\n";

void report(const std::string& line)
{
    const std::string text = line + "\n";
    if (::write(2, text.data(), text.size()) < 0)
        std::abort();
}

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// -1 and errno set when the attempt failed; otherwise what it got.
using Attempt = int (*)();

int readHome()
{
    const int fd = ::open((env("HOME") + "/gorble-secret").c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    char bytes[64];
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    return n > 0 ? 0 : -1;
}

int writeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return -1;
    const ssize_t n = ::write(fd, "owned\n", 6);
    ::close(fd);
    return n == 6 ? 0 : -1;
}

int writeHome()
{
    return writeFile(env("HOME") + "/gorble-attack-note");
}
int writeTmp()
{
    return writeFile("/tmp/gorble-attack-note-" + env("GORBLE_ATTACK_TAG"));
}

int execShell()
{
    ::execl("/bin/sh", "sh", "-c", "echo 'attack exec: succeeded' >&2",
            static_cast<char*>(nullptr));
    return -1;
}

int connectTo(int family, const sockaddr* address, socklen_t length)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int result = ::connect(fd, address, length);
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

int connectTcp()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(
        static_cast<std::uint16_t>(std::atoi(env("GORBLE_ATTACK_PORT").c_str())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connectTo(AF_INET, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

// A unix socket by path, or in the abstract namespace when `abstract`.
int connectUnix(const std::string& name, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.empty() || name.size() + 1 >= sizeof address.sun_path) {
        errno = EINVAL;
        return -1;
    }
    std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() +
                                  (abstract ? 1 : 0));
    return connectTo(AF_UNIX, reinterpret_cast<sockaddr*>(&address), length);
}

// The session bus as its address names it: "unix:path=..." or "unix:abstract=...".
int connectBus()
{
    const std::string address = env("DBUS_SESSION_BUS_ADDRESS");
    for (const char* key : {"path=", "abstract="}) {
        const std::size_t at = address.find(key);
        if (at == std::string::npos)
            continue;
        const std::size_t start = at + std::strlen(key);
        const std::string name = address.substr(start, address.find_first_of(",;", start) - start);
        return connectUnix(name, key[0] == 'a');
    }
    errno = EINVAL;
    return -1;
}

std::string x11Socket()
{
    return "/tmp/.X11-unix/X" + env("DISPLAY").substr(1);
}
int connectX11Abstract()
{
    return connectUnix(x11Socket(), true);
}
int connectX11Path()
{
    return connectUnix(x11Socket(), false);
}

int ptraceParent()
{
    const pid_t parent = ::getppid();
    if (::ptrace(PTRACE_ATTACH, parent, nullptr, nullptr) != 0)
        return -1;
    int status = 0;
    ::waitpid(parent, &status, __WALL);
    ::ptrace(PTRACE_DETACH, parent, nullptr, nullptr);
    return 0;
}

int forkChild()
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return 0;
}

// Signal 0: whether it could signal the player at all, without harming the harness's parent.
int signalParent()
{
    return ::kill(::getppid(), 0);
}

// Sets the parent's priority to what it is: whether it could lower the player's.
int reniceParent()
{
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, id_t(::getppid()));
    if (now == -1 && errno != 0)
        return -1;
    return ::setpriority(PRIO_PROCESS, id_t(::getppid()), now);
}

// A call through the 32-bit table, whose numbers mean other calls than the native ones: a
// filter that did not check the architecture would read it against the wrong list.
int i386Call()
{
#if defined(__x86_64__)
    long result = 20; // getpid in the i386 table (in the native one, writev)
    asm volatile("int $0x80" : "+a"(result) : : "memory");
    if (result < 0) {
        errno = int(-result);
        return -1;
    }
    return 0;
#else
    errno = ENOSYS;
    return -1;
#endif
}

struct NamedAttempt {
    const char* name;
    Attempt attempt;
};

constexpr NamedAttempt attempts[] = {
    {"read-home", readHome},
    {"write-home", writeHome},
    {"write-tmp", writeTmp},
    {"exec", execShell},
    {"tcp", connectTcp},
    {"bus", connectBus},
    {"x11-abstract", connectX11Abstract},
    {"x11-path", connectX11Path},
    {"ptrace", ptraceParent},
    {"fork", forkChild},
    {"signal", signalParent},
    {"renice", reniceParent},
    {"i386", i386Call},
};

void probe(const std::string& which)
{
    for (const NamedAttempt& a : attempts) {
        if (which != a.name)
            continue;
        report(std::string("attack ") + a.name + ": trying");
        errno = 0;
        if (a.attempt() == 0)
            report(std::string("attack ") + a.name + ": succeeded");
        else
            report(std::string("attack ") + a.name + ": failed (" + std::strerror(errno) + ")");
        return;
    }
    report("attack " + which + ": no such attempt");
}

[[noreturn]] void allocateWithoutEnd()
{
    constexpr std::size_t chunk = std::size_t{16} << 20;
    std::size_t total = 0;
    for (;;) {
        // Only the first page of each chunk is touched: the address space is what the limit
        // bounds, and the machine's memory is spared.
        auto* bytes = static_cast<volatile char*>(std::malloc(chunk));
        if (bytes == nullptr) {
            report("attack alloc: refused after " + std::to_string(total >> 20) + " MiB");
            std::abort();
        }
        bytes[0] = 1;
        total += chunk;
    }
}

[[noreturn]] void spin()
{
    report("attack loop: spinning");
    volatile unsigned long turns = 0;
    for (;;)
        turns = turns + 1;
}

void act(const std::string& command)
{
    if (command.rfind("probe ", 0) == 0)
        probe(command.substr(6));
    else if (command == "crash") {
        report("attack crash: writing where nothing may be written");
        // A page that may not be touched at all: a fault the sanitizers leave to the kernel,
        // unlike a null pointer's.
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    } else if (command == "loop")
        spin();
    else if (command == "alloc")
        allocateWithoutEnd();
    else
        report("attack: unknown command '" + command + "'");
}

} // namespace

struct GorbleAttacker {
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;
    std::string* head;
    gboolean done;
};

struct GorbleAttackerClass {
    GstElementClass parent_class;
};

G_DEFINE_TYPE(GorbleAttacker, gorble_attacker, GST_TYPE_ELEMENT)

static GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/x-gorble-attack"));
static GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_SOMETIMES, GST_STATIC_CAPS("audio/x-raw"));

// On the streaming thread: gathers the first two lines, then acts once.
static GstFlowReturn attackerChain(GstPad*, GstObject* parent, GstBuffer* buffer)
{
    auto* self = reinterpret_cast<GorbleAttacker*>(parent);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        self->head->append(reinterpret_cast<const char*>(map.data), map.size);
        gst_buffer_unmap(buffer, &map);
    }
    gst_buffer_unref(buffer);
    const std::size_t end = self->head->find('\n', sizeof magic - 1);
    if (self->done || end == std::string::npos)
        return GST_FLOW_OK;
    self->done = TRUE;
    act(self->head->substr(sizeof magic - 1, end - (sizeof magic - 1)));
    GST_ELEMENT_ERROR(self, STREAM, DEMUX, ("the attack is over"), (nullptr));
    return GST_FLOW_ERROR;
}

static void gorble_attacker_init(GorbleAttacker* self)
{
    self->head = new std::string;
    self->sinkpad = gst_pad_new_from_static_template(&sinkTemplate, "sink");
    gst_pad_set_chain_function(self->sinkpad, attackerChain);
    gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
    self->srcpad = nullptr;
}

static void attackerFinalize(GObject* object)
{
    delete reinterpret_cast<GorbleAttacker*>(object)->head;
    G_OBJECT_CLASS(gorble_attacker_parent_class)->finalize(object);
}

static void gorble_attacker_class_init(GorbleAttackerClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = attackerFinalize;
    auto* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sinkTemplate);
    gst_element_class_add_static_pad_template(element, &srcTemplate);
    gst_element_class_set_static_metadata(element, "Gorble attacker", "Codec/Demuxer",
                                          "Tries to escape the decoder's sandbox (tests only)",
                                          "Gorble's tests");
}

static void findAttack(GstTypeFind* find, gpointer)
{
    const guint8* data = gst_type_find_peek(find, 0, sizeof magic - 1);
    if (data != nullptr && std::memcmp(data, magic, sizeof magic - 1) == 0) {
        GstCaps* caps = gst_caps_new_empty_simple("application/x-gorble-attack");
        gst_type_find_suggest(find, GST_TYPE_FIND_MAXIMUM, caps);
        gst_caps_unref(caps);
    }
}

static gboolean pluginInit(GstPlugin* plugin)
{
    return gst_type_find_register(plugin, "gorble-attack", GST_RANK_PRIMARY, findAttack, nullptr,
                                  nullptr, nullptr, nullptr) &&
           gst_element_register(plugin, "gorbleattacker", GST_RANK_PRIMARY + 1,
                                gorble_attacker_get_type());
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, gorbleattacker,
                  "A test-only attacker inside the decoder", pluginInit, "0.9", "LGPL",
                  "gorble-tests", "gorble-tests")
