#!/usr/bin/python3
"""A file system that stops answering, for the tests: hangfs.py SOURCE MOUNTPOINT RULES LOG

Serves the files of SOURCE, read-only, at MOUNTPOINT. RULES is a text file that the tests rewrite
while it runs, one line per file: "NAME MODE OFFSET", MODE one of
  hang  a read that reaches OFFSET blocks until the rule is gone or changed,
  eio   a read that reaches OFFSET fails with EIO,
  stat  a stat of the file (and so every lookup of its name, an open's too) blocks until the rule
        is gone or changed; OFFSET is not used.
A file without a line reads as it is. Every open and every last close of a file is written to LOG
("open NAME", "release NAME"), so a test sees when the player let go of a file, and every stat
("stat NAME"), so a test sees how often the file system was asked; a read or a stat that blocks
writes "blocked NAME" first. The kernel keeps no names or attributes of the share
(entry_timeout=0, attr_timeout=0): every stat reaches this file system, as it reaches a share that
stops answering. Runs in the foreground until it is killed.
"""
import errno
import os
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations

POLL_S = 0.05


class HangFs(Operations):
    def __init__(self, source, rules, log):
        self.source = source
        self.rules = rules
        self.log_path = log
        self.log_lock = threading.Lock()

    def log(self, line):
        with self.log_lock, open(self.log_path, "a") as log:
            log.write(line + "\n")

    def rule(self, name):
        try:
            with open(self.rules) as rules:
                for line in rules:
                    words = line.split()
                    if len(words) == 3 and words[0] == name:
                        return words[1], int(words[2])
        except OSError:
            pass
        return None, 0

    def real(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def getattr(self, path, fh=None):
        name = path.lstrip("/")
        if name:
            self.log("stat " + name)
        logged = False
        while self.rule(name)[0] == "stat":
            if not logged:
                self.log("blocked " + name)
                logged = True
            time.sleep(POLL_S)
        st = os.lstat(self.real(path))
        keys = ("st_mode", "st_size", "st_nlink", "st_uid", "st_gid",
                "st_atime", "st_mtime", "st_ctime")
        return {key: getattr(st, key) for key in keys}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self.real(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        self.log("open " + path.lstrip("/"))
        return os.open(self.real(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        name = path.lstrip("/")
        logged = False
        while True:
            mode, start = self.rule(name)
            if mode is None or offset + size <= start:
                break
            if mode == "eio":
                raise FuseOSError(errno.EIO)
            if mode != "hang":
                break
            if not logged:
                self.log("blocked " + name)
                logged = True
            time.sleep(POLL_S)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)
        self.log("release " + path.lstrip("/"))
        return 0


def main():
    source, mountpoint, rules, log = sys.argv[1:5]
    FUSE(HangFs(source, rules, log), mountpoint, foreground=True, nothreads=False,
         ro=True, direct_io=True, attr_timeout=0, entry_timeout=0, negative_timeout=0)


if __name__ == "__main__":
    main()
