// Peak memory and time of the MIDI rewriting on large songs whose tempo changes every quarter
// note, written to a temporary file as the player does:
//   build/bench-midi-retime [MiB ...]     (default: 8 MB and 16 MiB)
// The peak is the process's largest resident size (getrusage) after making the song in memory
// and again after rewriting it; their difference is what the rewriting added. Wall time
// varies with the machine's load; CPU time less so.
#include "SongMaker.h"
#include "media/bytes/MidiRetime.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

rusage usage()
{
    rusage now{};
    getrusage(RUSAGE_SELF, &now);
    return now;
}

double cpuSeconds(const rusage& r)
{
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

const char* outcomeName(midi::Outcome outcome)
{
    switch (outcome) {
    case midi::Outcome::Rewritten: return "rewritten";
    case midi::Outcome::NotNeeded: return "not needed";
    case midi::Outcome::Refused: return "refused";
    }
    return "?";
}

void measure(std::size_t bytes)
{
    const std::vector<std::uint8_t> song = bench::makeSong(bytes);
    const rusage before = usage();
    std::FILE* copy = std::tmpfile();
    std::size_t written = 0;
    const auto start = std::chrono::steady_clock::now();
    const midi::RetimeResult result = midi::retime(
        song.data(), song.size(), [&](const std::uint8_t* data, std::size_t size) {
            written += size;
            return std::fwrite(data, 1, size, copy) == size;
        });
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    std::fclose(copy);
    const rusage after = usage();
    std::printf("%9zu bytes in: %s (%s), %zu bytes out, song %lld ms\n", song.size(),
                outcomeName(result.outcome), result.reason.c_str(), written,
                static_cast<long long>(result.lengthMs));
    std::printf("          peak RSS %.1f MiB with the song, %.1f MiB after rewriting "
                "(+%.1f MiB); %.3f s, %.3f s of CPU\n",
                double(before.ru_maxrss) / 1024, double(after.ru_maxrss) / 1024,
                double(after.ru_maxrss - before.ru_maxrss) / 1024, spent.count(),
                cpuSeconds(after) - cpuSeconds(before));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        measure(8'000'000);
        measure(16u << 20);
    }
    for (int i = 1; i < argc; ++i)
        measure(std::size_t(std::atof(argv[i]) * (1 << 20)));
    return 0;
}
