// One player for files: a start with a file gives the file to the player that already holds
// the MPRIS2 name, and ends.
#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QString>

namespace desktop {

// True when a session bus is there to be asked. Only an address that the environment gives or
// the user's bus socket count: the player never starts a bus of its own.
bool sessionBusExpected();

// The bus daemon's own calls on this connection (who owns a name, taking a name) give up after
// a bound of their own instead of D-Bus's 25 s: a bus that does not answer costs the start-up
// this much at most, and the player then runs without the desktop's controls.
constexpr int kBusAnswerMs = 2000;
QDBusConnectionInterface* boundedNames(const QDBusConnection& bus);

// Hands path to the player that owns org.mpris.MediaPlayer2.gorble (its OpenUri); true when
// that player took it. False when no player owns the name or it did not answer in time.
bool handOver(const QDBusConnection& bus, const QString& path);

// Reads the file named on this process's command line into path; true when a running player
// took it over, so that this one can end.
bool handOverArgument(QString& path);

} // namespace desktop
