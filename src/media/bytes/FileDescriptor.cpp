/*
 * Implements a sole owner of a POSIX descriptor, with -1 for none, and positioned reads on it.
 */
#include "media/bytes/FileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        // The old descriptor is closed before the new one is taken; without the check above,
        // self-assignment would close the very file being kept.
        reset();
        m_fd = other.release();
    }
    return *this;
}

FileDescriptor FileDescriptor::openForReading(const QString& path)
{
    return FileDescriptor(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
}

int FileDescriptor::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void FileDescriptor::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

qint64 FileDescriptor::readAt(std::uint64_t offset, void* into, qint64 bytes) const
{
    qint64 done = 0;
    auto* out = static_cast<char*>(into);
    while (done < bytes) {
        const ssize_t got = ::pread(m_fd, out + done, std::size_t(bytes - done),
                                    off_t(offset + std::uint64_t(done)));
        if (got < 0 && errno == EINTR)
            continue;
        // An error after some bytes still returns those bytes; -1 means that nothing was read, 0
        // the end of the file.
        if (got <= 0)
            return done > 0 ? done : (got < 0 ? -1 : 0);
        done += got;
    }
    return done;
}
