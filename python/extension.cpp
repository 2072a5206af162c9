// The compiled part of the Python package: numpy arrays in, the library's array form, numpy
// arrays out. The Python layer (clearsky/_irradiance.py) names the arguments, checks them and
// broadcasts them; this module reads the broadcast views element by element (float32 or
// float64 values, times as int64 nanoseconds of universal time), fills the library's records
// block by block and writes the results into float32 arrays, with the GIL released.
#include "clearsky/clearsky.hpp"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <sched.h>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

// How an input's elements are turned into the record's float.
enum class Kind {
    f32,          // float32 as it is
    f64,          // float64 rounded once to float32
    metres_to_km, // float64 metres, the float32 nearest to the number of km
    time_ns,      // int64 nanoseconds since 1970-01-01T00:00 UT
};

// The record field that an input fills; the date fields come from a time.
enum class Field {
    z,
    time,
    uo,
    beta,
    aod,
    alfa1,
    alfa2,
    pi01,
    pi02,
    w,
    t,
    rh,
    p,
    rog,
    latitude,
    longitude,
    elevation
};

struct FieldName {
    const char *name;
    Field field;
};
const FieldName kFields[] = {
    {"z", Field::z},
    {"time", Field::time},
    {"uo", Field::uo},
    {"beta", Field::beta},
    {"aod", Field::aod},
    {"alfa1", Field::alfa1},
    {"alfa2", Field::alfa2},
    {"pi01", Field::pi01},
    {"pi02", Field::pi02},
    {"w", Field::w},
    {"t", Field::t},
    {"rh", Field::rh},
    {"p", Field::p},
    {"rog", Field::rog},
    {"latitude", Field::latitude},
    {"longitude", Field::longitude},
    {"elevation", Field::elevation},
};

bool is_site(Field f) {
    return f == Field::latitude || f == Field::longitude || f == Field::elevation;
}

// One input: its field, element type and byte strides over the broadcast shape.
struct Input {
    Field field;
    Kind kind;
    const char *data;
    std::vector<std::ptrdiff_t> strides;
};

// The float32 nearest to `metres` / 1000. Rounding the double quotient once more to float32
// gives it: 1000 * m, for m halfway between two floats, is a double itself (35 bits), and
// every other double lies too far from it for its quotient to round to m.
float km_of_metres(double metres) {
    return static_cast<float>(metres / 1000.0);
}

// The calendar date of a day count since 1970-01-01 (proleptic Gregorian).
void civil_from_days(std::int64_t z, std::int64_t &y, unsigned &m, unsigned &d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Year, month, day and decimal hour of universal time, as the table program reads an ISO time
// ending in Z: the hour is the second of the day over 3600, in double, stored as float.
// `day_cache` holds the last day converted and its date, since times mostly come in order.
struct DayCache {
    std::int64_t days = std::numeric_limits<std::int64_t>::min();
    float year = 0, month = 0, day = 0;
};

void set_time(clearsky::Record &r, std::int64_t ns, DayCache &cache) {
    constexpr std::int64_t ns_per_day = 86400LL * 1000000000LL;
    std::int64_t days = ns / ns_per_day;
    std::int64_t of_day = ns % ns_per_day;
    if (of_day < 0) {
        of_day += ns_per_day;
        --days;
    }
    if (days != cache.days) {
        std::int64_t y;
        unsigned m, d;
        civil_from_days(days, y, m, d);
        cache = {days, static_cast<float>(y), static_cast<float>(m), static_cast<float>(d)};
    }
    r.year = cache.year;
    r.month = cache.month;
    r.day = cache.day;
    // Whole seconds, as every time of the table program has, divide exactly as integers.
    constexpr std::int64_t ns_per_s = 1000000000;
    const double seconds = of_day % ns_per_s == 0 ? static_cast<double>(of_day / ns_per_s)
                                                  : static_cast<double>(of_day) / 1e9;
    r.hour = static_cast<float>(seconds / 3600.0);
}

float value_at(const Input &in, const char *p) {
    switch (in.kind) {
    case Kind::f32: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case Kind::f64: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v);
    }
    case Kind::metres_to_km: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return km_of_metres(v);
    }
    case Kind::time_ns:
        break;
    }
    return 0;
}

