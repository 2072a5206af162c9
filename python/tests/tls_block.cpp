// A shared object that holds a block of initial-exec thread-local storage, as some extension
// modules do: loaded into the interpreter before the package, it takes most of the loader's
// static TLS reserve.
__thread char tls_block[1024] __attribute__((tls_model("initial-exec")));

extern "C" __attribute__((visibility("default"))) int touch_tls_block(int i) {
    tls_block[i] = 1;
    return tls_block[0];
}
