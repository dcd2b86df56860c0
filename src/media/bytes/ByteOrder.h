// Unsigned integers from a file's bytes, for the readers of file bytes: big-endian as MPEG
// audio and MIDI store them, little-endian as RIFF (WAV) does. The caller has checked that the
// bytes are there.
#pragma once

#include <cstdint>

namespace byteorder {

inline std::uint32_t bigEndian(const std::uint8_t* at, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | at[i];
    return value;
}

inline std::uint32_t littleEndian(const std::uint8_t* at, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

inline std::uint32_t be32(const std::uint8_t* at)
{
    return bigEndian(at, 4);
}
inline std::uint32_t le16(const std::uint8_t* at)
{
    return littleEndian(at, 2);
}
inline std::uint32_t le32(const std::uint8_t* at)
{
    return littleEndian(at, 4);
}

} // namespace byteorder
