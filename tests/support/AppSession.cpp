#include "AppSession.h"

#include "MediaFixtures.h"

#include "about/TForm6.h"
#include "app/Project1.h"
#include "errors/TForm5.h"
#include "errors/TForm7.h"
#include "main_window/TForm1.h"
#include "main_window/TForm2.h"
#include "main_window/TForm3.h"
#include "main_window/TForm4.h"
#include "media/TMediaPlayer.h"
#include "toolkit/TApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace apptest {

Opening& opening()
{
    return *partsof(Form1).opening;
}

Progress& progress()
{
    return *partsof(Form1).progress;
}

RecentList& recent()
{
    return *partsof(Form1).recent;
}

PlayerButtons& buttons()
{
    return *partsof(Form1).buttons;
}

Mascot& mascot()
{
    return *partsof(Form1).mascot;
}

AppSession::AppSession()
{
    m_app = std::make_unique<TApplication>();
    startprogram();
    Form1->MediaPlayer1->setDeviceOptions(fixtures::silentSinks());
    // The run loop's first act: the main window shows at its layout size.
    Application->showMainForm();
}

AppSession::~AppSession()
{
    m_app.reset(); // the windows go with the application
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    Form6 = nullptr;
    Form7 = nullptr;
}

void AppSession::startup()
{
    Form1->Timer2Timer(nullptr);
}

QString AppSession::path(const QString& name) const
{
    const QString full = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(full).absolutePath());
    return full;
}

QString AppSession::wav(const QString& name, int milliseconds) const
{
    const QString full = path(name);
    return fixtures::writeWav(full, milliseconds) ? full : QString();
}

QString AppSession::garbage(const QString& name) const
{
    const QString full = path(name);
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 7919 + 13) % 251));
    return fixtures::writeBytes(full, noise) ? full : QString();
}

} // namespace apptest
