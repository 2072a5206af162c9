// The file that `--output` names, replaced only by a whole table: the rows go to a new file
// beside it, which takes its name once the last row is on the disk. Until then the name keeps
// the file it had (or none), whatever ends the run.
#pragma once

#include <string>

// The descriptor number that `name` leads to when it is one of the process's own descriptor
// links (/dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a symbolic
// link that leads to one), told from the path before the link is resolved; else -1.
int descriptor_link(const std::string &name);

class OutputFile {
  public:
    // Opens the new file for `name`: a temporary one in the same directory when `name` is (or
    // would be) a regular file there, else `name` itself (a device, a FIFO, a directory that
    // takes no new file, a file with other hard links). A descriptor link (/dev/stdout,
    // /dev/fd/N, /proc/self/fd/N, or a link that leads to one) gives a copy of that open
    // descriptor, written where it stands. Another symbolic link is followed: its target is
    // what gets replaced. An existing file that the user may not write is refused. Returns the
    // descriptor, or -1 with `errno` set.
    int open(const std::string &name);

    // Puts the whole table in place: the new file is flushed to the disk and renamed to the
    // name. Where the name may not be replaced (a mount point, a sticky directory), the table
    // is copied into the file the name has. Returns 0 or the system's error number (the
    // temporary file is then removed, and a file that could not be opened is unchanged).
    int commit();

    // Removes the temporary file, if any, of a run that does not complete. Safe in a signal
    // handler and from any thread; also done by the handlers of every terminating signal that
    // can be caught, which are set while the file is open.
    static void discard();

    int fd() const { return fd_; }
    // A descriptor, open to read, of the file that the table will replace, or -1: the run may
    // drop its cached pages ahead of the rename. Closed by commit().
    int replaced() const { return replaced_fd_; }
    // Whether the table goes to a temporary file, which only this run writes.
    bool temporary() const { return !temp_.empty(); }

  private:
    int fd_ = -1;
    int replaced_fd_ = -1;
    std::string target_; // the name that the whole table takes
    std::string temp_;   // the temporary file, empty when the table is written to the name
};
