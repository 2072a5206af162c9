// The typical atmosphere of sites and dates over numpy arrays: the library's function on each
// element, with the GIL released. The Python layer (clearsky/_atmosphere.py) turns the times
// into dates, rounds the site to the record's float32 values and broadcasts the arguments.
#include "atmosphere_binding.h"

#include "atmosphere/typical.h"

#include <pybind11/numpy.h>

#include <cstdint>
#include <stdexcept>

namespace py = pybind11;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Ints = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>;
using Floats = py::array_t<float>;

// For 1-D arrays of one length: latitude, longitude [deg], elevation [km] (each the double of
// the record's float32) and the calendar date. Returns the float32 arrays of ozone
// [atm-cm], precipitable water [cm], AOD at 550 nm, the Angstrom exponent, pressure [hPa] and
// albedo.
py::tuple typical(const Doubles &latitude, const Doubles &longitude, const Doubles &elevation_km,
                  const Ints &year, const Ints &month, const Ints &day) {
    const py::ssize_t n = latitude.size();
    for (const py::ssize_t size :
         {longitude.size(), elevation_km.size(), year.size(), month.size(), day.size()})
        if (size != n) throw std::invalid_argument("the arrays differ in length");
    Floats uo(n), w(n), aod(n), alpha(n), p(n), rog(n);
    const double *lat = latitude.data(), *lon = longitude.data(), *km = elevation_km.data();
    const std::int32_t *y = year.data(), *m = month.data(), *d = day.data();
    float *out[] = {uo.mutable_data(),    w.mutable_data(), aod.mutable_data(),
                    alpha.mutable_data(), p.mutable_data(), rog.mutable_data()};
    {
        py::gil_scoped_release release;
        // times in order share their date: each day's values are computed once
        clearsky::detail::TypicalAtmosphereCache typical_of;
        for (py::ssize_t k = 0; k < n; ++k) {
            const clearsky::detail::TypicalAtmosphere a =
                typical_of(lat[k], lon[k], km[k], y[k], m[k], d[k]);
            out[0][k] = a.uo;
            out[1][k] = a.w;
            out[2][k] = a.aod550;
            out[3][k] = a.alpha;
            out[4][k] = a.p;
            out[5][k] = a.rog;
        }
    }
    return py::make_tuple(uo, w, aod, alpha, p, rog);
}

} // namespace

void register_atmosphere(py::module_ &m) {
    m.def("typical_atmosphere", &typical, py::arg("latitude"), py::arg("longitude"),
          py::arg("elevation_km"), py::arg("year"), py::arg("month"), py::arg("day"),
          "The typical atmosphere of each element: (ozone, water, aod550, alpha, pressure, "
          "albedo) as float32 arrays.");
}
