#include "app/Project1.h"

#include "about/TForm6.h"
#include "app/TForm3.h"
#include "errors/TForm5.h"
#include "errors/TForm7.h"
#include "main_window/TForm1.h"
#include "main_window/TForm2.h"
#include "main_window/TForm4.h"
#include "toolkit/TApplication.h"

#include <QApplication>

void createforms()
{
    Application->CreateForm(Form1);
    Application->CreateForm(Form3);
    Application->CreateForm(Form2);
    Application->CreateForm(Form4);
    Application->CreateForm(Form5);
    Application->CreateForm(Form6);
    Application->CreateForm(Form7);
}

void startprogram()
{
    Application->setTitle(QStringLiteral("Mad Bazzo Gorble's Media Player"));
    createforms();
    // Windows the program does not lay out itself (the chooser, message boxes) carry the
    // program's icon too.
    QApplication::setWindowIcon(Form1->windowIcon());
}

int Project1(int argc, char** argv, const StartHooks& hooks)
{
    QApplication app(argc, argv);
    if (hooks.handedover && hooks.handedover())
        return 0;
    TApplication application;
    startprogram();
    if (hooks.formscreated)
        hooks.formscreated();
    Application->Run();
    return 0;
}
