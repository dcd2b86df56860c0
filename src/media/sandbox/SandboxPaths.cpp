// The paths a GStreamer decoder reads once it is sandboxed. What is read before (the loader's
// first libraries, the registry when GStreamer starts before the sandbox) would not need them,
// but the plug-ins that decodebin picks are opened only when a file asks for them.
#include "media/sandbox/DecoderSandbox.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* fixedPaths[] = {
    // the system libraries and the loader's cache: plug-ins and their libraries are loaded late
    "/usr/lib",
    "/lib",
    "/lib64",
    "/usr/lib64",
    "/usr/local/lib",
    "/etc/ld.so.cache",
    // GStreamer's shared data (presets) and the soundfonts that the MIDI synthesiser loads
    "/usr/share/gstreamer-1.0",
    "/usr/share/sounds/sf2",
    "/usr/share/sounds/sf3",
    "/usr/share/soundfonts",
    // the number of processors (glibc, GLib and the codecs size their thread pools by it), and
    // the process's own entries (its maps, its threads)
    "/sys/devices/system/cpu",
    "/proc/self",
    "/dev/null",
    "/dev/urandom",
};

void addList(std::vector<std::string>& paths, const char* variable)
{
    const char* value = std::getenv(variable);
    if (value == nullptr)
        return;
    std::string_view list(value);
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view item = list.substr(0, colon);
        if (!item.empty())
            paths.emplace_back(item);
        if (colon == std::string_view::npos)
            break;
        list.remove_prefix(colon + 1);
    }
}

// The registry's cache: where GST_REGISTRY puts it, or the user's cache folder.
void addRegistry(std::vector<std::string>& paths)
{
    const std::size_t before = paths.size();
    addList(paths, "GST_REGISTRY_1_0");
    addList(paths, "GST_REGISTRY");
    if (paths.size() != before)
        return;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/')
        paths.push_back(std::string(cache) + "/gstreamer-1.0");
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        paths.push_back(std::string(home) + "/.cache/gstreamer-1.0");
}

} // namespace

std::vector<std::string> decoderReadOnlyPaths(const std::vector<std::string>& extra)
{
    std::vector<std::string> paths(std::begin(fixedPaths), std::end(fixedPaths));
    for (const char* variable : {"GST_PLUGIN_PATH_1_0", "GST_PLUGIN_PATH",
                                 "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH"})
        addList(paths, variable);
    addRegistry(paths);
    paths.insert(paths.end(), extra.begin(), extra.end());
    return paths;
}
