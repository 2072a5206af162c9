// A record that starts from the state kept before the sun of an earlier record gives every
// bit that it gives through all the steps: its whole state, outcome, replaced inputs, reasons,
// geometry and plane. The records change one value at a time from a base record, in every way
// that reaches the steps before the sun (a rule that replaces, a test that rejects, the
// turbidity as an optical depth, the water from the humidity, sites, planes and clock offsets
// of their own, the universal time crossing midnight), and in between only in their month,
// day, hour and longitude, as the records of a series or of a grid's row do; in order and
// shuffled.
#include "library/prepared.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace clearsky::detail;

struct Case {
    clearsky::Record record;
    bool has_site = false;
    SiteValues site{};
    bool has_plane = false;
    PlaneValues plane{};
    bool has_offset = false;
    float offset = 0;
};

struct Evaluated {
    ModelState ms;
    Evaluation e;
};

Evaluated evaluate(const Prepared &p, const Case &c, KeptBeforeSun *kept) {
    float values[kRecordValues] = {};
    for (int k = 0; k < p.fields; ++k)
        values[p.value[k]] = c.record.*p.from[k];
    Evaluated out;
    evaluate_values(out.ms, out.e, p, values, c.has_site ? &c.site : nullptr,
                    c.has_plane ? &c.plane : nullptr, kept, c.has_offset ? &c.offset : nullptr);
    return out;
}

bool same(const Evaluated &a, const Evaluated &b) {
    return std::memcmp(&a.ms, &b.ms, sizeof a.ms) == 0 && a.e.outcome == b.e.outcome &&
           a.e.replaced == b.e.replaced && a.e.reasons == b.e.reasons &&
           std::memcmp(&a.e.geometry, &b.e.geometry, sizeof a.e.geometry) == 0 &&
           std::memcmp(&a.e.plane, &b.e.plane, sizeof a.e.plane) == 0;
}

// The base record, then for each change a run of records that differ from it in that change
// and among themselves in their month, day, hour and longitude only.
std::vector<Case> cases() {
    Case base;
    base.record.year = 2012;
    base.record.month = 3;
    base.record.day = 20;
    base.record.beta = 0.12f;
    base.record.aod = 0.15f;
    base.record.w = 1.4f;
    base.record.t = 12;
    base.record.rh = 55;
    base.has_site = true;
    base.site = {40.5f, 10, 0.25f, 1, false};
    const std::vector<std::function<void(Case &)>> changes = {
        [](Case &) {},
        [](Case &c) { c.record.beta = 0.3f; },
        [](Case &c) { c.record.beta = -0.1f; }, // rejected
        [](Case &c) { c.record.beta = 1.5f; },  // replaced by 1.1
        [](Case &c) { c.record.aod = -0.2f; },  // rejected as an optical depth
        [](Case &c) { c.record.uo = 0.7f; },    // replaced
        [](Case &c) { c.record.alfa1 = 3; },    // replaced
        [](Case &c) { c.record.alfa2 = -2; },
        [](Case &c) { c.record.pi01 = 1.2f; },
        [](Case &c) { c.record.w = 12; },   // rejected with the water given
        [](Case &c) { c.record.t = 80; },   // rejected
        [](Case &c) { c.record.rh = 95; },  // other water from the humidity
        [](Case &c) { c.record.p = 50; },   // estimated, and named replaced
        [](Case &c) { c.record.p = 1200; }, // replaced
        [](Case &c) { c.record.p = 870; },
        [](Case &c) { c.record.rog = -1; },
        [](Case &c) { c.record.year = -5; }, // replaced
        [](Case &c) { c.record.year = 2013; },
        [](Case &c) { c.record.w = std::nanf(""); },
        [](Case &c) { c.has_site = false; },
        [](Case &c) { c.site.latit = -33.2f; },
        [](Case &c) { c.site.latit = 95; }, // replaced at the site start
        [](Case &c) { c.site.altit = 2.5f; },
        [](Case &c) { c.site.zone = 9; }, // the universal time crosses midnight
        [](Case &c) { c.site.zone = 20; },
        [](Case &c) { c.site.utc = true; },
        [](Case &c) {
            c.has_offset = true;
            c.offset = -5.5f;
        },
        [](Case &c) { // replaced by the site's zone
            c.has_offset = true;
            c.offset = 30;
        },
        [](Case &c) {
            c.has_plane = true;
            c.plane = {30, 180};
        },
        [](Case &c) { // invalid plane
            c.has_plane = true;
            c.plane = {200, 180};
        },
    };
    // Longitudes in and out of the range rule's bounds, hours across the day and midnight.
    const float longitudes[] = {10, -75.5f, 179.5f, 181, -400, 10};
    std::vector<Case> all;
    for (const auto &change : changes) {
        for (int k = 0; k < 12; ++k) {
            Case c = base;
            change(c);
            c.record.hour = 1.5f + 2.0f * static_cast<float>(k);
            c.record.day = static_cast<float>(18 + k % 3);
            c.record.month = static_cast<float>(3 + k / 6);
            c.site.longit = longitudes[k % 6];
            all.push_back(c);
        }
    }
    // A long stretch that never matches, the turbidity its own in every record, then the base.
    for (int k = 0; k < 150; ++k) {
        Case c = base;
        c.record.beta = 0.01f * static_cast<float>(k);
        c.record.hour = static_cast<float>(k % 24);
        all.push_back(c);
    }
    for (int k = 0; k < 24; ++k) {
        Case c = base;
        c.record.hour = static_cast<float>(k);
        all.push_back(c);
    }
    return all;
}

