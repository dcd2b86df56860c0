#include "app/DesktopLink.h"

#include "desktop/DesktopStart.h"
#include "desktop/Handover.h"
#include "main_window/TForm1.h"
#include "playback/Opening.h"
#include "playback/RecentList.h"
#include "toolkit/Guard.h"

#include <memory>

DesktopLink::DesktopLink(TForm1* form) : m_form(form), m_parts(partsof(form))
{
    connect(form, &TForm1::startupFinished, this, &PlayerHost::startupFinished);
}

QWidget* DesktopLink::mainWindow() const
{
    return m_form;
}

TMediaPlayer* DesktopLink::player() const
{
    return m_form->MediaPlayer1;
}

bool DesktopLink::startupDone() const
{
    return m_form->Timer2 && !m_form->Timer2->Enabled();
}

// As the chooser's routine opens a chosen file; an exception goes to the application's
// handler, as it would from a click.
bool DesktopLink::open(const QString& path)
{
    bool opened = false;
    tk::guarded([&] {
        opened = m_parts.opening->letsopen(path, m_form->MediaPlayer1);
        if (opened)
            m_parts.recent->addrecent(path, m_form->PopupMenu1);
    });
    return opened;
}

void DesktopLink::closeMainWindow()
{
    m_form->Close();
}

DesktopStart* startdesktop(const QString& path)
{
    return new DesktopStart(new DesktopLink(Form1), path);
}

StartHooks desktophooks()
{
    // The file is read once, before the windows exist, and opened once they do.
    auto path = std::make_shared<QString>();
    StartHooks hooks;
    hooks.handedover = [path] { return desktop::handOverArgument(*path); };
    hooks.formscreated = [path] { startdesktop(*path); };
    return hooks;
}
