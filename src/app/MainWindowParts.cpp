/*
 * Builds a main window's helper objects and later finds them again by type among the form's direct
 * children, so callers need not keep the struct.
 */
#include "app/MainWindowParts.h"

#include "main_window/TForm1.h"
#include "mascot/Mascot.h"
#include "playback/Opening.h"
#include "playback/PlayerButtons.h"
#include "playback/Progress.h"
#include "playback/RecentList.h"

MainWindowParts bindmainwindow(TForm1* form)
{
    MainWindowParts parts;
    // Each constructor dereferences parts made above it: Opening takes Progress, RecentList takes
    // Opening, PlayerButtons takes both Opening and RecentList. Moving one up would dereference a
    // null pointer.
    parts.progress = new Progress(*form);
    parts.opening = new Opening(*form, *parts.progress);
    parts.recent = new RecentList(*form, *parts.opening);
    parts.buttons = new PlayerButtons(*form, *parts.opening, *parts.recent);
    // The mascot first among those that hear the end of start-up: the dance steps on before
    // the desktop learns of it.
    parts.mascot = new Mascot(*form);
    form->addHandlers(parts.progress);
    form->addHandlers(parts.recent);
    form->addHandlers(parts.buttons);
    form->addHandlers(parts.mascot);
    return parts;
}

MainWindowParts partsof(const TForm1* form)
{
    MainWindowParts parts;
    // A part not yet made, or no longer a direct child of the form, comes back null.
    parts.progress = form->findChild<Progress*>(QString(), Qt::FindDirectChildrenOnly);
    parts.opening = form->findChild<Opening*>(QString(), Qt::FindDirectChildrenOnly);
    parts.recent = form->findChild<RecentList*>(QString(), Qt::FindDirectChildrenOnly);
    parts.buttons = form->findChild<PlayerButtons*>(QString(), Qt::FindDirectChildrenOnly);
    parts.mascot = form->findChild<Mascot*>(QString(), Qt::FindDirectChildrenOnly);
    return parts;
}
