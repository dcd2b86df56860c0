/*
 * Opens media in the player and puts the fallback sound in its place when a file fails. Both
 * flows, letsopen for a given path and chooseandopen for the dialog, go through tryopen, then
 * finishopen and resetvideo on success or openfallback on failure. Their result speaks for the
 * requested file alone, so it is false even when the fallback opened.
 */
#include "playback/Opening.h"

#include "errors/TForm5.h"
#include "errors/TForm7.h"
#include "main_window/ButtonSets.h"
#include "main_window/TForm1.h"
#include "main_window/TForm2.h"
#include "media/EMCIDeviceError.h"
#include "playback/Progress.h"
#include "toolkit/TApplication.h"

Opening::Opening(TForm1& form, Progress& progress)
    : QObject(&form), m_form(form), m_progress(progress)
{
}

bool Opening::tryopen(const QString& path, TMediaPlayer* player)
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
        // A fallback that fails as well overwrites the requested file's error text; a successful
        // open leaves the old text in place.
        m_lasterror = player->ErrorMessage();
        if (m_lasterror == QLatin1String("No MCI device open"))
            Form7->ShowModal();
        Form5->ShowModal();
    }
    // Runs after a failed open too; updategauge changes nothing while the device ID is 0.
    m_progress.updategauge(player, m_form.Gauge1, m_form.Label2);
    return result;
}

void Opening::ResetPlayer(const QString& path, TMediaPlayer* player)
{
    m_form.setCaption(QStringLiteral("Bazzo Gorble's - ") + filenamepart(path));
    Application->setTitle(QStringLiteral("Gorble's - ") + filenamepart(path));
    player->setEnabledButtons(afteropen);
}

// The steps every successful open shares, whichever flow made it.
void Opening::finishopen(const QString& path, TMediaPlayer* player)
{
    ResetPlayer(path, player);
    m_form.Gauge1->setProgress(0);
    m_form.Timer1->setEnabled(true);
}

void Opening::resetvideo(const QString& ext)
{
    static const char* const soundonly[] = {".MP3", ".WAV", ".MID", ".WMA",
                                            ".mp3", ".wav", ".mid", ".wma"};
    // An extension outside this list, such as ".avi", leaves Form2 and videomode as they are.
    for (const char* candidate : soundonly) {
        if (ext == QLatin1String(candidate)) {
            Form2->Hide();
            m_form.videomode->setVisible_(false);
            return;
        }
    }
}

// After a failed open: the fallback sound, with the error window shown once more when it
// opens. True when it opened.
bool Opening::openfallback(TMediaPlayer* player)
{
    const QString& fallback = m_fallbacksound;
    // tryopen has by now shown the error windows for this second failure; caption, buttons and
    // timer are left alone.
    if (!tryopen(fallback, player))
        return false;
    Form5->ShowModal();
    finishopen(fallback, player);
    resetvideo(extensionof(fallback));
    return true;
}

bool Opening::letsopen(const QString& path, TMediaPlayer* player)
{
    if (tryopen(path, player)) {
        finishopen(path, player);
        m_lastext = extensionof(path);
        resetvideo(m_lastext);
        return true;
    }
    openfallback(player);
    return false;
}

bool Opening::chooseandopen()
{
    TOpenDialog* chooser = m_form.OpenDialog1;
    TMediaPlayer* player = m_form.MediaPlayer1;
    if (!chooser->Execute()) {
        // Cancelling leaves the player and m_lastext untouched, but openedok() still turns false.
        m_openedok = false;
    } else if (tryopen(chooser->FileName, player)) {
        finishopen(chooser->FileName, player);
        m_openedok = true;
        m_lastext = extensionof(chooser->FileName);
        resetvideo(m_lastext);
    } else {
        m_openedok = false;
        // The dialog's name is cleared only when the fallback opened; if both opens fail, it keeps
        // the user's choice.
        if (openfallback(player))
            chooser->FileName.clear();
    }
    return m_openedok;
}
