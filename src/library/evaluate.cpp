// The library's calls over the record pipeline: each record starts from the run's start
// state (a copy of the thread's record as the console leaves it after start-up), takes the
// values the run reads from it, and runs the one pipeline.
#include "clearsky/clearsky.hpp"

#include "dialogue/model_state.h"
#include "record/cores.h"
#include "record/inputs.h"
#include "record/pipeline.h"
#include "record/results.h"
#include "record/turbidity.h"
#include "site/site.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#ifndef CLEARSKY_VERSION
#define CLEARSKY_VERSION "unknown"
#endif

namespace clearsky {

static_assert(result_count == kResultCount, "the public table has every result");

namespace {

using namespace record_input;

// The members of Result in the order of the results table.
float Result::*const result_members[kResultCount] = {
    &Result::tau550, &Result::taua, &Result::DNI,  &Result::Dif,  &Result::Glo,
    &Result::blum,   &Result::dlum, &Result::bpar, &Result::dpar, &Result::gpar,
};

// The member of Record that gives each input field.
const float Record::*const record_members[N] = {
    &Record::z,    &Record::year,  &Record::month, &Record::day,  &Record::hour, &Record::uo,
    &Record::beta, &Record::alfa1, &Record::alfa2, &Record::pi01, &Record::pi02, &Record::t,
    &Record::rh,   &Record::w,     &Record::p,     &Record::rog,
};

// The start state of the run at `site`.
void start_run(const Run &run, const Site &site) {
    ::start_run(run.sun == Sun::date, run.water == Water::temperature_humidity, site.utc,
                site.latitude, site.longitude, site.elevation, site.zone, run.no2);
}

// What holds for every record of a run.
struct Prepared {
    ModelState start;
    const float Record::*from[N]; // the record's members read, in the console's order
    float ModelState::*to[N];     // and where each goes
    int fields = 0;
    double aod_wavelength = 0; // [um]; 0: beta is given
    const char *aod_name = nullptr;

    explicit Prepared(const Run &run) {
        start_run(run, run.site);
        start = ms;
        int asked[N];
        fields =
            asked_inputs(run.sun == Sun::date, run.water == Water::temperature_humidity, asked);
        if (run.turbidity == Turbidity::aod500) {
            aod_wavelength = kAod500;
            aod_name = "aod500";
        } else if (run.turbidity == Turbidity::aod550) {
            aod_wavelength = kAod550;
            aod_name = "aod550";
        }
        for (int k = 0; k < fields; ++k) {
            const int i = asked[k];
            from[k] = i == BETA && aod_name != nullptr ? &Record::aod : record_members[i];
            to[k] = input_fields[i].field;
        }
    }
};

void evaluate_one(const Run &run, const Prepared &p, const Record &record, Result &result) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    result.reasons.clear();
    result.z = nan;
    for (float Result::*m : result_members)
        result.*m = nan;

    if (record.site) {
        start_run(run, *record.site);
    } else {
        ms = p.start;
    }
    for (int k = 0; k < p.fields; ++k)
        ms.*p.to[k] = record.*p.from[k];
    if (record.offset) {
        // The clock time of the zone that the offset names, kept to the range of a zone: outside
        // -12 to 12 h, or not a number, the zone's default as at start-up.
        ms.jhour = 0;
        ms.zone = *record.offset;
        if (!(ms.zone >= -12 && ms.zone <= 12)) ms.zone = ms.zoned;
    }
    if (p.aod_name != nullptr && !beta_from_aod(record.aod, p.aod_wavelength)) {
        result.status = Status::rejected;
        append_aod_reason(result.reasons, p.aod_name, record.aod);
        return;
    }

