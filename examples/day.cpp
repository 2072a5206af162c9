// A clear day at one site: the sun's position, the direct normal and the global horizontal
// irradiance every half hour of 21 June 2008 at 39.74 N, 105.18 W, 1.83 km (clock of UTC-7).
#include <clearsky/clearsky.hpp>

#include <cstdio>
#include <vector>

int main() {
    clearsky::Run run;
    run.site = {39.74f, -105.18f, 1830, -7, false};    // latitude, longitude, altitude [m], zone
    run.sun = clearsky::Sun::date;                     // zenith angle from date, hour and site
    run.water = clearsky::Water::temperature_humidity; // precipitable water from t and rh
    run.turbidity = clearsky::Turbidity::aod550;       // aerosol optical depth at 550 nm

    std::vector<clearsky::Record> day;
    for (int half = 0; half < 48; ++half) {
        clearsky::Record r;
        r.year = 2008, r.month = 6, r.day = 21, r.hour = half / 2.0f;
        r.aod = 0.08f;       // [-]
        r.t = 25, r.rh = 30; // [degC], [%]
        r.p = 0;             // not measured: estimated from the altitude and latitude
        day.push_back(r);
    }
    const std::vector<clearsky::Result> results = clearsky::evaluate(run, day);

    for (std::size_t i = 0; i < day.size(); ++i) {
        const clearsky::Result &x = results[i];
        if (x.status == clearsky::Status::ok)
            std::printf("%5.2f h  z %6.2f deg  DNI %7.2f  Glo %7.2f W/m2\n", day[i].hour, x.z,
                        x.DNI, x.Glo);
        else
            std::printf("%5.2f h  %s\n", day[i].hour, clearsky::status_text(x).c_str());
    }
}
