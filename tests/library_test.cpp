// The library evaluates each record as the console program evaluates it: the records of the
// shared table through clearsky::evaluate, compared digit for digit with what the built
// console program prints for them; the statuses; the aerosol optical depth in place of beta;
// the same results on any number of threads; a site per record.
#include "clearsky/clearsky.hpp"
#include "console_records.h"
#include "library/blocks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace console_records;
using clearsky::Status;

// A value as "%f" shows it, from the C library.
std::string printed(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return text;
}

// A console answer as the console stores it.
float typed(const std::string &answer) {
    float v = 0;
    std::sscanf(answer.c_str(), "%f", &v);
    return v;
}

// The record member of each field that the console asks.
float *member(clearsky::Record &r, const std::string &field) {
    const std::pair<const char *, float clearsky::Record::*> members[] = {
        {"z", &clearsky::Record::z},         {"year", &clearsky::Record::year},
        {"month", &clearsky::Record::month}, {"day", &clearsky::Record::day},
        {"hour", &clearsky::Record::hour},   {"uo", &clearsky::Record::uo},
        {"beta", &clearsky::Record::beta},   {"alfa1", &clearsky::Record::alfa1},
        {"alfa2", &clearsky::Record::alfa2}, {"pi01", &clearsky::Record::pi01},
        {"pi02", &clearsky::Record::pi02},   {"t", &clearsky::Record::t},
        {"rh", &clearsky::Record::rh},       {"w", &clearsky::Record::w},
        {"p", &clearsky::Record::p},         {"rog", &clearsky::Record::rog},
    };
    for (const auto &m : members)
        if (field == m.first) return &(r.*m.second);
    ADD_FAILURE() << "no record member for " << field;
    static float none;
    return &none;
}

// The run that the console's start-up answers configure: the switches, the site when the sun
// is derived, and the NO2 column. Every configuration of the table asks the pressure, the
// aerosol and the albedo with each record.
clearsky::Run run_of(const std::string &startup) {
    std::istringstream in(startup);
    std::vector<float> v;
    for (std::string word; in >> word;)
        v.push_back(typed(word));
    clearsky::Run run;
    std::size_t k = 0;
    run.sun = v[k++] == 1 ? clearsky::Sun::date : clearsky::Sun::zenith;
    if (run.sun == clearsky::Sun::date) {
        run.site.utc = v[k++] == 1;
        run.site.latitude = v[k++];
        run.site.longitude = v[k++];
        run.site.altitude = static_cast<double>(v[k++]) * 1000; // [km] to [m], exactly
        run.site.zone = v[k++];
    }
    run.water = v[k++] == 1 ? clearsky::Water::temperature_humidity : clearsky::Water::given;
    EXPECT_EQ(v[k++], 0); // ipress
    EXPECT_EQ(v[k++], 0); // iaer
    EXPECT_EQ(v[k++], 0); // ialbdo
    run.no2 = v[k++];
    return run;
}

// A time text's offset from universal time [h], "+02:00" at its end.
float offset_of(const std::string &time) {
    const std::string tail = time.substr(time.size() - 6);
    const float h = std::stof(tail.substr(1, 2)) + std::stof(tail.substr(4, 2)) / 60;
    return tail[0] == '-' ? -h : h;
}

