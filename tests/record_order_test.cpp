// A record's values do not depend on the records evaluated before it: a minute series at
// several latitudes and on planes of several tilts, with an atmosphere that holds for runs of
// records, evaluated in time order (where consecutive records share the day count of the
// Julian date, the latitude, the tilt and the absorber amounts, exponents and turbidity) and
// shuffled (where they seldom do), gives the same bits on one thread and on many.
#include "clearsky/clearsky.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every float of a result as bits, with the status, so that two results compare exactly.
std::vector<std::uint32_t> bits_of(const clearsky::Result &r) {
    std::vector<std::uint32_t> out{static_cast<std::uint32_t>(r.status)};
    auto put = [&out](float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        out.push_back(b);
    };
    put(r.z);
    const struct {
        const clearsky::ResultQuantity *table;
        std::size_t count;
    } tables[] = {{clearsky::result_quantities(), clearsky::result_count},
                  {clearsky::geometry_quantities(), clearsky::geometry_count},
                  {clearsky::plane_quantities(), clearsky::plane_count}};
    for (const auto &t : tables)
        for (std::size_t i = 0; i < t.count; ++i)
            put(r.*(t.table[i].member));
    return out;
}

// The places 0 to n - 1 in the random order of `seed`.
std::vector<std::size_t> shuffled_places(std::size_t n, unsigned seed) {
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    return order;
}

// The records at the places of `order`, in its order.
std::vector<clearsky::Record> at_places(const std::vector<clearsky::Record> &records,
                                        const std::vector<std::size_t> &order) {
    std::vector<clearsky::Record> out;
    for (std::size_t i : order)
        out.push_back(records[i]);
    return out;
}

TEST(RecordOrder, ShuffledAndSortedRecordsGiveTheSameBits) {
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.site.latitude = 37.1f;
    run.site.longitude = -2.3f;
    run.site.zone = 1;
    run.plane = clearsky::Plane{30, 170};
    run.transposition = clearsky::Transposition::perez;
    run.no2 = 0.003f;

    // Three days of minute records crossing each quarter-day step of the Julian date, each
    // minute at the run's site and at two sites of their own (other latitudes), in time order.
    const float latitudes[] = {-33.9f, 64.1f};
    std::vector<clearsky::Record> sorted;
    for (int minute = 0; minute < 3 * 1440; minute += 3) {
        for (int site = 0; site < 3; ++site) {
            clearsky::Record r;
            r.year = 2011;
            r.month = 6;
            r.day = static_cast<float>(20 + minute / 1440);
            r.hour = static_cast<float>(minute % 1440) / 60.0f;
            // Each quantity holds for its own run of minutes.
            r.beta = 0.02f + 0.05f * static_cast<float>(minute / 30 % 5);
            r.w = 0.5f + 0.4f * static_cast<float>(minute / 21 % 4);
            r.uo = 0.25f + 0.03f * static_cast<float>(minute / 45 % 3);
            r.alfa1 = 0.9f + 0.3f * static_cast<float>(minute / 60 % 3);
            r.alfa2 = 1.3f + 0.25f * static_cast<float>(minute / 36 % 3);
            if (site > 0) {
                clearsky::Site s = run.site;
                s.latitude = latitudes[site - 1];
                r.site = s;
            }
            // At one site each record has a plane of its own, one tilt for a run of minutes.
            if (site == 1) {
                const float tilts[] = {0, 25, 90, 180};
                r.plane = clearsky::Plane{tilts[minute / 50 % 4], 170};
            }
            sorted.push_back(r);
        }
    }
    const std::vector<std::size_t> order = shuffled_places(sorted.size(), 7);
    const std::vector<clearsky::Record> shuffled = at_places(sorted, order);

    const std::vector<clearsky::Result> reference = clearsky::evaluate(run, sorted, 1);
    std::size_t ok = 0;
    for (const clearsky::Result &r : reference)
        ok += r.status == clearsky::Status::ok;
    ASSERT_GT(ok, sorted.size() / 3); // daylight at every site

    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const std::vector<clearsky::Result> again = clearsky::evaluate(run, sorted, threads);
        const std::vector<clearsky::Result> mixed = clearsky::evaluate(run, shuffled, threads);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            differ += bits_of(again[i]) != bits_of(reference[i]);
            differ += bits_of(mixed[i]) != bits_of(reference[order[i]]);
        }
        EXPECT_EQ(differ, 0u);
    }

    // One record alone after the others, on this thread, as in the array form.
    for (std::size_t i : {std::size_t{0}, sorted.size() / 2, sorted.size() - 1})
        EXPECT_EQ(bits_of(clearsky::evaluate(run, sorted[i])), bits_of(reference[i]));
}

// Dates that share the day of the month, or the month, or the year, with the one before:
// the kept day number of each date gives the bits of the date evaluated after any other.
TEST(RecordOrder, DatesThatShareTwoOfTheirThreeValuesGiveTheirOwnSun) {
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.site.latitude = 40;
    run.site.longitude = -105.2f;
    run.site.zone = -7;
    const float dates[][3] = {{2011, 6, 21}, {2011, 9, 21}, {2012, 9, 21}, {2012, 9, 22},
                              {2011, 6, 22}, {1999, 6, 21}, {2011, 12, 21}};
    std::vector<clearsky::Record> records;
    for (const auto &d : dates) {
        clearsky::Record r;
        r.year = d[0];
        r.month = d[1];
        r.day = d[2];
        r.hour = 10.5f;
        r.beta = 0.1f;
        records.push_back(r);
    }
    const std::vector<clearsky::Record> reversed(records.rbegin(), records.rend());
    const std::vector<clearsky::Result> forward = clearsky::evaluate(run, records, 1);
    const std::vector<clearsky::Result> backward = clearsky::evaluate(run, reversed, 1);
    const std::size_t n = records.size();
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(bits_of(forward[i]), bits_of(backward[n - 1 - i])) << i;
        if (i > 0) {
            EXPECT_NE(forward[i].z, forward[i - 1].z) << i; // each date its own sun
        }
    }
}

} // namespace

