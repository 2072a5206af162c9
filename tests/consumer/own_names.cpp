// A program that defines, for its own purposes, names that the library uses inside: a global
// `ms`, its own `format_f`, `chek1`, `tarsilv2`, `illuminance`, `PAR` and `broadband`, and a
// large thread-local block of the initial-exec model. None of them may change what the library
// computes or says: the worked record and a rejected one print as the console and the table
// program give them.
#include <clearsky/clearsky.hpp>

#include <cstddef>
#include <cstdio>

int ms = 7;
int calls = 0;
std::size_t format_f(char *dst, float v) {
    ++calls;
    return static_cast<std::size_t>(std::sprintf(dst, "%.2f", static_cast<double>(v)));
}
void chek1() {
    ++calls;
}
void tarsilv2() {
    ++calls;
}
void illuminance() {
    ++calls;
}
void PAR() {
    ++calls;
}
void broadband() {
    ++calls;
}
__thread char tls_block[64 * 1024] __attribute__((tls_model("initial-exec")));

int main() {
    tls_block[sizeof tls_block - 1] = static_cast<char>(ms);
    clearsky::Run run;
    clearsky::Record r;
    r.z = 30, r.beta = 0.1f, r.w = 1.5f, r.p = 1013.25f;
    const clearsky::Result ok = clearsky::evaluate(run, r);
    r.beta = -0.1f;
    const clearsky::Result rejected = clearsky::evaluate(run, r);
    std::printf("%s DNI %f Glo %f blum %f gpar %f taua %f\n%s\n", clearsky::status_text(ok).c_str(),
                ok.DNI, ok.Glo, ok.blum, ok.gpar, ok.taua, clearsky::status_text(rejected).c_str());
    // The program's own definitions were not called by the library.
    return calls == 0 && tls_block[sizeof tls_block - 1] == 7 ? 0 : 1;
}
