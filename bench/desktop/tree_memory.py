#!/usr/bin/env python3
"""tree_memory.py <pid>: the memory of a process and of its descendants, one line each:
"<role> <pid> <resident KiB> <proportional KiB> <peak resident KiB>", the role "player" for
<pid> itself and "child" for the others.

The proportional figure shares each resident page among the processes of this tree that map it,
not among every process of the machine as the kernel's Pss does: a library page that the player
and its decoder both map counts half to each, and the figures of the tree add up to the pages it
holds, whatever else runs on the machine. The pages are told apart by their frame numbers in
/proc/<pid>/pagemap, which needs root (without it every page reads as frame 0 and the figure is
that of the kernel's smaps_rollup instead, as it is for a process whose page map is closed to
the reader)."""
import os
import sys
from array import array

PAGE_KIB = os.sysconf("SC_PAGE_SIZE") // 1024
PRESENT = 1 << 63
PFN_MASK = (1 << 55) - 1


def tree(pid):
    found = [pid]
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/children") as f:
                for child in f.read().split():
                    found += tree(int(child))
        except OSError:
            pass
    return found


def frames(pid):
    """The frame numbers of the resident pages of the process (a set), or None."""
    got = set()
    try:
        maps = open(f"/proc/{pid}/maps")
        pagemap = open(f"/proc/{pid}/pagemap", "rb")
    except OSError:
        return None
    with maps, pagemap:
        for line in maps:
            start, end = (int(x, 16) for x in line.split()[0].split("-"))
            if line.rstrip().endswith("[vsyscall]"):
                continue
            pages = (end - start) // 4096
            try:
                pagemap.seek(start // 4096 * 8)
                data = pagemap.read(pages * 8)
            except OSError:
                continue
            entries = array("Q")
            entries.frombytes(data[: len(data) // 8 * 8])
            got.update(e & PFN_MASK for e in entries if e & PRESENT)
    return got


def status(pid, key):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def kernel_pss(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def main():
    root = int(sys.argv[1])
    procs = {pid: frames(pid) for pid in tree(root)}
    readable = any(got and (0 not in got or len(got) > 1) for got in procs.values())
    count = {}
    for got in procs.values():
        for frame in got or ():
            count[frame] = count.get(frame, 0) + 1
    for pid, got in procs.items():
        rss = status(pid, "VmRSS")
        if not rss:
            continue
        # A process whose page map cannot be read (one that another user owns, without root)
        # keeps the kernel's figure, so that it is not missing from the sum.
        if readable and got is not None:
            pss = sum(1.0 / count[frame] for frame in got) * PAGE_KIB
        else:
            pss = kernel_pss(pid)
        role = "player" if pid == root else "child"
        print(f"{role} {pid} {rss} {pss:.0f} {status(pid, 'VmHWM')}")


if __name__ == "__main__":
    main()