void store(clearsky::Record &r, clearsky::Site &site, Field f, float v) {
    switch (f) {
    case Field::z:
        r.z = v;
        break;
    case Field::uo:
        r.uo = v;
        break;
    case Field::beta:
        r.beta = v;
        break;
    case Field::aod:
        r.aod = v;
        break;
    case Field::alfa1:
        r.alfa1 = v;
        break;
    case Field::alfa2:
        r.alfa2 = v;
        break;
    case Field::pi01:
        r.pi01 = v;
        break;
    case Field::pi02:
        r.pi02 = v;
        break;
    case Field::w:
        r.w = v;
        break;
    case Field::t:
        r.t = v;
        break;
    case Field::rh:
        r.rh = v;
        break;
    case Field::p:
        r.p = v;
        break;
    case Field::rog:
        r.rog = v;
        break;
    case Field::latitude:
        site.latitude = v;
        break;
    case Field::longitude:
        site.longitude = v;
        break;
    case Field::elevation:
        site.elevation = v;
        break;
    case Field::time:
        break;
    }
}

// The results, in the order of the console's report, after the zenith angle.
constexpr int kValues = 11;
const char *const kValueNames[kValues] = {"z",    "tau550", "taua", "DNI",  "Dif", "Glo",
                                          "blum", "dlum",   "bpar", "dpar", "gpar"};

// The members of Result in the order of kValueNames.
float clearsky::Result::*const kValueMembers[kValues] = {
    &clearsky::Result::z,    &clearsky::Result::tau550, &clearsky::Result::taua,
    &clearsky::Result::DNI,  &clearsky::Result::Dif,    &clearsky::Result::Glo,
    &clearsky::Result::blum, &clearsky::Result::dlum,   &clearsky::Result::bpar,
    &clearsky::Result::dpar, &clearsky::Result::gpar,
};

// Everything one evaluation needs, with no Python object in it.
struct Job {
    clearsky::Run run;
    std::vector<Input> inputs;
    std::vector<std::ptrdiff_t> shape;
    std::size_t count = 0;
    clearsky::Record start; // every record before its own values: the inputs that
                            // hold one value for every record are set here once
    bool site_per_record = false;
    bool keep_zenith = false; // the zenith angle of a record not modelled, unless rejected
    float *out[kValues] = {};
    std::uint8_t *status = nullptr;
    std::uint32_t *replaced = nullptr; // each record's bit set of the replaced inputs
};

// A position in the broadcast shape with the byte offset of every input.
struct Cursor {
    std::vector<std::ptrdiff_t> index;
    std::vector<std::ptrdiff_t> offset;

    Cursor(const Job &job, std::size_t flat) : index(job.shape.size()), offset(job.inputs.size()) {
        for (std::size_t d = job.shape.size(); d-- > 0;) {
            index[d] = static_cast<std::ptrdiff_t>(flat % static_cast<std::size_t>(job.shape[d]));
            flat /= static_cast<std::size_t>(job.shape[d]);
        }
        for (std::size_t k = 0; k < job.inputs.size(); ++k)
            for (std::size_t d = 0; d < job.shape.size(); ++d)
                offset[k] += index[d] * job.inputs[k].strides[d];
    }

    void advance(const Job &job) {
        for (std::size_t d = job.shape.size(); d-- > 0;) {
            for (std::size_t k = 0; k < job.inputs.size(); ++k)
                offset[k] += job.inputs[k].strides[d];
            if (++index[d] < job.shape[d]) return;
            for (std::size_t k = 0; k < job.inputs.size(); ++k)
                offset[k] -= job.inputs[k].strides[d] * job.shape[d];
            index[d] = 0;
        }
    }
};

// Records per call of the library on one thread: large enough that a call costs nothing
// beside its records, small enough that the records and results of every thread stay in a
// few MiB whatever the length of the arrays.
constexpr std::size_t kBlock = 4096;

