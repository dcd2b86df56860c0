// Opening media: the chooser flow, reopening a recent path, and the fallback sound.
#include "errors/TForm5.h"
#include "errors/TForm7.h"
#include "main_window/ButtonSets.h"
#include "main_window/TForm1.h"
#include "main_window/TForm2.h"
#include "main_window/Unit1.h"
#include "media/EMCIDeviceError.h"
#include "toolkit/TApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString filenamepart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString extensionof(const QString& path)
{
    const QString name = filenamepart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// Beside the executable (the build folder), else in ../share/gorble-player/ from it (an
// installed copy, wherever its prefix lies); the first when neither has it.
QString fallbackpath()
{
    const QString name = QStringLiteral("Bazzo Gorble.wav");
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString beside = bin.filePath(name);
    const QString shared = QDir::cleanPath(
        bin.filePath(QStringLiteral("../share/gorble-player/") + name));
    return QFileInfo::exists(beside) || !QFileInfo::exists(shared) ? beside : shared;
}

bool tryopen(const QString& path, TMediaPlayer* player)
{
    bool result = true;
    player->FileName = path;
    player->Wait = true;
    if (player->Mode() == mpPlaying)
        player->Stop();
    try {
        player->Open();
    } catch (const EMCIDeviceError&) {
        result = false;
        lasterror = player->ErrorMessage();
        if (lasterror == QLatin1String("No MCI device open"))
            Form7->ShowModal();
        Form5->ShowModal();
    }
    Form1->updategauge(player, Form1->Gauge1, Form1->Label2);
    return result;
}

void TForm1::ResetPlayer(const QString& path, TMediaPlayer* player)
{
    setCaption(QStringLiteral("Bazzo Gorble's - ") + filenamepart(path));
    Application->setTitle(QStringLiteral("Gorble's - ") + filenamepart(path));
    player->setEnabledButtons(afteropen);
}

// The steps every successful open shares, whichever flow made it.
void TForm1::finishopen(const QString& path, TMediaPlayer* player)
{
    ResetPlayer(path, player);
    Gauge1->setProgress(0);
    Timer1->setEnabled(true);
}

void TForm1::resetvideo(const QString& ext)
{
    static const char* const soundonly[] = {".MP3", ".WAV", ".MID", ".WMA",
                                            ".mp3", ".wav", ".mid", ".wma"};
    for (const char* candidate : soundonly) {
        if (ext == QLatin1String(candidate)) {
            Form2->Hide();
            videomode->setVisible_(false);
            return;
        }
    }
}

bool TForm1::letsopen(const QString& path, TMediaPlayer* player)
{
    if (tryopen(path, player)) {
        finishopen(path, player);
        lastext = extensionof(path);
        resetvideo(lastext);
        return true;
    }
    const QString& fallback = m_fallbacksound;
    if (tryopen(fallback, player)) {
        Form5->ShowModal();
        finishopen(fallback, player);
        resetvideo(extensionof(fallback));
    }
    return false;
}

// The eject button: choose a file, open it (or the fallback sound), remember it.
void TForm1::chooseandopen()
{
    if (!OpenDialog1->Execute()) {
        openedok = false;
    } else if (tryopen(OpenDialog1->FileName, MediaPlayer1)) {
        finishopen(OpenDialog1->FileName, MediaPlayer1);
        openedok = true;
        lastext = extensionof(OpenDialog1->FileName);
        resetvideo(lastext);
    } else {
        openedok = false;
        const QString& fallback = m_fallbacksound;
        if (tryopen(fallback, MediaPlayer1)) {
            Form5->ShowModal();
            finishopen(fallback, MediaPlayer1);
            resetvideo(extensionof(fallback));
            OpenDialog1->FileName.clear();
        }
    }
    if (openedok)
        addrecent(OpenDialog1->FileName, PopupMenu1);
}