// Checks that `r` is what the console printed as `o` for the record whose beta answer is
// `beta` and whose typed zenith angle, if any, is `z`.
void expect_console(const clearsky::Result &r, const ConsoleOutcome &o, const std::string &beta) {
    const clearsky::ResultQuantity *q = clearsky::result_quantities();
    switch (o.kind) {
    case ConsoleOutcome::ok:
        ASSERT_EQ(r.status, Status::ok) << clearsky::status_text(r);
        EXPECT_EQ(printed(r.z), o.z);
        for (std::size_t v = 0; v < clearsky::result_count; ++v)
            EXPECT_EQ(printed(r.*q[v].member), o.values[v]) << q[v].name;
        return;
    case ConsoleOutcome::rejected:
        EXPECT_EQ(clearsky::status_text(r), rejected_status(o.messages, beta));
        EXPECT_TRUE(std::isnan(r.z));
        break;
    case ConsoleOutcome::zenith_error:
        EXPECT_TRUE(r.status == Status::sun_below_horizon     ? r.z > 90
                    : r.status == Status::zenith_out_of_range ? !(r.z >= 0)
                                                              : false)
            << clearsky::status_text(r) << " z " << r.z;
        break;
    case ConsoleOutcome::unreadable:
        ADD_FAILURE() << "console output not understood";
        return;
    }
    for (std::size_t v = 0; v < clearsky::result_count; ++v)
        EXPECT_TRUE(std::isnan(r.*q[v].member)) << q[v].name;
}

TEST(LibraryEqualsConsole, EveryValueOfEveryRecord) {
    for (const Config &c : configs()) {
        SCOPED_TRACE(c.name);
        clearsky::Run run = run_of(c.startup);
        const int time_col = column_of(c.columns, "time");
        // A record's offset names its clock, whatever the site's zone.
        if (time_col >= 0) run.site.zone = -4;
        std::vector<clearsky::Record> records;
        for (const Record &r : c.records) {
            clearsky::Record rec;
            for (const std::string &field : c.asked)
                *member(rec, field) = typed(answer(c, r, field));
            if (time_col >= 0) rec.offset = offset_of(r.cells[static_cast<std::size_t>(time_col)]);
            records.push_back(rec);
        }
        const std::vector<clearsky::Result> results = clearsky::evaluate(run, records, 3);
        ASSERT_EQ(results.size(), records.size());

        ProgramRun console = run_clearsky(console_answers(
            c, [&](std::size_t i) { return results[i].status == Status::rejected; }));
        ASSERT_EQ(console.status, 0);
        const std::vector<ConsoleOutcome> outcomes = console_outcomes(c, console.out);
        ASSERT_EQ(outcomes.size(), c.records.size()) << console.out;
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i + 1));
            const std::string &expect = c.records[i].expect;
            EXPECT_EQ(clearsky::status_text(results[i]).substr(0, expect.size()), expect);
            expect_console(results[i], outcomes[i], answer(c, c.records[i], "beta"));
            // One record alone gives the same as within the array.
            const clearsky::Result one = clearsky::evaluate(run, records[i]);
            EXPECT_EQ(clearsky::status_text(one), clearsky::status_text(results[i]));
            EXPECT_EQ(printed(one.Glo), printed(results[i].Glo));
        }
    }
}

