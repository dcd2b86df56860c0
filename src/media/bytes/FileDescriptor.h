// An open file descriptor that closes itself. The probe opens a file once and the player's own
// chains read their sound from that same descriptor (pread keeps no shared position), so it is
// shared between the plan and the streaming thread that reads, and goes with the last of them.
#pragma once

#include <QString>

#include <cstdint>

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;

    // Opens for reading without blocking on a FIFO or a device; errno tells why when it fails.
    static FileDescriptor openForReading(const QString& path);

    bool isValid() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    int release();
    void reset();

    // Reads up to `bytes` from `offset`, retrying short reads; fewer bytes at the end of file.
    qint64 readAt(std::uint64_t offset, void* into, qint64 bytes) const;

private:
    int m_fd = -1;
};
