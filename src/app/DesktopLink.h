// The program's side of the desktop: what the desktop may do with the main window and its
// player, made here by the program's entry and handed to the desktop, so that nothing in the
// desktop reaches up into the program's windows.
#pragma once

#include "app/MainWindowParts.h"
#include "app/Project1.h"
#include "desktop/PlayerHost.h"

class DesktopStart;
class TForm1;

class DesktopLink : public PlayerHost {
    Q_OBJECT

public:
    explicit DesktopLink(TForm1* form);

    QWidget* mainWindow() const override;
    TMediaPlayer* player() const override;
    bool startupDone() const override;
    bool open(const QString& path) override;
    void closeMainWindow() override;

private:
    TForm1* m_form;
    MainWindowParts m_parts;
};

// The desktop's part for the main window Form1; path (may be empty) opens and plays once
// start-up has finished.
DesktopStart* startdesktop(const QString& path);

// The hooks for the program entry, reading the command line of this process.
StartHooks desktophooks();