// A record with its own site evaluates as a console run with that site typed at start-up:
// the site brought into range (the third site lies outside every range) and the pressure
// estimated from it.
TEST(LibraryEqualsConsole, SitePerRecordIsTheConsoleWithThatSiteTyped) {
    struct SiteCase {
        clearsky::Site site;
        std::string typed; // jhour, latitude, longitude, elevation [km], zone
    };
    const SiteCase sites[] = {
        {{37.1f, -2.4f, 500, 1, false}, "0 37.1 -2.4 0.5 1"},
        {{-33.9f, 18.4f, 2200, 0, true}, "1 -33.9 18.4 2.2 0"},
        {{95, 200, 120000, 13, false}, "0 95 200 120 13"},
        {{60, 25, 12000, -3, false}, "0 60 25 12 -3"}, // above 10 km: the other pressure formula
    };
    // year month day hour uo beta alfa1 alfa2 pi01 pi02 w p rog; p 0 is estimated
    const std::vector<std::vector<float>> values = {
        {2008, 6, 21, 12.5f, 0.3f, 0.1f, 1.3f, 1.3f, 0.95f, 0.9f, 1.5f, 0, 0.2f},
        {2008, 12, 21, 9.25f, 0.32f, 0.2f, 0.8f, 1.6f, 0.9f, 0.85f, 2.5f, 0, 0.3f},
        {2011, 3, 20, 15, 0.28f, 0.05f, 1.3f, 1.3f, 0.95f, 0.9f, 0.8f, 950, 0.15f},
    };
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.site = {10, 10, 0, 5, false}; // not used: every record has its own site
    for (const SiteCase &s : sites) {
        SCOPED_TRACE(s.typed);
        std::vector<clearsky::Record> records;
        std::string answers = "1 " + s.typed + " 0 0 0 0 0.0002\ny\n";
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::vector<float> &v = values[i];
            clearsky::Record r;
            r.site = s.site;
            r.year = v[0], r.month = v[1], r.day = v[2], r.hour = v[3], r.uo = v[4];
            r.beta = v[5], r.alfa1 = v[6], r.alfa2 = v[7], r.pi01 = v[8], r.pi02 = v[9];
            r.w = v[10], r.p = v[11], r.rog = v[12];
            records.push_back(r);
            for (float x : v)
                answers += printed(x) + " ";
            answers += i + 1 < values.size() ? "\ny\n" : "\nn\n";
        }
        const std::vector<clearsky::Result> results = clearsky::evaluate(run, records, 2);
        ProgramRun console = run_clearsky(answers);
        ASSERT_EQ(console.status, 0);
        const std::vector<ConsoleOutcome> outcomes =
            console_outcomes(console.out, kStandardPrompts.at("year"), kStandardPrompts.at("rog"));
        ASSERT_EQ(outcomes.size(), records.size()) << console.out;
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i + 1));
            expect_console(results[i], outcomes[i], printed(records[i].beta));
        }
    }
}

// The statuses, their texts, and which values each one sets.
TEST(LibraryStatus, EachStatusWithItsTextAndValues) {
    struct Case {
        float z, beta, w;
        Status status;
        const char *text;
    };
    const Case cases[] = {
        {30, 0.1f, 1.5f, Status::ok, "ok"},
        {90, 0.1f, 1.5f, Status::ok, "ok"},
        {90.5f, 0.1f, 1.5f, Status::sun_below_horizon, "sun below horizon"},
        {-0.5f, 0.1f, 1.5f, Status::zenith_out_of_range, "zenith out of range"},
        {30, -0.1f, 1.5f, Status::rejected, "rejected: beta -0.100000 below 0"},
        {30, -0.1f, 11, Status::rejected,
         "rejected: beta -0.100000 below 0; w 11.000000 outside 0 to 10"},
    };
    clearsky::Run run;
    for (const Case &c : cases) {
        clearsky::Record r;
        r.z = c.z;
        r.beta = c.beta;
        r.w = c.w;
        const clearsky::Result res = clearsky::evaluate(run, r);
        EXPECT_EQ(res.status, c.status) << c.text;
        EXPECT_EQ(clearsky::status_text(res), c.text);
        EXPECT_EQ(std::isnan(res.z), c.status == Status::rejected) << c.text;
        if (c.status != Status::rejected) {
            EXPECT_EQ(res.z, c.z) << c.text;
        }
        EXPECT_EQ(res.reasons.empty(), c.status != Status::rejected) << c.text;
        for (std::size_t v = 0; v < clearsky::result_count; ++v) {
            const float x = res.*clearsky::result_quantities()[v].member;
            EXPECT_EQ(std::isnan(x), c.status != Status::ok) << c.text;
        }
    }
}

// A Result that no evaluation has filled says so, and holds no number that could pass for a
// result.
TEST(LibraryStatus, DefaultResultIsNotEvaluatedAndNaN) {
    const clearsky::Result r;
    EXPECT_EQ(r.status, Status::not_evaluated);
    EXPECT_EQ(clearsky::status_text(r), "not evaluated");
    EXPECT_TRUE(std::isnan(r.z));
    for (std::size_t v = 0; v < clearsky::result_count; ++v)
        EXPECT_TRUE(std::isnan(r.*clearsky::result_quantities()[v].member))
            << clearsky::result_quantities()[v].name;
}

