// A run that shows neither the apparent zenith angle of a night record, the geometry nor a
// plane decides a record whose sun is certainly below the horizon from the cosine of its
// geometric zenith angle alone. Across sunrise and sunset, at several latitudes, dates,
// pressures and temperatures, every record keeps the outcome and the replaced inputs of the
// full sun, and every value but the zenith angles; with the geometry or a plane the switch
// changes no bit at all.
#include "library/prepared.h"
#include "pipeline/evaluate_record.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace clearsky::detail;

struct Weather {
    float p, t, rh; // pressure [hPa] (below 100: estimated), temperature [degC], humidity [%]
};

struct Site {
    float latit;
    float month, day;
};

// One evaluated record: the state it leaves and the evaluation.
struct Evaluated {
    ModelState ms;
    Evaluation e;
};

class NightRuns {
  public:
    NightRuns(const Site &site, const Weather &w) : site_(site), weather_(w) {
        const SiteValues s{site.latit, 12.5f, 0.3f, 0, true};
        Wanted lean;
        lean.geometry = false;
        lean.night_zenith = false;
        Wanted full = lean;
        full.night_zenith = true;
        Wanted geometry = lean;
        geometry.geometry = true;
        Wanted geometry_full = geometry;
        geometry_full.night_zenith = true;
        const auto setup = [&s](RunSetup &run, Wanted wanted) {
            setup_run(run, true, true, s, 0.003f, 0, nullptr, SkyDiffuse::perez, 0, wanted);
        };
        setup(lean_, lean);
        setup(full_, full);
        setup(geometry_, geometry);
        setup(geometry_full_, geometry_full);
    }

    Evaluated evaluate(const RunSetup &run, float hour, const PlaneValues *plane) const {
        Evaluated out;
        RecordSource source;
        source.plane = plane;
        const auto load = [&](ModelState &ms) {
            ms.year = 2011;
            ms.month = site_.month;
            ms.day = site_.day;
            ms.hour = hour;
            ms.uo = 0.31f;
            ms.beta = 0.08f;
            ms.alfa1 = ms.alfa2 = 1.3f;
            ms.p = weather_.p;
            ms.t = weather_.t;
            ms.rh = weather_.rh;
            ms.rog = 0.2f;
        };
        evaluate_record(out.ms, run, source, load, out.e);
        return out;
    }

    // Whether the lean run decided the record at `hour` from the sun's height alone.
    bool early(float hour) const {
        const Evaluated r = evaluate(lean_, hour, nullptr);
        return r.e.outcome == RecordOutcome::sun_below_horizon && std::isnan(r.ms.z);
    }

    // The record at `hour` by the lean run against the full one, and with a plane or the
    // geometry against the same without the switch. Returns whether it was decided early.
    bool check(float hour) const {
        SCOPED_TRACE("hour " + std::to_string(hour));
        const Evaluated lean = evaluate(lean_, hour, nullptr);
        const Evaluated full = evaluate(full_, hour, nullptr);
        EXPECT_EQ(lean.e.outcome, full.e.outcome);
        EXPECT_EQ(lean.e.replaced, full.e.replaced);
        EXPECT_EQ(lean.e.reasons, full.e.reasons);
        const bool decided = std::isnan(lean.ms.z) && !std::isnan(full.ms.z);
        if (decided) {
            // Well below the horizon by the full sun, the margin of the bound.
            EXPECT_GT(full.ms.z, 92.9f);
            EXPECT_TRUE(std::isnan(lean.ms.zt));
        }
        // Every other value of the state with its bits.
        ModelState a = lean.ms;
        a.z = full.ms.z;
        a.zt = full.ms.zt;
        a.night_zenith_wanted = full.ms.night_zenith_wanted;
        EXPECT_EQ(std::memcmp(&a, &full.ms, sizeof a), 0);

        const PlaneValues plane{35, 180};
        expect_same(evaluate(lean_, hour, &plane), evaluate(full_, hour, &plane));
        expect_same(evaluate(geometry_, hour, nullptr), evaluate(geometry_full_, hour, nullptr));
        return decided;
    }

  private:
    static void expect_same(const Evaluated &a, const Evaluated &b) {
        EXPECT_EQ(a.e.outcome, b.e.outcome);
        EXPECT_EQ(a.e.replaced, b.e.replaced);
        EXPECT_EQ(std::memcmp(&a.ms, &b.ms, sizeof a.ms), 0);
        EXPECT_EQ(std::memcmp(&a.e.geometry, &b.e.geometry, sizeof a.e.geometry), 0);
        EXPECT_EQ(std::memcmp(&a.e.plane, &b.e.plane, sizeof a.e.plane), 0);
    }