// Takes the next block of records from `next` until none is left, evaluates it and collects
// the reasons of the rejected records.
void evaluate_blocks(const Job &job, std::atomic<std::size_t> &next,
                     std::vector<std::pair<std::size_t, std::string>> &reasons) {
    std::vector<clearsky::Record> records(std::min(kBlock, job.count));
    std::vector<clearsky::Result> results(records.size());
    DayCache day_cache;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (;;) {
        const std::size_t first = next.fetch_add(kBlock);
        if (first >= job.count) return;
        const std::size_t n = std::min(kBlock, job.count - first);
        Cursor at(job, first);
        for (std::size_t i = 0; i < n; ++i) {
            clearsky::Record &r = records[i];
            r = job.start;
            clearsky::Site site = job.run.site;
            for (std::size_t k = 0; k < job.inputs.size(); ++k) {
                const Input &in = job.inputs[k];
                const char *p = in.data + at.offset[k];
                if (in.kind == Kind::time_ns) {
                    std::int64_t ns;
                    std::memcpy(&ns, p, sizeof ns);
                    set_time(r, ns, day_cache);
                } else {
                    store(r, site, in.field, value_at(in, p));
                }
            }
            if (job.site_per_record) r.site = site;
            at.advance(job);
        }
        clearsky::evaluate(job.run, records.data(), n, results.data(), 1);
        for (std::size_t i = 0; i < n; ++i) {
            const clearsky::Result &r = results[i];
            const std::size_t j = first + i;
            job.status[j] = static_cast<std::uint8_t>(r.status);
            job.replaced[j] = r.replaced.bits;
            if (r.status == clearsky::Status::ok) {
                for (int k = 0; k < kValues; ++k)
                    job.out[k][j] = r.*kValueMembers[k];
            } else {
                // The zenith angle as evaluated (the library sets it for every status but
                // rejected), when it is asked for.
                job.out[0][j] = job.keep_zenith ? r.z : nan;
                for (int k = 1; k < kValues; ++k)
                    job.out[k][j] = nan;
            }
            if (r.status == clearsky::Status::rejected) reasons.emplace_back(j, r.reasons);
        }
    }
}

// The cores that this process may run on, as the library counts them.
unsigned cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Evaluates the records on `threads` threads: each takes block after block of records,
// converts them and calls the library's array form on them, so that a thread that runs late
// (on a busy machine) takes fewer blocks instead of holding up the others.
std::vector<std::pair<std::size_t, std::string>> run_job(const Job &job, unsigned threads) {
    if (threads == 0) threads = cores();
    const std::size_t min_per_thread = kBlock;
    const std::size_t most = (job.count + min_per_thread - 1) / min_per_thread;
    threads = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, most)));

    std::vector<std::vector<std::pair<std::size_t, std::string>>> reasons(threads);
    std::exception_ptr failure;
    std::mutex failure_lock;
    std::atomic<std::size_t> next{0};
    auto work = [&](unsigned t) {
        try {
            evaluate_blocks(job, next, reasons[t]);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failure_lock);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work, t);
        } catch (const std::system_error &) {
            break; // no more threads: those running take every block
        }
    }
    work(0);
    for (std::thread &th : pool)
        th.join();
    if (failure) std::rethrow_exception(failure);
    std::vector<std::pair<std::size_t, std::string>> all;
    for (auto &r : reasons)
        for (auto &e : r)
            all.push_back(std::move(e));
    return all;
}

clearsky::Sun sun_of(const std::string &s) {
    if (s == "zenith") return clearsky::Sun::zenith;
    if (s == "date") return clearsky::Sun::date;
    throw py::value_error("sun must be 'zenith' or 'date', not '" + s + "'");
}

clearsky::Water water_of(const std::string &s) {
    if (s == "given") return clearsky::Water::given;
    if (s == "temperature_humidity") return clearsky::Water::temperature_humidity;
    throw py::value_error("water must be 'given' or 'temperature_humidity', not '" + s + "'");
}

clearsky::Turbidity turbidity_of(const std::string &s) {
    if (s == "beta") return clearsky::Turbidity::beta;
    if (s == "aod500") return clearsky::Turbidity::aod500;
    if (s == "aod550") return clearsky::Turbidity::aod550;
    throw py::value_error("turbidity must be 'beta', 'aod500' or 'aod550', not '" + s + "'");
}