    switch (run_record()) {
    case RecordOutcome::ok:
        result.status = Status::ok;
        result.z = ms.z;
        for (int r = 0; r < kResultCount; ++r)
            result.*result_members[r] = ms.*result_fields[r].field;
        return;
    case RecordOutcome::rejected:
        result.status = Status::rejected;
        append_rejection_reasons(result.reasons);
        return;
    case RecordOutcome::sun_below_horizon:
        result.status = Status::sun_below_horizon;
        result.z = ms.z;
        return;
    case RecordOutcome::zenith_out_of_range:
        result.status = Status::zenith_out_of_range;
        result.z = ms.z;
        return;
    }
}

// Records taken by a thread at a time: large enough that taking the next block costs nothing
// beside the records, small enough that threads held back by a busy machine delay no other.
constexpr std::size_t kBlock = 4096;

// Evaluates blocks of records, taken in turn from `next`, until none is left. Each result lies
// at its record's place, so the outcome does not depend on which thread takes which block.
void evaluate_blocks(const Run &run, const Prepared &p, const Record *records, Result *results,
                     std::size_t count, std::atomic<std::size_t> &next) {
    for (;;) {
        const std::size_t begin = next.fetch_add(kBlock, std::memory_order_relaxed);
        if (begin >= count) return;
        const std::size_t end = std::min(count, begin + kBlock);
        for (std::size_t i = begin; i < end; ++i)
            evaluate_one(run, p, records[i], results[i]);
    }
}

} // namespace

Result evaluate(const Run &run, const Record &record) {
    const Prepared p(run);
    Result result;
    evaluate_one(run, p, record, result);
    return result;
}

void evaluate(const Run &run, const Record *records, std::size_t count, Result *results,
              unsigned threads) {
    if (count == 0) return;
    const Prepared p(run);
    std::size_t n = threads > 0 ? threads : usable_cores();
    const std::size_t blocks = (count + kBlock - 1) / kBlock;
    if (n > blocks) n = blocks;

    // The calling thread works too; a thread that cannot be started leaves its blocks to the
    // others. Memory that runs out on any thread (a rejected record's reasons) stops every
    // thread at its next block; once all are joined the caller gets the first failure.
    std::atomic<std::size_t> next{0};
    std::mutex failed;
    std::exception_ptr failure;
    auto take_blocks = [&]() noexcept {
        try {
            evaluate_blocks(run, p, records, results, count, next);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failed);
            if (!failure) failure = std::current_exception();
            next.store(count, std::memory_order_relaxed);
        }
    };
    std::vector<std::thread> workers;
    try {
        workers.reserve(n - 1);
        for (std::size_t k = 1; k < n; ++k)
            workers.emplace_back(take_blocks);
    } catch (const std::exception &) {
        // No thread (std::system_error) or no memory for its state (std::bad_alloc).
    }
    take_blocks();
    for (std::thread &w : workers)
        w.join();
    if (failure) std::rethrow_exception(failure);
}

std::vector<Result> evaluate(const Run &run, const std::vector<Record> &records, unsigned threads) {
    std::vector<Result> results(records.size());
    evaluate(run, records.data(), records.size(), results.data(), threads);
    return results;
}

std::string status_text(const Result &result) {
    switch (result.status) {
    case Status::ok:
        return outcome_text(RecordOutcome::ok);
    case Status::rejected:
        return std::string(outcome_text(RecordOutcome::rejected)) + ": " + result.reasons;
    case Status::sun_below_horizon:
        return outcome_text(RecordOutcome::sun_below_horizon);
    case Status::zenith_out_of_range:
        return outcome_text(RecordOutcome::zenith_out_of_range);
    }
    return "";
}

const ResultQuantity *result_quantities() {
    static const struct Table {
        ResultQuantity rows[result_count];
        Table() : rows{} {
            for (int r = 0; r < kResultCount; ++r)
                rows[r] = {result_fields[r].name, result_fields[r].unit, result_members[r]};
        }
    } table;
    return table.rows;
}

const char *version() {
    return CLEARSKY_VERSION;
}

} // namespace clearsky