namespace {

// Records with sites of their own that differ from the site before in one value each (the
// latitude, the longitude, the elevation, the zone, universal time), in runs of one site, as
// the rows of a grid are:
// each record gives the bits that it gives when evaluated after a record at another site.
TEST(RecordOrder, RecordsAtTheirOwnSitesInRunsGiveTheBitsOfEachAlone) {
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.plane = clearsky::Plane{20, 200};
    clearsky::Site base;
    base.latitude = 44.95f; // within the latitude test's tolerance of 45 deg at first
    base.longitude = 10;
    base.zone = 1;
    std::vector<clearsky::Site> sites(1, base);
    const auto vary = [&](auto change) {
        clearsky::Site s = sites.back();
        change(s);
        sites.push_back(s);
    };
    vary([](clearsky::Site &s) { s.latitude = 44.9990f; });
    vary([](clearsky::Site &s) { s.latitude = -30.5f; });
    vary([](clearsky::Site &s) { s.longitude = 10.5f; });
    vary([](clearsky::Site &s) { s.altitude = 1500; });
    vary([](clearsky::Site &s) { s.altitude = 12000; }); // the estimate above 10 km
    vary([](clearsky::Site &s) { s.zone = 30; });        // out of range: replaced
    vary([](clearsky::Site &s) { s.zone = 3; });
    vary([](clearsky::Site &s) { s.utc = true; });
    vary([](clearsky::Site &s) { s.longitude = 400; }); // out of range: replaced
    vary([](clearsky::Site &s) { s.longitude = -170; });
    vary([](clearsky::Site &s) { s.latitude = 80; });

    std::vector<clearsky::Record> records;
    for (const clearsky::Site &site : sites) {
        for (int k = 0; k < 4; ++k) {
            clearsky::Record r;
            r.year = 2015;
            r.month = 3;
            r.day = 21;
            r.hour = 9.5f + static_cast<float>(k);
            r.beta = 0.08f;
            r.w = 1.2f;
            r.site = site;
            records.push_back(r);
        }
    }
    const std::vector<clearsky::Result> runs = clearsky::evaluate(run, records, 1);
    std::size_t ok = 0, replaced = 0;
    for (std::size_t i = records.size(); i-- > 0;) {
        // Backwards, one at a time: each follows a record at another site or at its own.
        const clearsky::Result alone = clearsky::evaluate(run, records[i]);
        EXPECT_EQ(bits_of(alone), bits_of(runs[i])) << "record " << i;
        EXPECT_EQ(alone.replaced.bits, runs[i].replaced.bits) << "record " << i;
        ok += alone.status == clearsky::Status::ok;
        replaced += alone.replaced.bits != 0;
    }
    EXPECT_GT(ok, records.size() / 2);
    EXPECT_EQ(replaced, 8u); // the out-of-range zone, and the longitude
    // Each change of the site shows in the results of its run.
    for (std::size_t s = 1; s < sites.size(); ++s)
        EXPECT_NE(bits_of(runs[4 * s]), bits_of(runs[4 * s - 4])) << "site " << s;
}

} // namespace

namespace {

// A grid, longitude fastest, then latitude, then time: each row of latitude repeats the hour
// angles of the row before. In grid order, shuffled, and on many threads, every record gives
// the bits it gives alone on a thread of its own (where nothing was kept before it), its
// azimuth (from the hour angle's sine) among them.
TEST(RecordOrder, GridCellsGiveTheBitsOfEachAloneInAnyOrder) {
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.site.utc = true;
    std::vector<clearsky::Record> sorted;
    for (int step = 0; step < 4; ++step) {
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 18; ++column) {
                clearsky::Record r;
                r.month = 6;
                r.day = 21;
                r.hour = 3.5f * static_cast<float>(step);
                r.beta = 0.1f;
                r.w = 1.5f;
                clearsky::Site s = run.site;
                s.latitude = -78.75f + 22.5f * static_cast<float>(row);
                s.longitude = -175.0f + 20.0f * static_cast<float>(column);
                r.site = s;
                sorted.push_back(r);
            }
        }
    }
    std::vector<std::vector<std::uint32_t>> alone(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        std::thread([&, i] { alone[i] = bits_of(clearsky::evaluate(run, sorted[i])); }).join();
    const std::vector<std::size_t> order = shuffled_places(sorted.size(), 11);
    const std::vector<clearsky::Record> shuffled = at_places(sorted, order);

    const std::vector<clearsky::Result> mixed = clearsky::evaluate(run, shuffled, 1);
    std::size_t ok = 0, differ = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        ok += mixed[i].status == clearsky::Status::ok;
        differ += bits_of(mixed[i]) != alone[order[i]];
    }
    EXPECT_GT(ok, sorted.size() / 3);
    EXPECT_EQ(differ, 0u);
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        for (int pass = 0; pass < 2; ++pass) { // the second pass meets a table already filled
            const std::vector<clearsky::Result> grid = clearsky::evaluate(run, sorted, threads);
            differ = 0;
            for (std::size_t i = 0; i < sorted.size(); ++i)
                differ += bits_of(grid[i]) != alone[i];
            EXPECT_EQ(differ, 0u) << "pass " << pass;
        }
    }
}

} // namespace