TEST(KeptBeforeSun, RecordsFromTheKeptStateGiveTheBitsOfAllTheSteps) {
    const std::vector<Case> sorted = cases();
    std::vector<Case> mixed = sorted;
    std::shuffle(mixed.begin(), mixed.end(), std::mt19937(3));
    const std::vector<Case> &shuffled = mixed;

    struct Setting {
        const char *name;
        clearsky::Turbidity turbidity;
        clearsky::Water water;
        bool geometry, night_zenith;
    };
    const Setting settings[] = {
        {"beta", clearsky::Turbidity::beta, clearsky::Water::given, true, true},
        {"aod550, no geometry", clearsky::Turbidity::aod550, clearsky::Water::given, false, true},
        {"water from humidity", clearsky::Turbidity::beta, clearsky::Water::temperature_humidity,
         true, true},
        {"night from the sun's height", clearsky::Turbidity::aod500, clearsky::Water::given, false,
         false},
    };
    for (const Setting &s : settings) {
        SCOPED_TRACE(s.name);
        clearsky::Run run;
        run.sun = clearsky::Sun::date;
        run.turbidity = s.turbidity;
        run.water = s.water;
        run.outputs.geometry = s.geometry;
        run.transposition = clearsky::Transposition::perez;
        run.no2 = 0.002f;
        run.site.latitude = 40.5f;
        run.site.longitude = 10;
        run.site.zone = 1;
        const Prepared p(run, s.night_zenith);
        ASSERT_TRUE(p.keeps_before_sun);
        for (const std::vector<Case> *order : {&sorted, &shuffled}) {
            KeptBeforeSun kept;
            std::size_t differ = 0, ok = 0, rejected = 0;
            for (std::size_t i = 0; i < order->size(); ++i) {
                const Case &c = (*order)[i];
                const Evaluated from_kept = evaluate(p, c, &kept);
                const Evaluated full = evaluate(p, c, nullptr);
                if (!same(from_kept, full)) {
                    ++differ;
                    ADD_FAILURE() << "record " << i << " of " << order->size();
                }
                ok += full.e.outcome == RecordOutcome::ok;
                rejected += full.e.outcome == RecordOutcome::rejected;
            }
            EXPECT_EQ(differ, 0u);
            EXPECT_GT(ok, order->size() / 4);
            EXPECT_GT(rejected, 0u);
        }
    }
}

} // namespace