// The table of results names every member of Result once, with the units of the report.
// A record's offset keeps to the range of a clock's offset, above -24 and below 24 h (+13:00
// and +14:00 are in use): outside it, or not a number, it is the zone's default 0, as a zone
// typed at start-up is, and the zone is named replaced; 13 stays a clock 13 h east.
TEST(LibraryStatus, OffsetsOutsideTheClockRangeAreZero) {
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.site.latitude = 37;
    clearsky::Record r;
    r.month = 6;
    r.day = 21;
    r.hour = 12;
    r.beta = 0.1f;
    r.w = 1.5f;
    r.offset = 0;
    const clearsky::Result utc = clearsky::evaluate(run, r);
    ASSERT_EQ(utc.status, Status::ok);
    EXPECT_TRUE(utc.replaced.empty());
    for (float offset : {1e30f, -24.0f, 24.0f, NAN}) {
        SCOPED_TRACE(offset);
        r.offset = offset;
        const clearsky::Result got = clearsky::evaluate(run, r);
        EXPECT_EQ(got.status, Status::ok);
        EXPECT_EQ(printed(got.z), printed(utc.z));
        EXPECT_EQ(got.replaced.bits, 1u << static_cast<unsigned>(clearsky::Input::zone));
    }
    r.offset = 13;
    const clearsky::Result east = clearsky::evaluate(run, r);
    EXPECT_NE(printed(east.z), printed(utc.z));
    EXPECT_TRUE(east.replaced.empty());
}

TEST(LibraryStatus, ResultTableNamesAndUnits) {
    const char *const names[] = {"tau550", "taua", "DNI",  "Dif",  "Glo",
                                 "blum",   "dlum", "bpar", "dpar", "gpar"};
    const char *const units[] = {"",     "",     "W/m2", "W/m2", "W/m2",
                                 "klux", "klux", "W/m2", "W/m2", "W/m2"};
    clearsky::Result r;
    float *seen[clearsky::result_count];
    for (std::size_t v = 0; v < clearsky::result_count; ++v) {
        const clearsky::ResultQuantity &q = clearsky::result_quantities()[v];
        EXPECT_STREQ(q.name, names[v]);
        EXPECT_STREQ(q.unit, units[v]);
        seen[v] = &(r.*q.member);
        for (std::size_t u = 0; u < v; ++u)
            EXPECT_NE(seen[u], seen[v]) << q.name;
    }
    EXPECT_STREQ(clearsky::version(), CLEARSKY_VERSION_TEXT);
}

// An optical depth at 550 nm comes back as tau550 to the rounding of single precision,
// whatever alfa2 the defaults leave (below -1 the default 1.3, -1 to 0 zero, above 2.5 the
// limit 2.5); one at 500 nm gives the model the beta of an independent calculation.
TEST(LibraryAod, OpticalDepthsInPlaceOfBeta) {
    const float alfa2s[] = {1.3f, 0.4f, 2.1f, -0.5f, -3, 3.5f};
    const float effective[] = {1.3f, 0.4f, 2.1f, 0, 1.3f, 2.5f};
    const float aods[] = {0, 0.03f, 0.2f, 0.45f, 0.9f};
    for (int a = 0; a < 6; ++a) {
        for (float aod : aods) {
            SCOPED_TRACE("alfa2 " + printed(alfa2s[a]) + " aod " + printed(aod));
            clearsky::Record r;
            r.z = 40;
            r.w = 1.5f;
            r.alfa2 = alfa2s[a];
            r.aod = aod;
            clearsky::Run run;
            run.turbidity = clearsky::Turbidity::aod550;
            const clearsky::Result at550 = clearsky::evaluate(run, r);
            ASSERT_EQ(at550.status, Status::ok);
            EXPECT_NEAR(at550.tau550, aod, 2.5e-7 * aod);

            run.turbidity = clearsky::Turbidity::aod500;
            const clearsky::Result at500 = clearsky::evaluate(run, r);
            run.turbidity = clearsky::Turbidity::beta;
            r.beta = static_cast<float>(aod * std::pow(0.5, static_cast<double>(effective[a])));
            const clearsky::Result with_beta = clearsky::evaluate(run, r);
            ASSERT_EQ(at500.status, Status::ok);
            for (std::size_t v = 0; v < clearsky::result_count; ++v) {
                const auto m = clearsky::result_quantities()[v].member;
                EXPECT_EQ(printed(at500.*m), printed(with_beta.*m));
            }
            EXPECT_NEAR(at500.tau550, aod * std::pow(0.5 / 0.55, effective[a]), 1e-6 * aod);
        }
    }
}

