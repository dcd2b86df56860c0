/*
 * Runs the start in a fixed order: Qt's application, the hand-over check, the toolkit's
 * application, the forms, the second hook, then the event loop.
 */
#include "app/Project1.h"

#include "about/TForm6.h"
#include "app/MainWindowParts.h"
#include "errors/TForm5.h"
#include "errors/TForm7.h"
#include "main_window/TForm1.h"
#include "main_window/TForm2.h"
#include "main_window/TForm3.h"
#include "main_window/TForm4.h"
#include "toolkit/StartupTimeline.h"
#include "toolkit/TApplication.h"

#include <QApplication>

void createforms()
{
    // Only Form1 is passed a binder, which makes its parts and lends it their handlers.
    Application->CreateForm(Form1, bindmainwindow);
    StartupTimeline::mark("Form1 created");
    Application->CreateForm(Form3);
    StartupTimeline::mark("Form3 created");
    Application->CreateForm(Form2);
    StartupTimeline::mark("Form2 created");
    Application->CreateForm(Form4);
    StartupTimeline::mark("Form4 created");
    Application->CreateForm(Form5);
    StartupTimeline::mark("Form5 created");
    Application->CreateForm(Form6);
    StartupTimeline::mark("Form6 created");
    Application->CreateForm(Form7);
    StartupTimeline::mark("Form7 created");
}

void startprogram()
{
    Application->setTitle(QStringLiteral("Mad Bazzo Gorble's Media Player"));
    createforms();
}

int Project1(int argc, char** argv, const StartHooks& hooks)
{
    QApplication app(argc, argv);
    StartupTimeline::mark("QApplication");
    // An empty hook tests false and is skipped. A hand-over returns here before TApplication or
    // any form exists.
    if (hooks.handedover && hooks.handedover())
        return 0;
    StartupTimeline::mark("hand-over check");
    // Declared after app, so it is destroyed first, while the QApplication still exists.
    TApplication application;
    StartupTimeline::mark("TApplication");
    startprogram();
    if (hooks.formscreated)
        hooks.formscreated();
    StartupTimeline::mark("desktop service");
    Application->Run();
    return 0;
}