// evaluate(shape, inputs, sun, water, turbidity, latitude, longitude, elevation, no2, threads)
// `inputs` maps record field names to arrays of exactly `shape` (broadcast views welcome):
// float32 or float64, "elevation_m" float64 metres, "time" int64 nanoseconds of UT.
// With `keep_zenith`, the zenith angle of a record that is not modelled is kept (the sun below
// the horizon, say), unless the record is rejected.
// Returns (values, status, texts, replaced): a float32 array of shape (11, *shape), the zenith
// angle and the ten results (NaN unless the record is modelled) in the order of kValueNames; an
// int32 array of `shape`, each record's status as an index into `texts`; a list of the status texts
// (str) that the records have; a uint32 array of `shape`, each record's bit set of the inputs that
// a rule replaced (bit k: INPUT_NAMES[k]).
py::tuple evaluate(const std::vector<py::ssize_t> &shape, const py::dict &inputs,
                   const std::string &sun, const std::string &water, const std::string &turbidity,
                   float latitude, float longitude, float elevation, float no2, int threads,
                   bool keep_zenith) {
    if (threads < 0) throw py::value_error("threads must be 0 (every core) or more");
    Job job;
    job.run.sun = sun_of(sun);
    job.run.water = water_of(water);
    job.run.turbidity = turbidity_of(turbidity);
    job.run.site.latitude = latitude;
    job.run.site.longitude = longitude;
    job.run.site.elevation = elevation;
    job.run.site.utc = true;
    job.run.no2 = no2;
    job.keep_zenith = keep_zenith;
    job.count = 1;
    for (py::ssize_t n : shape) {
        if (n < 0) throw py::value_error("negative length in shape");
        job.shape.push_back(n);
        job.count *= static_cast<std::size_t>(n);
    }

    std::vector<py::array> held; // keeps every input alive while the GIL is released
    for (const auto &item : inputs) {
        const std::string name = py::str(item.first);
        if (!py::isinstance<py::array>(item.second))
            throw py::type_error("input " + name + " is not a numpy array");
        py::array a = py::reinterpret_borrow<py::array>(item.second);
        Input in{};
        std::string field_name = name;
        if (name == "elevation_m") field_name = "elevation";
        bool known = false;
        for (const FieldName &f : kFields)
            if (field_name == f.name) {
                in.field = f.field;
                known = true;
            }
        if (!known) throw py::value_error("unknown input " + name);
        const char kind = a.dtype().kind();
        const py::ssize_t size = a.dtype().itemsize();
        if (in.field == Field::time) {
            if (kind != 'i' || size != 8) throw py::type_error("time must be int64 nanoseconds");
            in.kind = Kind::time_ns;
        } else if (name == "elevation_m") {
            if (kind != 'f' || size != 8) throw py::type_error("elevation_m must be float64");
            in.kind = Kind::metres_to_km;
        } else if (kind == 'f' && size == 4) {
            in.kind = Kind::f32;
        } else if (kind == 'f' && size == 8) {
            in.kind = Kind::f64;
        } else {
            throw py::type_error("input " + name + " must be float32 or float64");
        }
        if (a.ndim() != static_cast<py::ssize_t>(shape.size()))
            throw py::value_error("input " + name + " does not have the broadcast shape");
        for (std::size_t d = 0; d < shape.size(); ++d) {
            if (a.shape(static_cast<py::ssize_t>(d)) != shape[d])
                throw py::value_error("input " + name + " does not have the broadcast shape");
            in.strides.push_back(a.strides(static_cast<py::ssize_t>(d)));
        }
        in.data = static_cast<const char *>(a.data());
        // A value that is the same for every record is set once: in the start record, or,
        // for the site, in the run.
        if (job.count > 0 &&
            std::all_of(in.strides.begin(), in.strides.end(), [](auto s) { return s == 0; })) {
            if (in.kind == Kind::time_ns) {
                std::int64_t ns;
                std::memcpy(&ns, in.data, sizeof ns);
                DayCache unused;
                set_time(job.start, ns, unused);
            } else {
                store(job.start, job.run.site, in.field, value_at(in, in.data));
            }
            continue;
        }
        if (is_site(in.field)) job.site_per_record = true;
        job.inputs.push_back(std::move(in));
        held.push_back(std::move(a));
    }

    // The values in one block, value after value, so that a large result is one allocation
    // (and, from 4 MiB on, on huge pages) rather than eleven.
    std::vector<py::ssize_t> block_shape{kValues};
    block_shape.insert(block_shape.end(), shape.begin(), shape.end());
    py::array_t<float> values(block_shape);
    for (int k = 0; k < kValues; ++k)
        job.out[k] = values.mutable_data() + static_cast<std::size_t>(k) * job.count;
    std::vector<std::uint8_t> codes(job.count);
    job.status = codes.data();
    py::array_t<std::uint32_t> replaced(shape);
    job.replaced = replaced.mutable_data();

    std::vector<std::pair<std::size_t, std::string>> reasons;
    {
        py::gil_scoped_release unlocked;
        if (job.count > 0) reasons = run_job(job, static_cast<unsigned>(threads));
    }

    // The statuses as codes into a list of texts: the three fixed texts first, then one
    // text for each distinct set of causes of a rejected record.
    py::list texts;
    texts.append(py::str("ok"));
    texts.append(py::str("sun below horizon"));
    texts.append(py::str("zenith out of range"));
    py::array_t<std::int32_t> status(shape);
    std::int32_t *cells = status.mutable_data();
    constexpr std::int32_t kFixed[] = {0, -1, 1, 2}; // by Status: ok, rejected, sun, zenith
    for (std::size_t j = 0; j < job.count; ++j)
        cells[j] = kFixed[std::min<std::size_t>(codes[j], 3)];
    std::unordered_map<std::string, std::int32_t> rejected;
    for (const auto &r : reasons) {
        const std::string text = "rejected: " + r.second;
        auto found = rejected.find(text);
        if (found == rejected.end()) {
            found = rejected.emplace(text, static_cast<std::int32_t>(py::len(texts))).first;
            texts.append(py::str(text));
        }
        cells[r.first] = found->second;
    }
    return py::make_tuple(values, status, texts, replaced);
}

