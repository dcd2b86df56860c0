// gorble-turn-movie <file> <a> <b> <c> <d>: writes a picture matrix into a QuickTime movie, as
// a phone or a camera writes it (TrackMatrix.h), for the end-to-end tests.
#include "TrackMatrix.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: gorble-turn-movie <file> <a> <b> <c> <d>\n");
        return 2;
    }
    const movies::Matrix matrix{args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt()};
    if (!movies::setPictureMatrix(args[1], matrix)) {
        std::fprintf(stderr, "no picture track could be turned in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
