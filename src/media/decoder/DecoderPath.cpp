/*
 * Finds the decoder program from the running executable's folder: an executable copy beside it
 * wins, otherwise a path under the neighbouring lib folder is returned untested.
 */
#include "media/decoder/DecoderPath.h"

#include <unistd.h>

#include <array>

namespace {

constexpr const char* kProgram = "gorble-decoder";

std::string runningFolder()
{
    std::array<char, 4096> exe{};
    const ssize_t length = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (length <= 0)
        return ".";
    // readlink adds no terminator, so the string is built from the length it returned.
    const std::string path(exe.data(), std::size_t(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string decoderProgramPath(const std::string& exeFolder)
{
    const std::string folder = exeFolder.ends_with('/') ? exeFolder : exeFolder + '/';
    std::string beside = folder + kProgram;
    if (access(beside.c_str(), X_OK) == 0)
        return beside;
    // From /usr/bin this gives /usr/bin/../lib/gorble-player/gorble-decoder.
    return folder + "../lib/gorble-player/" + kProgram;
}

std::string decoderProgramPath()
{
    return decoderProgramPath(runningFolder());
}