// status_texts(codes, texts): an object array of the shape of `codes` whose cells are the str
// objects of `texts` that the codes index (shared, not copied).
py::array status_texts(const py::array_t<std::int32_t, py::array::c_style> &codes,
                       const py::list &texts) {
    const std::size_t n = static_cast<std::size_t>(py::len(texts));
    std::vector<PyObject *> objects;
    for (const py::handle t : texts) {
        if (!py::isinstance<py::str>(t)) throw py::type_error("texts must be str");
        objects.push_back(t.ptr());
    }
    std::vector<py::ssize_t> shape(codes.shape(), codes.shape() + codes.ndim());
    py::array out(py::dtype("O"), shape);
    PyObject **cells = static_cast<PyObject **>(out.mutable_data());
    const std::int32_t *c = codes.data();
    for (py::ssize_t j = 0; j < codes.size(); ++j) {
        if (c[j] < 0 || static_cast<std::size_t>(c[j]) >= n)
            throw py::value_error("a status code outside the texts");
        PyObject *text = objects[static_cast<std::size_t>(c[j])];
        Py_INCREF(text);
        Py_XDECREF(cells[j]);
        cells[j] = text;
    }
    return out;
}

} // namespace

PYBIND11_MODULE(_clearsky, m) {
    m.doc() = "Compiled part of the clearsky package: the library's array form over numpy.";
    m.def("evaluate", &evaluate, py::arg("shape"), py::arg("inputs"), py::arg("sun"),
          py::arg("water"), py::arg("turbidity"), py::arg("latitude"), py::arg("longitude"),
          py::arg("elevation"), py::arg("no2"), py::arg("threads"), py::arg("keep_zenith") = false);
    m.def("status_texts", &status_texts, py::arg("codes"), py::arg("texts"));
    m.def(
        "km_of_metres", [](double metres) { return km_of_metres(metres); }, py::arg("metres"),
        "The float32 nearest to metres / 1000, as a Python float.");
    m.def("version", [] { return std::string(clearsky::version()); });
    py::list names;
    for (const char *name : kValueNames)
        names.append(name);
    m.attr("VALUE_NAMES") = py::tuple(names);
    py::list inputs;
    for (std::size_t k = 0; k < clearsky::input_count; ++k)
        inputs.append(clearsky::input_names()[k]);
    m.attr("INPUT_NAMES") = py::tuple(inputs);
    m.attr("STATUS_OK") = static_cast<int>(clearsky::Status::ok);
    m.attr("STATUS_REJECTED") = static_cast<int>(clearsky::Status::rejected);
    m.attr("STATUS_SUN_BELOW_HORIZON") = static_cast<int>(clearsky::Status::sun_below_horizon);
    m.attr("STATUS_ZENITH_OUT_OF_RANGE") = static_cast<int>(clearsky::Status::zenith_out_of_range);
}
