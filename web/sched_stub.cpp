// Emscripten's C library declares the thread-affinity calls but does not define them. The
// library asks for the usable cores only to size the array form's threads, which the page
// never starts (it evaluates on one thread): the call fails, and the library then counts the
// cores as the standard library reports them.
#include <cerrno>
#include <sched.h>

extern "C" {

int sched_getaffinity(pid_t, size_t, cpu_set_t *) {
    errno = ENOSYS;
    return -1;
}

int __sched_cpucount(size_t, const cpu_set_t *) {
    return 0;
}
}