    Site site_;
    Weather weather_;
    RunSetup lean_, full_, geometry_, geometry_full_;
};

TEST(NightZenith, RecordsAcrossTheHorizonKeepTheirOutcome) {
    const Site sites[] = {{0, 3, 20}, {45.5f, 6, 21}, {-60.2f, 6, 21}, {-33.9f, 12, 21}};
    // Refraction from none to its largest (high pressure over cold air), a pressure from the
    // site's estimate (0) and one replaced (50), a record rejected for its temperature.
    const Weather weathers[] = {
        {1100, -69, 50}, {1013.25f, 15, 60}, {600, 45, 20}, {0, 15, 60}, {50, 5, 80}, {900, 75, 50},
    };
    int decided_total = 0, edges = 0;
    for (const Site &site : sites) {
        for (const Weather &w : weathers) {
            SCOPED_TRACE("latitude " + std::to_string(site.latit) + " p " + std::to_string(w.p) +
                         " t " + std::to_string(w.t));
            const NightRuns runs(site, w);
            // Every minute of the day, then each change between a record decided early and one
            // given its full sun narrowed to two neighbouring floats of the hour, whose
            // cosines lie just below and just above the bound.
            bool last = false;
            for (int minute = 0; minute <= 1440; ++minute) {
                const float hour = static_cast<float>(minute) / 60.0f;
                const bool decided = runs.check(hour);
                decided_total += decided ? 1 : 0;
                if (minute > 0 && decided != last) {
                    float a = static_cast<float>(minute - 1) / 60.0f, b = hour;
                    while (std::nextafter(a, b) != b) {
                        const float mid = a + (b - a) / 2;
                        if (mid == a || mid == b) break;
                        (runs.early(mid) == last ? a : b) = mid;
                    }
                    EXPECT_NE(runs.check(a), runs.check(b));
                    for (int k = 1; k <= 3; ++k) {
                        runs.check(a - static_cast<float>(k) * (b - a));
                        runs.check(b + static_cast<float>(k) * (b - a));
                    }
                    ++edges;
                }
                last = decided;
            }
        }
    }
    EXPECT_GT(decided_total, 1000);
    EXPECT_GT(edges, 20);
}

// A zenith angle typed with the record (the run does not derive the sun) is its own, also
// beyond 90 deg.
TEST(NightZenith, TypedZenithIsKept) {
    const SiteValues s{40, 0, 0, 0, true};
    Wanted lean;
    lean.geometry = false;
    lean.night_zenith = false;
    RunSetup run;
    setup_run(run, false, false, s, 0, 0, nullptr, SkyDiffuse::isotropic, 0, lean);
    for (const float z : {89.9f, 93.5f, 120.0f}) {
        ModelState ms;
        Evaluation e;
        evaluate_record(
            ms, run, RecordSource{},
            [z](ModelState &m) {
                m.z = z;
                m.uo = 0.3f;
                m.beta = 0.1f;
                m.alfa1 = m.alfa2 = 1.3f;
                m.w = 1.5f;
                m.p = 1000;
                m.rog = 0.2f;
            },
            e);
        EXPECT_EQ(ms.z, z);
        EXPECT_EQ(e.outcome, z > 90 ? RecordOutcome::sun_below_horizon : RecordOutcome::ok);
    }
}

} // namespace

// The switch as a prepared run of the library's calls takes it: a record at midnight in June at
// 45.5 deg N is decided from the sun's height alone only where the caller does not read its
// apparent zenith angle, and either way it is below the horizon.
TEST(NightZenith, PreparedRunsTakeTheSwitch) {
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.site.latitude = 45.5;
    run.site.longitude = 12.5;
    run.site.utc = true;
    run.outputs.geometry = false;
    clearsky::Record record;
    record.month = 6;
    record.day = 21;
    record.hour = 23;
    record.beta = 0.1f;
    record.w = 1.5f;
    for (const bool night_zenith : {false, true}) {
        SCOPED_TRACE(night_zenith ? "night zenith wanted" : "night zenith not wanted");
        const Prepared p(run, night_zenith);
        float values[kRecordValues] = {};
        for (int k = 0; k < p.fields; ++k)
            values[p.value[k]] = record.*p.from[k];
        ModelState ms;
        Evaluation e;
        evaluate_values(ms, e, p, values, nullptr, nullptr);
        EXPECT_EQ(e.outcome, RecordOutcome::sun_below_horizon);
        EXPECT_EQ(std::isnan(ms.z), !night_zenith);
        if (night_zenith) {
            EXPECT_GT(ms.z, 90.0f);
        }
    }
}
