#include "desktop/CommandLine.h"

#include <QFileInfo>
#include <QUrl>

namespace desktop {

namespace {

// "scheme:..." with a scheme of two letters or more ("C:" would be a drive, not a scheme).
bool hasScheme(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = text.at(i);
        const bool schemeChar = c.isLetterOrNumber() || c == QLatin1Char('+') ||
                                c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!schemeChar || c.unicode() > 127)
            return false;
    }
    return text.at(0).isLetter();
}

} // namespace

QString localPath(const QString& pathOrUri)
{
    if (pathOrUri.isEmpty())
        return {};
    // A name such as "take:2.wav" is a file in the current folder when it is there.
    if (!hasScheme(pathOrUri) || QFileInfo::exists(pathOrUri))
        return QFileInfo(pathOrUri).absoluteFilePath();
    const QUrl url(pathOrUri);
    if (!url.isLocalFile())
        return {};
    const QString host = url.host();
    if (!host.isEmpty() && host != QLatin1String("localhost"))
        return {}; // a file on another machine is not ours to open
    return QFileInfo(url.path()).absoluteFilePath();
}

QString fileArgument(const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return {};
    const QString& first = arguments.at(1);
    const QString local = localPath(first);
    return local.isEmpty() ? first : local;
}

} // namespace desktop
