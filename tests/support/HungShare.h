// A real FUSE file system for the tests (gorble-hangfs, HangFs.cpp): it serves the files of a
// folder and, by rules that the test changes while it runs, lets reads of a file block from an
// offset on (until the rule goes) or fail with EIO, or lets every stat of it block. Its log
// tells when a file was opened or asked for its attributes, when a read or a stat blocked and
// when the last descriptor of a file was closed.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <thread>

class HungShare {
public:
    HungShare();
    ~HungShare();
    HungShare(const HungShare&) = delete;
    HungShare& operator=(const HungShare&) = delete;

    // Why FUSE cannot be used here (no /dev/fuse, no server, mounting refused); empty if it can.
    static QString unavailable();

    // Mounts the share; false when it did not come up.
    bool start();
    // Where the tests put their files (read through the share under the same name).
    QString sourcePath(const QString& name) const;
    QString sharedPath(const QString& name) const;

    // Reads of `name` that reach `offset` block ("hang") or fail ("eio"), or every stat of
    // `name` blocks ("stat", offset unused); replaces every rule.
    void setRule(const QString& name, const QString& mode, qint64 offset);
    // Every read answers again; blocked reads go on.
    void release();

    // Lets the share answer again after `afterMs`, on a thread of its own, unless it goes out
    // of scope first: a test of the very fault it tests for (a window that waits on the share)
    // then fails by its times instead of hanging the run.
    class Wake {
    public:
        // Long past every bound under test, short of ctest's time for the whole test.
        static constexpr int kAfterMs = 8000;
        explicit Wake(HungShare& share, int afterMs = kAfterMs);

    private:
        std::jthread m_thread;
    };
    // Lines of the log that read "<event> <name>" (open, stat, blocked, release).
    int count(const QString& event, const QString& name) const;

private:
    void stop();

    QTemporaryDir m_dir;
    QProcess m_server;
};