// A negative or NaN optical depth rejects the record; one whose beta lies above 1.1 is
// evaluated with beta 1.1, as a typed beta would be.
TEST(LibraryAod, RejectedAndLimitedOpticalDepths) {
    clearsky::Run run;
    run.turbidity = clearsky::Turbidity::aod550;
    clearsky::Record r;
    r.z = 30;
    r.w = 1.5f;
    r.aod = -0.1f;
    EXPECT_EQ(clearsky::status_text(clearsky::evaluate(run, r)),
              "rejected: aod550 -0.100000 below 0");
    r.aod = std::nanf("");
    EXPECT_EQ(clearsky::status_text(clearsky::evaluate(run, r)),
              "rejected: aod550 nan is not a number");
    run.turbidity = clearsky::Turbidity::aod500;
    r.aod = -0.0f;
    EXPECT_EQ(clearsky::evaluate(run, r).status, Status::ok);

    r.aod = 5; // beta 5 * 0.5^1.3, about 2.03
    const clearsky::Result big = clearsky::evaluate(run, r);
    run.turbidity = clearsky::Turbidity::beta;
    r.beta = 1.1f;
    EXPECT_EQ(printed(big.Glo), printed(clearsky::evaluate(run, r).Glo));
}

// Whether two results are the same to the bit (NaN included).
bool same_result(const clearsky::Result &a, const clearsky::Result &b) {
    bool same =
        a.status == b.status && a.reasons == b.reasons && std::memcmp(&a.z, &b.z, sizeof a.z) == 0;
    for (std::size_t v = 0; v < clearsky::result_count; ++v) {
        const auto m = clearsky::result_quantities()[v].member;
        same = same && std::memcmp(&(a.*m), &(b.*m), sizeof(float)) == 0;
    }
    return same;
}

