// The same records through two builds of the library: this program is built natively and as
// WebAssembly (run by node), each writes the results of the same pseudo-random records, and
// the native build compares the two files float by float.
//
//   equality_study evaluate N FILE      N records (runs of 1000 with one random run each)
//   equality_study compare A B [--max-ulps U] [--max-records R]
//                                       counts differing values and their distance in units in
//                                       the last place of a float; exit 1 above the bounds
//   equality_study sun-times N FILE     solar noon, sunrise and sunset of N pseudo-random days
//                                       and sites
//   equality_study sun-times-compare A B
//                                       counts the days whose daylight or times differ, and by
//                                       how much; exit 1 when any does
//   equality_study sun LAT LON ELEV ZONE YEAR MONTH DAY
//                                       one day's daylight (0 rises and sets, 1 polar day, 2
//                                       polar night), noon, sunrise and sunset [h], as digits
//                                       that read back to the same doubles
//   equality_study day REPEATS          median time of one day at 1-minute steps [us]
//   equality_study libm N FILE          the C library's functions that the model calls, on N
//                                       pseudo-random arguments each, as doubles
//   equality_study libm-compare A B     how many of those doubles differ, by function
#include <clearsky/clearsky.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// splitmix64: a fixed sequence on every platform.
struct Random {
    // Both builds start from this same state, and evaluate and libm each make a fresh Random, so
    // the native and WebAssembly files describe the same inputs as long as draws are made in the
    // same order.
    std::uint64_t s = 0x9e3779b97f4a7c15ull;
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform in [a, b), rounded to float.
    float in(double a, double b) {
        // The shift keeps the top 53 bits, as many as a double's significand holds, so the
        // conversion is exact and u lies in [0, 1). One call uses one step of the sequence.
        const double u = static_cast<double>(next() >> 11) * 0x1p-53;
        return static_cast<float>(a + (b - a) * u);
    }
    bool chance(double p) { return in(0, 1) < p; }
    int pick(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

constexpr std::size_t kRunLength = 1000;
// z, the model's results, the sun's geometry and the plane's values.
constexpr int kModel = 1 + static_cast<int>(clearsky::result_count);
constexpr int kGeometry = static_cast<int>(clearsky::geometry_count);
constexpr int kValues = kModel + kGeometry + static_cast<int>(clearsky::plane_count);
constexpr int kStatuses = 6;

// The members of Result in the order of the files' values, and their names.
struct Value {
    const char *name;
    float clearsky::Result::*member;
};
const Value *values() {
    static const struct Table {
        Value rows[kValues];
        Table() : rows{} {
            rows[0] = {"z", &clearsky::Result::z};
            int k = 1;
            const auto add = [this, &k](const clearsky::ResultQuantity *q, std::size_t n) {
                for (std::size_t i = 0; i < n; ++i)
                    rows[k++] = {q[i].name, q[i].member};
            };
            add(clearsky::result_quantities(), clearsky::result_count);
            add(clearsky::geometry_quantities(), clearsky::geometry_count);
            add(clearsky::plane_quantities(), clearsky::plane_count);
        }
    } table;
    return table.rows;
}

// A plane over its whole range and a little beyond (an invalid plane now and then), with a
// tilt or azimuth that is not a number once in a while, and often one of the tilts whose
// angle of incidence has an exact form: 0 (the zenith angle), 90 and 180 (180 less the
// zenith angle, halfway between two floats for many zenith angles).
clearsky::Plane random_plane(Random &r) {
    clearsky::Plane p;
    const float exact[] = {0, 90, 180};
    p.tilt = r.chance(0.3) ? exact[r.pick(3)] : r.chance(0.1) ? r.in(-5, 185) : r.in(0, 180);
    p.azimuth = r.chance(0.1) ? r.in(-5, 365) : r.in(0, 360);
    if (r.chance(0.01)) (r.chance(0.5) ? p.tilt : p.azimuth) = std::nanf("");
    return p;
}

// A run over the whole range of every setting, a little beyond where values are replaced.
clearsky::Run random_run(Random &r) {
    clearsky::Run run;
    run.site.latitude = r.in(-92, 92);
    run.site.longitude = r.in(-365, 185);
    run.site.altitude = static_cast<double>(r.in(-1.1, 6)) * 1000;
    run.site.zone = std::round(r.in(-12.4, 12.4) * 4) / 4;
    run.site.utc = r.chance(0.2);
    run.no2 = r.chance(0.9) ? 0.0002f : r.in(-0.01, 0.11);
    run.sun = r.chance(0.7) ? clearsky::Sun::date : clearsky::Sun::zenith;
    run.water = r.chance(0.5) ? clearsky::Water::temperature_humidity : clearsky::Water::given;
    const clearsky::Turbidity t[] = {clearsky::Turbidity::beta, clearsky::Turbidity::aod500,
                                     clearsky::Turbidity::aod550};
    run.turbidity = t[r.pick(3)];
    if (r.chance(0.6)) run.plane = random_plane(r);
    const clearsky::Transposition sky[] = {clearsky::Transposition::isotropic,
                                           clearsky::Transposition::haydavies,
                                           clearsky::Transposition::perez};
    run.transposition = sky[r.pick(3)];
    return run;
}

clearsky::Record random_record(Random &r) {
    clearsky::Record x;
    x.z = r.in(-2, 95);
    x.year = std::floor(r.in(1900, 2100));
    x.month = std::floor(r.in(1, 13));
    x.day = std::floor(r.in(1, 32));
    x.hour = r.in(0, 24);
    if (r.chance(0.1)) x.offset = std::round(r.in(-12, 12) * 4) / 4;
    x.uo = r.in(-0.05, 0.65);
    x.beta = r.in(-0.02, 1.2);
    x.aod = r.in(-0.02, 2);
    x.alfa1 = r.in(-1.5, 3);
    x.alfa2 = r.in(-1.5, 3);
    x.pi01 = r.in(-0.05, 1.05);
    x.pi02 = r.in(-0.05, 1.05);
    x.w = r.in(-0.2, 10.5);
    x.t = r.in(-72, 72);
    x.rh = r.in(0, 100);
    x.p = r.chance(0.3) ? 0 : r.in(90, 1120);
    x.rog = r.in(-0.05, 1.05);
    if (r.chance(0.02)) {
        clearsky::Site s;
        s.latitude = r.in(-90, 90);
        s.longitude = r.in(-180, 180);
        s.altitude = static_cast<double>(r.in(0, 3)) * 1000;
        x.site = s;
    }
    if (r.chance(0.05)) x.plane = random_plane(r);
    return x;
}

// Ends the program with status 2 on a short write, so callers need no check. Zero bytes pass,
// since fwrite then returns 0, which equals n; evaluate relies on this for empty reasons.
void put(std::FILE *f, const void *p, std::size_t n) {
    if (std::fwrite(p, 1, n, f) != n) {
        std::perror("write");
        std::exit(2);
    }
}

int evaluate(std::size_t count, const char *path) {
    std::FILE *f = std::fopen(path, "wb");
    if (f == nullptr) {
        std::perror(path);
        return 2;
    }
    Random r;
    std::vector<clearsky::Record> records;
    const Value *q = values();
    for (std::size_t done = 0; done < count; done += records.size()) {
        const clearsky::Run run = random_run(r);
        records.clear();
        for (std::size_t i = done; i < std::min(count, done + kRunLength); ++i)
            records.push_back(random_record(r));
        for (const clearsky::Result &x : clearsky::evaluate(run, records, 1)) {
            const std::int32_t status = static_cast<std::int32_t>(x.status);
            float v[kValues];
            for (int k = 0; k < kValues; ++k)
                v[k] = x.*q[k].member;
            const std::uint32_t length = static_cast<std::uint32_t>(x.reasons.size());
            put(f, &status, sizeof status);
            put(f, v, sizeof v);
            put(f, &length, sizeof length);
            put(f, x.reasons.data(), length);
        }
    }
    return std::fclose(f) == 0 ? 0 : 2;
}

// A float's place on a line where neighbouring floats are one apart.
std::int64_t ordinal(float x) {
    // Positive floats keep the order of their bit patterns: 1.0f is 1065353216 and the next float
    // 1065353217. Negative ones are mirrored below zero by dropping the sign bit and negating, so
    // both zeros map to 0 and the smallest floats on either side of zero are 2 apart.
    std::int32_t i;
    std::memcpy(&i, &x, sizeof i);
    return i < 0 ? -static_cast<std::int64_t>(i & 0x7fffffff) : i;
}

struct Entry {
    std::int32_t status = 0;
    float v[kValues] = {};
    std::string reasons;
};

// Returns false at the end of the file and also when a record is cut short.
bool get(std::FILE *f, Entry &e) {
    std::uint32_t length = 0;
    if (std::fread(&e.status, sizeof e.status, 1, f) != 1) return false;
    if (std::fread(e.v, sizeof e.v, 1, f) != 1 || std::fread(&length, sizeof length, 1, f) != 1)
        return false;
    e.reasons.resize(length);
    return length == 0 || std::fread(&e.reasons[0], 1, length, f) == length;
}

int compare(const char *a_path, const char *b_path, long max_ulps, long max_records) {
    std::FILE *a = std::fopen(a_path, "rb");
    std::FILE *b = std::fopen(b_path, "rb");
    if (a == nullptr || b == nullptr) {
        std::perror(a == nullptr ? a_path : b_path);
        return 2;
    }
    const Value *q = values();
    long records = 0, statuses = 0, reasons = 0, differing_values = 0, differing_records = 0;
    long set_geometry = 0, set_plane = 0; // geometry and plane values that are numbers
    std::int64_t worst = 0;
    long by_value[kValues] = {};
    long by_status[kStatuses] = {};
    Entry x, y;
    for (;;) {
        const bool more_a = get(a, x), more_b = get(b, y);
        if (more_a != more_b) {
            std::fprintf(stderr, "the files hold different numbers of records\n");
            return 2;
        }
        if (!more_a) break;
        ++records;
        if (x.status >= 0 && x.status < kStatuses) ++by_status[x.status];
        bool differs = false;
        if (x.status != y.status) ++statuses, differs = true;
        if (x.reasons != y.reasons) ++reasons, differs = true;
        for (int k = 0; k < kValues; ++k) {
            if (k >= kModel && !std::isnan(x.v[k]))
                ++(k < kModel + kGeometry ? set_geometry : set_plane);
            if (std::isnan(x.v[k]) && std::isnan(y.v[k])) continue;
            if (std::memcmp(&x.v[k], &y.v[k], sizeof(float)) == 0) continue;
            const std::int64_t d = std::isnan(x.v[k]) || std::isnan(y.v[k])
                                       ? INT64_MAX
                                       : std::llabs(ordinal(x.v[k]) - ordinal(y.v[k]));
            worst = std::max(worst, d);
            ++differing_values, ++by_value[k], differs = true;
        }
        if (differs) ++differing_records;
    }
    std::printf("records %ld (ok %ld, rejected %ld, sun below horizon %ld, zenith out of range "
                "%ld, invalid plane %ld)\n",
                records, by_status[0], by_status[1], by_status[2], by_status[3], by_status[4]);
    std::printf("geometry values set %ld, plane values set %ld\n", set_geometry, set_plane);
    std::printf("records differing %ld\nvalues differing %ld\nlargest distance %lld "
                "ulp\nstatuses differing %ld\nreasons differing %ld\n",
                differing_records, differing_values, static_cast<long long>(worst), statuses,
                reasons);
    for (int k = 0; k < kValues; ++k)
        if (by_value[k] > 0) std::printf("  %s: %ld\n", q[k].name, by_value[k]);
    const bool within =
        statuses == 0 && reasons == 0 && worst <= max_ulps && differing_records <= max_records;
    if (!within)
        std::printf("above the bound of %ld ulp in at most %ld records\n", max_ulps, max_records);
    return within ? 0 : 1;
}

// The sun's times of `count` pseudo-random days at pseudo-random sites, polar ones included:
// per day the daylight (int32) and noon, sunrise and sunset (doubles, NaN where there is none).
int sun_times(std::size_t count, const char *path) {
    std::FILE *f = std::fopen(path, "wb");
    if (f == nullptr) {
        std::perror(path);
        return 2;
    }
    Random r;
    for (std::size_t i = 0; i < count; ++i) {
        clearsky::Site site;
        site.latitude = r.in(-90, 90);
        site.longitude = r.in(-180, 180);
        site.altitude = r.chance(0.5) ? 0 : static_cast<double>(r.in(0, 5)) * 1000;
        site.zone = std::round(r.in(-12, 12) * 4) / 4;
        site.utc = r.chance(0.2);
        const int year = 1900 + r.pick(200), month = 1 + r.pick(12), day = 1 + r.pick(28);
        const clearsky::SunTimes t = clearsky::sun_times(site, year, month, day);
        const std::int32_t daylight = static_cast<std::int32_t>(t.daylight);
        const double v[3] = {t.noon, t.sunrise, t.sunset};
        put(f, &daylight, sizeof daylight);
        put(f, v, sizeof v);
    }
    return std::fclose(f) == 0 ? 0 : 2;
}

// Days whose daylight differs, or one of whose times differs in any bit; the largest
// difference of a time [s]. Exit 1 when any differs by more than `max_seconds`.
int sun_times_compare(const char *a_path, const char *b_path, double max_seconds) {
    std::FILE *a = std::fopen(a_path, "rb");
    std::FILE *b = std::fopen(b_path, "rb");
    if (a == nullptr || b == nullptr) {
        std::perror(a == nullptr ? a_path : b_path);
        return 2;
    }
    long days = 0, daylight = 0, differing = 0, polar = 0;
    double worst = 0; // [s]
    for (;;) {
        std::int32_t da = 0, db = 0;
        double va[3], vb[3];
        const bool more_a =
            std::fread(&da, sizeof da, 1, a) == 1 && std::fread(va, sizeof va, 1, a) == 1;
        const bool more_b =
            std::fread(&db, sizeof db, 1, b) == 1 && std::fread(vb, sizeof vb, 1, b) == 1;
        if (more_a != more_b) {
            std::fprintf(stderr, "the files hold different numbers of days\n");
            return 2;
        }
        if (!more_a) break;
        ++days;
        if (da != 0) ++polar;
        if (da != db) ++daylight;
        bool differs = false;
        for (int k = 0; k < 3; ++k) {
            if (std::memcmp(&va[k], &vb[k], sizeof(double)) == 0) continue;
            differs = true;
            const double d =
                std::isnan(va[k]) != std::isnan(vb[k]) ? INFINITY : std::fabs(va[k] - vb[k]) * 3600;
            worst = std::max(worst, d);
        }
        if (differs) ++differing;
    }
    std::printf("days %ld (polar day or night %ld)\ndaylight differing %ld\ndays with a time "
                "differing %ld\nlargest difference %.3g s\n",
                days, polar, daylight, differing, worst);
    return daylight == 0 && worst <= max_seconds ? 0 : 1;
}

int sun(char **argv) {
    clearsky::Site site;
    site.latitude = std::strtof(argv[0], nullptr);
    site.longitude = std::strtof(argv[1], nullptr);
    site.altitude = std::strtod(argv[2], nullptr); // [m]
    site.zone = std::strtof(argv[3], nullptr);
    const clearsky::SunTimes t =
        clearsky::sun_times(site, std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    std::printf("%d %.17g %.17g %.17g\n", static_cast<int>(t.daylight), t.noon, t.sunrise,
                t.sunset);
    return 0;
}

// One day at 1-minute steps at a mid-latitude site, as the page computes it.
int day(int repeats) {
    clearsky::Run run;
    run.site.latitude = 36.84f;
    run.site.longitude = -2.46f;
    run.site.altitude = 20;
    run.site.zone = 2;
    run.sun = clearsky::Sun::date;
    run.turbidity = clearsky::Turbidity::aod550;
    std::vector<clearsky::Record> records(1440);
    for (std::size_t i = 0; i < records.size(); ++i) {
        clearsky::Record &x = records[i];
        x.year = 2026, x.month = 6, x.day = 21;
        x.hour = static_cast<float>(60.0 * static_cast<double>(i) / 3600.0);
        x.aod = 0.1f, x.w = 1.5f, x.uo = 0.3f;
    }
    std::vector<clearsky::Result> results(records.size());
    std::vector<double> us;
    for (int k = 0; k < repeats; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        clearsky::evaluate(run, records.data(), records.size(), results.data(), 1);
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("%.1f\n", us[us.size() / 2]);
    return 0;
}

// The mathematical functions of the model, on arguments in the ranges that it gives them.
struct Function {
    const char *name;
    // One signature serves all entries: functions of one argument ignore the second, whose range
    // is then 0 to 0.
    double (*f)(double, double);
    double a0, a1, b0, b1; // ranges of the arguments
};
// The order of this table is the order of the blocks in the file, and libm_compare walks it again
// to label them, so both files must come from the same table.
const Function functions[] = {
    {"sin", [](double x, double) { return std::sin(x); }, -7, 7, 0, 0},
    {"cos", [](double x, double) { return std::cos(x); }, -7, 7, 0, 0},
    {"tan", [](double x, double) { return std::tan(x); }, -1.5, 1.5, 0, 0},
    {"asin", [](double x, double) { return std::asin(x); }, -1, 1, 0, 0},
    {"acos", [](double x, double) { return std::acos(x); }, -1, 1, 0, 0},
    {"atan2", [](double y, double x) { return std::atan2(y, x); }, -1, 1, -1, 1},
    {"exp", [](double x, double) { return std::exp(x); }, -40, 2, 0, 0},
    {"log", [](double x, double) { return std::log(x); }, 1e-3, 50, 0, 0},
    {"pow", [](double x, double y) { return std::pow(x, y); }, 0.05, 40, -3, 3},
};
constexpr int kFunctions = sizeof functions / sizeof functions[0];

int libm(std::size_t count, const char *path) {
    std::FILE *f = std::fopen(path, "wb");
    if (f == nullptr) {
        std::perror(path);
        return 2;
    }
    Random r;
    for (const Function &fn : functions) {
        for (std::size_t i = 0; i < count; ++i) {
            // Two draws are made even for functions of one argument, so each function uses the
            // same number of steps.
            const double u = static_cast<double>(r.next() >> 11) * 0x1p-53;
            const double v = static_cast<double>(r.next() >> 11) * 0x1p-53;
            // Maps u and v linearly onto the ranges: for exp, u = 0.5 gives -40 + 42 * 0.5 = -19.
            const double y = fn.f(fn.a0 + (fn.a1 - fn.a0) * u, fn.b0 + (fn.b1 - fn.b0) * v);
            put(f, &y, sizeof y);
        }
    }
    return std::fclose(f) == 0 ? 0 : 2;
}

int libm_compare(const char *a_path, const char *b_path) {
    std::FILE *a = std::fopen(a_path, "rb");
    std::FILE *b = std::fopen(b_path, "rb");
    if (a == nullptr || b == nullptr) {
        std::perror(a == nullptr ? a_path : b_path);
        return 2;
    }
    std::fseek(a, 0, SEEK_END);
    // The arguments per function follow from the first file's size: 72000 bytes are 9000 doubles,
    // or 1000 for each of the 9 functions.
    const long count = std::ftell(a) / static_cast<long>(sizeof(double)) / kFunctions;
    std::rewind(a);
    for (const Function &fn : functions) {
        long differing = 0;
        for (long i = 0; i < count; ++i) {
            double x = 0, y = 0;
            if (std::fread(&x, sizeof x, 1, a) != 1 || std::fread(&y, sizeof y, 1, b) != 1) {
                std::fprintf(stderr, "short file\n");
                return 2;
            }
            // Compares bits, so zeros of opposite sign count as different here.
            if (std::memcmp(&x, &y, sizeof x) != 0) ++differing;
        }
        std::printf("%-6s %ld of %ld differ\n", fn.name, differing, count);
    }
    // Differences are only reported and don't affect the exit status.
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "evaluate") == 0)
        return evaluate(std::strtoull(argv[2], nullptr, 10), argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "compare") == 0) {
        long max_ulps = 0, max_records = 0;
        for (int i = 4; i + 1 < argc; i += 2) {
            if (std::strcmp(argv[i], "--max-ulps") == 0) max_ulps = std::atol(argv[i + 1]);
            if (std::strcmp(argv[i], "--max-records") == 0) max_records = std::atol(argv[i + 1]);
        }
        return compare(argv[2], argv[3], max_ulps, max_records);
    }
    if (argc == 3 && std::strcmp(argv[1], "day") == 0) return day(std::atoi(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "sun-times") == 0)
        return sun_times(std::strtoull(argv[2], nullptr, 10), argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "sun-times-compare") == 0)
        return sun_times_compare(argv[2], argv[3], argc >= 5 ? std::atof(argv[4]) : 0);
    if (argc == 9 && std::strcmp(argv[1], "sun") == 0) return sun(argv + 2);
    if (argc == 4 && std::strcmp(argv[1], "libm") == 0)
        return libm(std::strtoull(argv[2], nullptr, 10), argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "libm-compare") == 0)
        return libm_compare(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: equality_study evaluate N FILE | compare A B [--max-ulps U] "
                 "[--max-records R] | sun-times N FILE | sun-times-compare A B [SECONDS] | sun "
                 "LAT LON ELEV ZONE YEAR MONTH DAY | day REPEATS | libm N FILE | "
                 "libm-compare A B\n");
    return 2;
}
