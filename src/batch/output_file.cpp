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

constexpr int kCleanupSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void remove_and_die(int sig) {
    OutputFile::discard();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void catch_signals() {
    for (int sig : kCleanupSignals) {
        struct sigaction old {};
        // A signal that the run was started to ignore (SIGHUP under nohup) stays ignored.
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction act {};
        act.sa_handler = remove_and_die;
        sigemptyset(&act.sa_mask);
        for (int other : kCleanupSignals)
            sigaddset(&act.sa_mask, other);
        sigaction(sig, &act, nullptr);
    }
}

std::string directory_of(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int OutputFile::open(const std::string &name) {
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
                return fd_;
            }
        }
        // No new file beside it (a directory that the user may not write): the table is
        // written to the name itself.
    }
    temp_.clear();
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd_;
}

int OutputFile::commit() {
    int err = 0;
    if (!temp_.empty() && fsync(fd_) != 0) err = errno;
    if (close(fd_) != 0 && err == 0) err = errno;
    fd_ = -1;
    if (temp_.empty()) return err;
    if (err == 0 && rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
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