// The array form gives, at every place, what the one-record call gives for that record: on
// one thread and on many, for sizes around the block of 4096 records that a thread takes at a
// time (a block's first or last record lost or evaluated twice shows here), and in order.
TEST(LibraryThreads, ArrayFormEqualsOneRecordCallsOnAnyThreadsAndSize) {
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.water = clearsky::Water::temperature_humidity;
    run.site = {40, -105.2f, 1.6f, -7, false};
    std::vector<clearsky::Record> records;
    for (int i = 0; i < 3 * 4096 + 1; ++i) {
        clearsky::Record r;
        r.year = 2008;
        r.month = static_cast<float>(1 + i % 12);
        r.day = static_cast<float>(1 + i % 28);
        r.hour = static_cast<float>(i % 97) * 0.25f;
        r.beta = static_cast<float>(i % 13) * 0.05f - 0.05f; // some negative: rejected
        r.t = static_cast<float>(i % 50) - 10;
        r.rh = static_cast<float>(i % 90) + 5;
        if (i % 7 == 0) r.site = clearsky::Site{static_cast<float>(i % 60), 10, 0.2f, 1, false};
        if (i % 11 == 0) r.offset = 2;
        records.push_back(r);
    }
    std::vector<clearsky::Result> single;
    for (const clearsky::Record &r : records)
        single.push_back(clearsky::evaluate(run, r));

    for (std::size_t size :
         {std::size_t{1}, std::size_t{4095}, std::size_t{4097}, records.size()}) {
        for (unsigned threads : {1u, 2u, 7u, 61u, 0u}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", threads " + std::to_string(threads));
            std::vector<clearsky::Result> many(size + 1);
            many[size].z = 12345; // past the end: left alone
            clearsky::evaluate(run, records.data(), size, many.data(), threads);
            std::size_t differ = 0, first = size;
            for (std::size_t i = 0; i < size; ++i)
                if (!same_result(single[i], many[i])) {
                    ++differ;
                    first = std::min(first, i);
                }
            EXPECT_EQ(differ, 0u) << "first at record " << first;
            EXPECT_EQ(many[size].z, 12345);
        }
    }
    // The records cover every status that a derived sun gives.
    int seen[4] = {};
    for (const clearsky::Result &r : single)
        ++seen[static_cast<int>(r.status)];
    EXPECT_GT(seen[static_cast<int>(Status::ok)], 0);
    EXPECT_GT(seen[static_cast<int>(Status::rejected)], 0);
    EXPECT_GT(seen[static_cast<int>(Status::sun_below_horizon)], 0);
}

// A failure while evaluating a block, on the calling thread or on another one, reaches the
// caller as the exception thrown, once every thread has stopped (not as std::terminate).
TEST(LibraryThreads, BlockFailureIsRethrownOnTheCaller) {
    // 400 blocks of 1 ms each: without the stop the threads would take every one of them in
    // about 50 ms; with it they take only the blocks they start while the exception unwinds.
    constexpr std::size_t count = 400 * clearsky::detail::kBlock;
    for (std::size_t failing : {std::size_t{0}, std::size_t{17}}) {
        SCOPED_TRACE("failing block " + std::to_string(failing));
        std::atomic<int> running{0}, after{0};
        std::atomic<bool> failed{false};
        bool caught = false;
        try {
            clearsky::detail::run_blocks(count, 8, [&](unsigned, std::size_t begin, std::size_t) {
                ++running;
                if (failed) ++after;
                if (begin / clearsky::detail::kBlock == failing) {
                    failed = true;
                    --running;
                    throw std::bad_alloc();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --running;
            });
        } catch (const std::bad_alloc &) {
            caught = true;
        }
        EXPECT_TRUE(caught);
        EXPECT_EQ(running, 0); // every thread had stopped
        // No thread goes on through the rest of the blocks. Until the exception has unwound
        // to the scheduler, threads may still take blocks, a few per thread on a busy machine.
        EXPECT_LT(after, 100);
    }
}

// Under an address-space limit that leaves room for a few thread stacks only, the array
// form asked for many threads still evaluates every record, on the threads it could start.
TEST(LibraryThreads, ThreadsThatCannotStartLeaveTheirShareToTheCaller) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit";
#else
    clearsky::Run run;
    std::vector<clearsky::Record> records(2000);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].z = static_cast<float>(i % 95);
        records[i].beta = 0.1f;
        records[i].w = 1.5f;
    }
    const std::vector<clearsky::Result> expected = clearsky::evaluate(run, records, 1);
    std::vector<clearsky::Result> got(records.size());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The address space in use now, and 40 MB more: each thread stack takes 8 MB.
        long pages = 0;
        if (FILE *f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (40u << 20);
        const rlimit rl{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &rl) != 0) _exit(3);
        clearsky::evaluate(run, records.data(), records.size(), got.data(), 100);
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i].status != expected[i].status ||
                std::memcmp(&got[i].Glo, &expected[i].Glo, sizeof(float)) != 0 ||
                std::memcmp(&got[i].z, &expected[i].z, sizeof(float)) != 0)
                _exit(1);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

} // namespace
