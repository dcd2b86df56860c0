// The decoder's seccomp allow-list, written as classic BPF. What decoding needs (memory,
// threads, reading what is open or openable read-only, waiting, the clocks, talking over the
// descriptors it inherited) is allowed; a few calls that libraries make in passing and may be
// refused (other ioctls, other prctl options, clone3 and openat2 whose flags the filter cannot
// read) fail with an error; everything else kills the whole process.
#pragma once

#include <linux/filter.h>

#include <string>
#include <vector>

// The program for this architecture; `ownPid` is the only process the filter lets the decoder
// signal (raise and abort signal the process itself).
std::vector<sock_filter> decoderSeccompProgram(int ownPid);

// Installs the program on every thread of the process. An empty string on success, else why not.
std::string installSeccompProgram(const std::vector<sock_filter>& program);
