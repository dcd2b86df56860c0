// The main of a test program that mounts the tests' FUSE share (HungShare): the share's tests
// are skipped (exit status 77, ctest's SKIP_RETURN_CODE) where FUSE cannot be used, with the
// reason on stderr, and run as QTest runs them otherwise.
#pragma once

#include "HungShare.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

template <typename Test>
int runOnShare(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString missing = HungShare::unavailable();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "SKIP: %s\n", qPrintable(missing));
        return 77;
    }
    Test test;
    return QTest::qExec(&test, argc, argv);
}
