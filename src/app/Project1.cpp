#include "app/Project1.h"

#include "toolkit/TApplication.h"

#include <QApplication>

int Project1(int argc, char** argv)
{
    QApplication app(argc, argv);
    TApplication application;
    Application->setTitle(QStringLiteral("Mad Bazzo Gorble's Media Player"));
    Application->Run();
    return 0;
}
