// A program built against the installed library: the worked record, alone and in an array, and
// a record of a user who knows only the site and the time (the typical atmosphere).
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

    clearsky::Run where_and_when;
    where_and_when.site = {39.74f, -105.18f, 1829, -7, false};
    where_and_when.sun = clearsky::Sun::date;
    where_and_when.typical = clearsky::every_typical_input;
    clearsky::Record noon;
    noon.year = 2024, noon.month = 6, noon.day = 21, noon.hour = 12;
    const clearsky::Result y = clearsky::evaluate(where_and_when, noon);
    if (y.status != clearsky::Status::ok || y.typical.bits != where_and_when.typical.bits ||
        !(y.Glo > 0) || !(y.typical_values.pressure < 1013.25)) {
        std::fprintf(stderr, "the site and the time alone: %s\n", clearsky::status_text(y).c_str());
        return 1;
    }
}
