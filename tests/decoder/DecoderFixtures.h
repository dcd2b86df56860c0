// What the decoder tests share: where the built decoder is, handing it a file as the player
// will, and whether a process is gone.
#pragma once

#include "media/decoder/DecoderProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

namespace decodertest {

// The decoder built beside the test.
inline std::string decoderProgram()
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/gorble-decoder"))
        .toStdString();
}

// Opens the file read-only and hands the descriptor to a decoder that has said Ready; the
// decoder, or none when it did not take the file.
inline std::unique_ptr<DecoderProcess> handFile(std::unique_ptr<DecoderProcess> decoder,
                                                const QString& path, std::uint32_t flags)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool handed = file >= 0 && decoder->open(file, flags);
    if (file >= 0)
        ::close(file); // the decoder has its own copy now
    return handed ? std::move(decoder) : nullptr;
}

// Reaped, or a zombie that nothing will run again.
inline bool gone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int after = line.lastIndexOf(')');
    return after > 0 && line.size() > after + 2 && line[after + 2] == 'Z';
}

} // namespace decodertest
