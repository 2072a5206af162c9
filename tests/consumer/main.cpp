// A program built against the installed library: the worked record, alone and in an array.
#include <clearsky/clearsky.hpp>
#include <cstdio>

int main() {
    clearsky::Run run; // zenith angle, precipitable water and beta given with each record
    clearsky::Record r;
    r.z = 30, r.beta = 0.1f, r.w = 1.5f, r.p = 1013.25f;
    const clearsky::Result one = clearsky::evaluate(run, r);
    const std::vector<clearsky::Result> all = clearsky::evaluate(run, {r, r, r}, 2);
    std::printf("clearsky %s: %s DNI %f Glo %f\n", clearsky::version(),
                clearsky::status_text(one).c_str(), one.DNI, all[2].Glo);
}
