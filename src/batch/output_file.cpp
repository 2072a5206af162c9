#include "batch/output_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file's name, for the signal handlers: set while it exists under that name.
char temp_path[PATH_MAX + 16];
volatile std::sig_atomic_t temp_set = 0;

// Every signal whose default action ends the process and that a handler can catch: the
// requests to stop (SIGTERM, SIGINT, SIGHUP, SIGQUIT), the user's and the timers' signals,
// the limits (SIGXCPU, SIGXFSZ), a reader gone (SIGPIPE), the faults of a crash and the
// real-time signals. SIGKILL cannot be caught; SIGPIPE and SIGXFSZ are ignored by the
// program, whose writes then fail with an error instead.
constexpr int kCleanupSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

extern "C" void remove_and_die(int sig) {
    OutputFile::discard();
    // The signal is blocked while its handler runs: raised again with its default action, it
    // ends the process as it would have without the handler once the handler returns.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void catch_signal(int sig) {
    struct sigaction old {};
    // A signal that the run was started to ignore (SIGHUP under nohup), or that the program
    // ignores itself, stays ignored.
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction act {};
    act.sa_handler = remove_and_die;
    // No second signal interrupts the removal.
    sigfillset(&act.sa_mask);
    sigaction(sig, &act, nullptr);
}

void catch_signals() {
    for (int sig : kCleanupSignals)
        catch_signal(sig);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        catch_signal(sig);
#endif
}

std::string directory_of(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The number in `text` when it is a whole decimal number of one to seven digits, else -1.
int small_number(const std::string &text) {
    if (text.empty() || text.size() > 7) return -1;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The descriptor number that `path` names in this process's descriptor links (/dev/stdout,
// /dev/stderr, /dev/stdin, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N and /proc/PID/fd/N
// of this process), or -1.
int descriptor_number(const std::string &path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    static const std::string dev_fd = "/dev/fd/";
    if (path.compare(0, dev_fd.size(), dev_fd) == 0)
        return small_number(path.substr(dev_fd.size()));
    static const std::string proc = "/proc/";
    if (path.compare(0, proc.size(), proc) != 0) return -1;
    const std::size_t slash = path.find('/', proc.size());
    if (slash == std::string::npos || path.compare(slash, 4, "/fd/") != 0) return -1;
    const std::string who = path.substr(proc.size(), slash - proc.size());
    if (who != "self" && who != "thread-self" && small_number(who) != getpid()) return -1;
    return small_number(path.substr(slash + 4));
}

// Copies the `size` bytes of `from` over the file `to`, which keeps its inode, owner and
// links. The space is reserved first, so that a full disk is told before the old contents
// change. Returns 0, the error number, or -1 when `to` cannot be opened for writing (it is
// then unchanged).
int copy_over(int from, off_t size, const char *to) {
    const int out = ::open(to, O_WRONLY | O_CLOEXEC);
    if (out < 0) return -1;
    int err = 0;
    if (size > 0 && fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS && errno != EINVAL)
        err = errno;
    char buffer[1 << 16];
    for (off_t at = 0; err == 0 && at < size;) {
        const ssize_t got = pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            err = got < 0 ? errno : EIO;
            break;
        }
        for (ssize_t done = 0; err == 0 && done < got;) {
            const ssize_t put = pwrite(out, buffer + done, got - done, at + done);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0)
                err = errno;
            else
                done += put;
        }
        at += got;
    }
    if (err == 0 && ftruncate(out, size) != 0) err = errno;
    if (err == 0 && fsync(out) != 0) err = errno;
    if (close(out) != 0 && err == 0) err = errno;
    return err;
}

} // namespace

int descriptor_link(const std::string &name) {
    // The path as given and each link it leads through, before a descriptor link leads to the
    // file behind the descriptor.
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        const int n = descriptor_number(path);
        if (n >= 0) return n;
        char target[PATH_MAX];
        const ssize_t len = readlink(path.c_str(), target, sizeof target - 1);
        if (len <= 0) return -1;
        target[len] = '\0';
        path = target[0] == '/' ? std::string(target) : directory_of(path) + "/" + target;
    }
    return -1;
}

