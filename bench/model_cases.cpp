#include "model_cases.h"

#include "record/model_state.h"
#include "record/record_steps.h"
#include "site/site.h"

using namespace clearsky::detail;

// The first row is the worked record; the rest cross four zenith angles with four
// turbidities, each of which takes the model through different branches (no aerosol at
// beta 0, the two forms of the aerosol diffuse factor either side of a mass turbidity of
// 0.2, the largest admitted turbidity 1.1).
const ModelCase model_cases[] = {
    {"record_A", 30, 0.1f},      {"z:0/beta:0", 0, 0},        {"z:0/beta:0.1", 0, 0.1f},
    {"z:0/beta:0.4", 0, 0.4f},   {"z:0/beta:1.1", 0, 1.1f},   {"z:45/beta:0", 45, 0},
    {"z:45/beta:0.1", 45, 0.1f}, {"z:45/beta:0.4", 45, 0.4f}, {"z:45/beta:1.1", 45, 1.1f},
    {"z:75/beta:0", 75, 0},      {"z:75/beta:0.1", 75, 0.1f}, {"z:75/beta:0.4", 75, 0.4f},
    {"z:75/beta:1.1", 75, 1.1f}, {"z:89/beta:0", 89, 0},      {"z:89/beta:0.1", 89, 0.1f},
    {"z:89/beta:0.4", 89, 0.4f}, {"z:89/beta:1.1", 89, 1.1f},
};
const int model_case_count = sizeof model_cases / sizeof model_cases[0];

void set_model_case(ModelState &ms, const ModelCase &c) {
    ms = ModelState{};
    ms.z = c.z;
    ms.p = ms.p0; // pp0 = 1
    ms.uo = 0.3f;
    ms.un = 0.0002f;
    ms.w = 1.5f;
    ms.beta = c.beta;
    ms.alfa1 = 1.3f;
    ms.alfa2 = 1.3f;
    ms.pi01 = 0.95f;
    ms.pi02 = 0.9f;
    ms.rog = 0.2f;
    ms.radius = 1;
    record_geometry(ms);
}

std::vector<ModelState> minute_series() {
    std::vector<ModelState> series;
    for (int i = 0; i < minute_series_length; ++i) {
        ModelState ms;
        set_sun_case(ms);
        ms.hour = static_cast<float>(8 + i / 60.0);
        universal_time_and_sun(ms);
        ms.uo = 0.3f;
        ms.un = 0.0002f;
        ms.w = 1.5f;
        ms.beta = 0.1f;
        ms.alfa1 = 1.3f;
        ms.alfa2 = 1.3f;
        ms.pi01 = 0.95f;
        ms.pi02 = 0.9f;
        ms.rog = 0.2f;
        record_geometry(ms);
        series.push_back(ms);
    }
    return series;
}

void set_sun_case(ModelState &ms) {
    ms = ModelState{};
    ms.idata = 1;
    ms.jhour = 0;
    ms.latit = 40;
    ms.longit = -105.2f;
    ms.altit = 1.6f;
    ms.zone = -7;
    ms.year = 2008;
    ms.month = 6;
    ms.day = 21;
    ms.hour = 9;
    ms.t = 15;
    ms.tabs = 288.15f;
    ms.p = 835;
}