int OutputFile::open(const std::string &name) {
    temp_.clear();
    const int linked = descriptor_link(name);
    if (linked >= 0) {
        // The descriptor itself, which keeps its offset and its mode (appending after `>>`):
        // opening the link again would start the file afresh, and replacing it would take
        // the file from under the shell.
        const int flags = fcntl(linked, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
            errno = EBADF;
            return -1;
        }
        fd_ = fcntl(linked, F_DUPFD_CLOEXEC, 3);
        return fd_;
    }
    target_ = name;
    struct stat st {};
    bool exists = lstat(name.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // The link stays; the file it leads to is replaced.
        char resolved[PATH_MAX];
        if (realpath(name.c_str(), resolved) != nullptr && stat(resolved, &st) == 0) {
            target_ = resolved;
        } else {
            exists = false; // a link that leads nowhere: its target is created, as before
            target_.clear();
        }
    }
    if (exists && S_ISREG(st.st_mode)) {
        // A file that its user may not write is refused, as opening it would be, rather than
        // replaced by a new file in a directory that may be written.
        if (access(target_.c_str(), W_OK) != 0) return -1;
        // A file with other names (hard links) is written in place, so that each name shows
        // the new table; a new file would take only this name.
        if (st.st_nlink > 1) target_.clear();
    }
    if (!target_.empty() && (!exists || S_ISREG(st.st_mode))) {
        const std::string dir = directory_of(target_);
        const std::size_t slash = target_.rfind('/');
        const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        const std::string pattern = dir + "/." + base + ".XXXXXX";
        if (pattern.size() < PATH_MAX) {
            std::memcpy(temp_path, pattern.c_str(), pattern.size() + 1);
            // Blocked while the name is made, so that a signal finds it complete or unset.
            sigset_t all, old;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, &old);
            fd_ = mkostemp(temp_path, O_CLOEXEC);
            if (fd_ >= 0) {
                temp_set = 1;
                temp_ = temp_path;
                catch_signals();
            }
            pthread_sigmask(SIG_SETMASK, &old, nullptr);
            if (fd_ >= 0) {
                // The permissions the file has, or those a new file would get (mkostemp gives
                // 0600 whatever the umask).
                mode_t mode;
                if (exists) {
                    mode = st.st_mode & 07777;
                } else {
                    const mode_t mask = umask(0);
                    umask(mask);
                    mode = 0666 & ~mask;
                }
                if (fchmod(fd_, mode) != 0) {
                    // The file keeps 0600: readable by its owner, which is enough to use it.
                }
                // Opening a file to read changes nothing in it; where it is refused, the
                // rename drops its pages. Without waiting, should the name have become a pipe
                // since it was looked at.
                if (exists)
                    replaced_fd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
                return fd_;
            }
        }
        // No new file beside it (a directory that the user may not write): the table is
        // written to the name itself.
    }
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd_;
}

int OutputFile::commit() {
    if (replaced_fd_ >= 0) {
        close(replaced_fd_);
        replaced_fd_ = -1;
    }
    if (temp_.empty()) {
        const int err = close(fd_) != 0 ? errno : 0;
        fd_ = -1;
        return err;
    }
    int err = fsync(fd_) != 0 ? errno : 0;
    if (err == 0 && rename(temp_.c_str(), target_.c_str()) != 0) {
        // A name that may be written but not replaced: a mount point (a file bound into a
        // container), another user's file in a sticky directory. The table is copied into the
        // file instead; where even that cannot be opened, the file stays as it was.
        err = errno;
        struct stat st {};
        if (fstat(fd_, &st) != 0) {
            err = errno;
        } else {
            const int copied = copy_over(fd_, st.st_size, target_.c_str());
            if (copied >= 0) err = copied;
            if (copied == 0) {
                close(fd_);
                fd_ = -1;
                discard();
                return 0;
            }
        }
    }
    if (close(fd_) != 0 && err == 0) err = errno;
    fd_ = -1;
    if (err != 0) {
        discard();
        return err;
    }
    temp_set = 0;
    // The new name on the disk as well.
    const int dir = ::open(directory_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        if (fsync(dir) != 0) {
            // The table is in place; only a crash of the system could still lose the name.
        }
        close(dir);
    }
    return 0;
}

void OutputFile::discard() {
    if (temp_set) {
        unlink(temp_path);
        temp_set = 0;
    }
}
