// The two-band irradiance model and its derived outputs, procedure by procedure and through
// the whole driver.
#include "derived/derived.h"
#include "model/model.h"
#include "record/model_state.h"
#include "record/record_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

using namespace clearsky::detail;

namespace {

// One record as the operator types it, plus the run's nitrogen-dioxide column.
struct Record {
    float z, uo, beta, alfa1, alfa2, pi01, pi02, w, p, rog, un;
};

// Reference record A: sun at 30 degrees, standard pressure, light turbidity, equal exponents.
const Record kRecordA = {30, 0.3f, 0.1f, 1.3f, 1.3f, 0.95f, 0.9f, 1.5f, 1013.25f, 0.2f, 0.0002f};
// Reference record B: sun at 60 degrees, 0.9 of standard pressure, turbid air with unequal
// exponents.
const Record kRecordB = {60, 0.3f, 0.3f, 0.8f, 1.6f, 0.9f, 0.85f, 3.0f, 911.925f, 0.3f, 0.0002f};

// A value known to a few significant figures: `tol` is half a unit of the last figure.
struct Quoted {
    const char *name;
    double got;
    double want;
    double tol;
};

void expect_quoted(std::initializer_list<Quoted> values) {
    for (const Quoted &q : values)
        EXPECT_NEAR(q.got, q.want, q.tol) << q.name;
}

std::string shown(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
    return buf;
}

class Model : public ::testing::Test {
  protected:
    ModelState ms; // the record of the test, at its start values

    // Sets the record as the main loop leaves it, with its geometry.
    void load(const Record &r) {
        ms.z = r.z;
        ms.uo = r.uo;
        ms.beta = r.beta;
        ms.alfa1 = r.alfa1;
        ms.alfa2 = r.alfa2;
        ms.pi01 = r.pi01;
        ms.pi02 = r.pi02;
        ms.w = r.w;
        ms.p = r.p;
        ms.rog = r.rog;
        ms.un = r.un;
        record_geometry(ms);
    }

    // The same, then the whole model.
    void run(const Record &r) {
        load(r);
        run_model(ms);
    }
};

// ---- Whole driver: the reference records ----

TEST_F(Model, ReferenceRecordA) {
    run(kRecordA);
    // Both exponents are 1.3: the fixed coefficients.
    EXPECT_EQ(ms.al0[1], 0.544474f);
    EXPECT_EQ(ms.al3[1], 0.294559f);
    EXPECT_EQ(ms.al0[2], 1.038076f);
    EXPECT_EQ(ms.al3[2], -0.109243f);
    EXPECT_EQ(ms.beta1, ms.beta);
    EXPECT_EQ(ms.br2, 0.588f);
    expect_quoted({
        {"am", ms.am, 1.15, 0.005},
        {"masa", ms.masa, 1.15, 0.005},
        {"betam1", ms.betam1, 0.115, 5e-4},
        {"betam2", ms.betam2, 0.115, 5e-4},
        {"betama", ms.betama, 0.115, 5e-4},
        {"wvlth1", ms.wvlth[1], 0.546, 5e-4},
        {"wvlth2", ms.wvlth[2], 1.04, 0.005},
        {"trana1", ms.trana1, 0.776, 5e-4},
        {"taua1", ms.taua1, 0.220, 5e-4},
        {"trand1", ms.trand1, 0.786, 5e-4},
        {"ta125", ms.ta125, 0.870, 5e-4},
        {"tad125", ms.tad125, 0.0355, 5e-5},
        {"trana2", ms.trana2, 0.896, 5e-4},
        {"taua2", ms.taua2, 0.0951, 5e-5},
        {"trand2", ms.trand2, 0.906, 5e-4},
        {"ta225", ms.ta225, 0.941, 5e-4},
        {"tad225", ms.tad225, 0.0147, 5e-5},
        {"ratio", ms.ratio, 4.62, 0.005},
        {"tau550", ms.tau550, 0.218, 5e-4},
        {"ba", ms.ba, 0.898, 5e-4},
        {"br1", ms.br1, 0.461, 5e-4},
        {"r1corr", ms.r1corr, 0.958, 5e-4},
        {"rsky1", ms.rsky1, 0.171, 5e-4},
        {"rsky2", ms.rsky2, 0.0378, 5e-5},
        {"esc1", ms.esc1, 635, 0.5},
        {"ehor1", ms.ehor1, 550, 0.5},
        {"enorm1", ms.enorm1, 377, 0.5},
        {"edifr1", ms.edifr1, 41.6, 0.05},
        {"edifa1", ms.edifa1, 61.8, 0.05},
        {"edif10", ms.edif10, 103, 0.5},
        {"edir1", ms.edir1, 327, 0.5},
        {"edifd1", ms.edifd1, 15.2, 0.05},
        {"edif1", ms.edif1, 119, 0.5},
        {"etot1", ms.etot1, 445, 0.5},
        {"esc2", ms.esc2, 710, 0.5},
        {"enorm2", ms.enorm2, 473.00, 0.005},
        {"edifr2", ms.edifr2, 2.94, 0.005},
        {"edifa2", ms.edifa2, 27.0, 0.05},
        {"edif20", ms.edif20, 29.9, 0.05},
        {"edir2", ms.edir2, 410, 0.5},
        {"edifd2", ms.edifd2, 3.35, 0.005},
        {"edif2", ms.edif2, 33.3, 0.05},
        {"etot2", ms.etot2, 443, 0.5},
        {"DNI", ms.DNI, 850, 0.5},
        {"Dif", ms.Dif, 152, 0.5},
        {"Glo", ms.Glo, 888, 0.5},
        {"enorm0", ms.enorm0, 1010, 5},
        {"trana", ms.trana, 0.838, 5e-4},
        {"taua", ms.taua, 0.153, 5e-4},
        {"bb", ms.bb, 0.1, 1e-7},
        {"rib1", ms.rib1, 0.239, 5e-4},
        {"rig1", ms.rig1, 0.222, 5e-4},
        {"glum", ms.glum, 98.8, 0.05},
        {"blum", ms.blum, 78.0, 0.05},
        {"dlum", ms.dlum, 20.8, 0.05},
        {"rpb1", ms.rpb1, 0.920, 5e-4},
        {"rpg1", ms.rpg1, 0.885, 5e-4},
        {"bpar", ms.bpar, 300, 0.5},
        {"dpar", ms.dpar, 93.7, 0.05},
        {"gpar", ms.gpar, 394, 0.5},
    });
    EXPECT_EQ(ms.ebn, ms.DNI);
}

TEST_F(Model, ReferenceRecordB) {
    run(kRecordB);
    EXPECT_EQ(ms.difal, -0.8f);
    expect_quoted({
        {"am", ms.am, 1.9949, 5e-5},
        {"masa", ms.masa, 2.00, 0.005},
        {"beta1", ms.beta1, 0.399, 5e-4},
        {"al0[1]", ms.al0[1], 0.557, 5e-4},
        {"al1[1]", ms.al1[1], -0.00354, 5e-6},
        {"al2[1]", ms.al2[1], 0.130, 5e-4},
        {"al3[1]", ms.al3[1], 0.163, 5e-4},
        {"al0[2]", ms.al0[2], 1.02, 0.005},
        {"al1[2]", ms.al1[2], -0.0497, 5e-5},
        {"al2[2]", ms.al2[2], 0.0714, 5e-5},
        {"al3[2]", ms.al3[2], -0.0648, 5e-5},
        {"wvlth1", ms.wvlth[1], 0.568, 5e-4},
        {"wvlth2", ms.wvlth[2], 1.04, 0.005},
        {"trana1", ms.trana1, 0.285, 5e-4},
        {"taua1", ms.taua1, 0.628, 5e-4},
        {"trand1", ms.trand1, 0.323, 5e-4},
        {"ta125", ms.ta125, 0.50150, 5e-6},
        {"tad125", ms.tad125, 0.156, 5e-4},
        {"trana2", ms.trana2, 0.571, 5e-4},
        {"taua2", ms.taua2, 0.281, 5e-4},
        {"trand2", ms.trand2, 0.621, 5e-4},
        {"ta225", ms.ta225, 0.734, 5e-4},
        {"tad225", ms.tad225, 0.0690, 5e-5},
        {"betama", ms.betama, 0.600, 5e-4},
        {"ratio", ms.ratio, 4.24, 0.005},
        {"tau550", ms.tau550, 0.781, 5e-4},
        {"rsky1", ms.rsky1, 0.230, 5e-4},
        {"rsky2", ms.rsky2, 0.0875, 5e-5},
        {"enorm1", ms.enorm1, 122, 0.5},
        {"enorm2", ms.enorm2, 259, 0.5},
        {"edir1", ms.edir1, 60.9, 0.05},
        {"edif10", ms.edif10, 132, 0.5},
        {"edif20", ms.edif20, 56.2, 0.05},
        {"edif1", ms.edif1, 146, 0.5},
        {"edif2", ms.edif2, 61.3, 0.05},
        {"etot1", ms.etot1, 207, 0.5},
        {"etot2", ms.etot2, 191, 0.5},
        {"DNI", ms.DNI, 381, 0.5},
        // The sum of the rounded band values is 207.50 (often quoted as 208).
        {"Dif", ms.Dif, 207.50, 0.005},
        {"Glo", ms.Glo, 398, 0.5},
        {"enorm0", ms.enorm0, 881, 0.5},
        {"trana", ms.trana, 0.432, 5e-4},
        {"taua", ms.taua, 0.420, 5e-4},
        {"bb", ms.bb, 0.301, 5e-4},
        {"rib1", ms.rib1, 0.252, 5e-4},
        {"rig1", ms.rig1, 0.225, 5e-4},
        {"glum", ms.glum, 46.7, 0.05},
        {"blum", ms.blum, 15.4, 0.05},
        {"dlum", ms.dlum, 31.3, 0.05},
        {"rpb1", ms.rpb1, 0.944, 5e-4},
        {"rpg1", ms.rpg1, 0.902, 5e-4},
        {"bpar", ms.bpar, 57.5, 0.05},
        {"dpar", ms.dpar, 129, 0.5},
        {"gpar", ms.gpar, 187, 0.5},
    });
}

// Every result as the report shows it, for records that take the model through its branches.
// Expected strings come from an independent single-precision calculation, not from this
// program: tests/reference/model_reference.py rounds every stored value to float with numpy
// and evaluates each formula in double. `/usr/bin/python3 tests/reference/model_reference.py
// --check tests/model_test.cpp` works this table out again (ctest runs it); without --check
// it prints the digits of every record in the table, so a new record needs only its inputs.
TEST_F(Model, ReportedResultsMatchIndependentCalculation) {
    struct Case {
        const char *what;
        Record r;
        const char *want[10]; // tau550, taua, DNI, Dif, Glo, blum, dlum, bpar, dpar, gpar
    };
    const Case cases[] = {
        {"digits decided by float storage",
         {55.95f, 0.3f, 0.956f, 0.12f, 0.68f, 0.92f, 0.88f, 1.68f, 884.5f, 0.2f, 0.0002f},
         {"1.435527", "1.019962", "152.709198", "352.855896", "438.360260", "6.462718", "45.692490",
          "24.121895", "182.769592", "206.891495"}},
        {"reference record A",
         kRecordA,
         {"0.217535", "0.152567", "850.116577", "151.895294", "888.117798", "77.950745",
          "20.847267", "300.307556", "93.734436", "394.041992"}},
        {"reference record B",
         kRecordB,
         {"0.780802", "0.419701", "380.920349", "207.499603", "397.959747", "15.359555",
          "31.295376", "57.488377", "129.373016", "186.861389"}},
        {"clean air, low sun, ozone below trace, dry, fit air masses limited",
         {88, 0.005f, 0, 2.2f, 0.4f, 0.8f, 0.7f, 0, 700, 0.9f, 0.05f},
         {"0.000000", "-0.000000", "618.797424", "7.918622", "29.514339", "0.501741", "1.211737",
          "1.686253", "5.601165", "7.287418"}},
        {"turbid, steep band-1 exponent, flat band-2 exponent, much NO2",
         {75, 0.45f, 0.8f, 2.3f, 0.2f, 0.6f, 0.95f, 6.5f, 1050, 0.5f, 0.09f},
         {"0.901607", "0.853185", "19.456999", "92.942879", "97.978722", "0.091767", "7.583840",
          "0.473542", "30.924988", "31.398529"}},
        {"near the zenith, exponents either side of the fixed-coefficient switch",
         {0.3f, 0.25f, 0.05f, 1.3009f, 1.302f, 1, 0, 9.9f, 500, 0, 0},
         {"0.108897", "0.080924", "937.563477", "77.483040", "1015.033691", "115.369926",
          "10.167778", "449.300873", "51.727783", "501.028656"}},
        {"sun on the horizon",
         {90, 0.3f, 0.1f, 1.3f, 1.3f, 0.95f, 0.9f, 1.5f, 1013.25f, 0.2f, 0.0002f},
         {"0.217535", "0.064973", "2.556976", "0.000003", "0.000003", "-0.000000", "0.000000",
          "-0.000000", "0.000000", "0.000000"}},
        {"very turbid at 80 degrees: negative diffuse",
         {80, 0.3f, 1.1f, 1.3f, 1.3f, 0.95f, 0.9f, 1.5f, 1013.25f, 0.2f, 0.0002f},
         {"2.392881", "0.805384", "6.646072", "-24.397018", "-23.242939", "0.000018", "0.000000",
          "0.000229", "0.000000", "-9.256971"}},
        // Random records chosen so that, between them and the records above, keeping any one
        // stored value or named coefficient unrounded (where that can show at all in the
        // printed digits), or rounding 1 - tranr1 to float, changes a printed result.
        {"random record 1",
         {48.624321f, 0.580251992f, 0.674097419f, 0.788727224f, 2.5f, 0.979569018f, 0.805052459f,
          9.99999975e-05f, 1034.78662f, 0.892636657f, 0.0700229406f},
         {"3.004802", "0.809292", "297.102631", "572.581726", "768.964600", "2.850687", "78.606743",
          "10.853968", "307.869537", "318.723511"}},
        {"random record 2",
         {13.6517258f, 0.546903372f, 1.05663383f, 1.30089998f, 0.285951078f, 0.438885123f,
          0.844816983f, 4.09696388f, 619.535522f, 0.228508085f, 0.00475994637f},
         {"1.253626", "1.254626", "274.782654", "410.327423", "677.346985", "23.105562",
          "45.023735", "90.061295", "175.207962", "265.269257"}},
        {"random record 3",
         {84.6761322f, 0.233253211f, 0.100000001f, 0.713460624f, 0.220525518f, 0.847433329f,
          0.0386298969f, 0.391843557f, 522.283508f, 0.790660262f, 0.0791611522f},
         {"0.114092", "0.100434", "190.410568", "13.874139", "31.541462", "0.561714", "2.560617",
          "2.167034", "11.030965", "13.197999"}},
        {"random record 4",
         {72.7493668f, 0.305268705f, 0.375265509f, 0.0152085125f, 1.39082956f, 0.280045986f,
          0.723756552f, 7.30851793f, 1013.25f, 0.719262779f, 0.0540856346f},
         {"0.861886", "0.402967", "146.146149", "73.452377", "116.792328", "1.771587", "6.604690",
          "6.918257", "27.258089", "34.176346"}},
        {"random record 5",
         {87.2424927f, 0.353798002f, 0.00254599424f, 1.21963179f, 0.105252236f, 0.949999988f,
          0.697461247f, 5.57366133f, 568.577209f, 0.167051658f, 0.086872682f},
         {"0.002711", "0.002708", "300.206543", "6.512018", "20.954664", "0.660525", "1.000053",
          "2.224691", "4.837254", "7.061945"}},
        {"random record 6",
         {59.9718018f, 0.451300621f, 0.901171446f, 1.73739791f, 0.0744241774f, 0.702574849f, 0,
          6.22871971f, 300, 0.0676907152f, 0.0803669766f},
         {"0.942173", "1.043591", "98.424660", "123.998451", "173.252731", "2.999515", "27.584656",
          "11.437565", "110.134521", "121.572083"}},
        {"random record 7",
         {83.8569336f, 0.518348396f, 0.0534675196f, 2.5f, 0.0127018178f, 0.281419873f, 0.911266446f,
          1.98566484f, 730.35675f, 0.9435516f, 0.0920757204f},
         {"0.053875", "0.060018", "252.209915", "19.016050", "46.005409", "0.753290", "1.883596",
          "2.846719", "8.270521", "11.117240"}},
        {"random record 8",
         {28.7775154f, 0.183444381f, 0.762948394f, 1.25317967f, 1.36886454f, 0.969713926f,
          0.799636662f, 6.7923665f, 887.139648f, 0.813925624f, 0.0322228037f},
         {"1.729432", "1.025628", "271.393250", "581.881287", "819.756287", "13.304980",
          "92.259422", "50.984032", "360.736511", "411.720551"}},
        {"random record 9",
         {77.5935745f, 0.0104535408f, 0.317632228f, 0, 0.100000001f, 0.324864239f, 0.899999976f,
          3.84283471f, 1001.06616f, 0, 0.0794021264f},
         {"0.337201", "0.317262", "119.550415", "56.479153", "82.163948", "1.800093", "3.708381",
          "6.811583", "15.858932", "22.670515"}},
        {"random record 10",
         {76.4767685f, 0.417605013f, 1.10000002f, 0.976850927f, 2.43353248f, 0.180036172f, 1,
          0.895907938f, 724.492798f, 0.73344481f, 0.0768441781f},
         {"4.712252", "0.661941", "38.239502", "38.064152", "47.006065", "0.000008", "1.736126",
          "0.000223", "6.933931", "6.934154"}},
        {"random record 11",
         {80.6876144f, 0.00999999978f, 0.565104067f, 2.19487786f, 1.30089998f, 0.0373972543f,
          0.683680773f, 0, 500.614471f, 0.387288719f, 0.00683020055f},
         {"1.229959", "0.496430", "46.577797", "34.583618", "42.120708", "0.010897", "0.703825",
          "0.077116", "2.912856", "2.989972"}},
        {"random record 12",
         {68.175415f, 0, 0.213555247f, 0.903785229f, 1.09455824f, 0.888017535f, 0.933578134f,
          6.56164122f, 511.740143f, 0.730808973f, 0.00558161503f},
         {"0.410864", "0.283793", "395.771973", "149.821091", "296.955719", "14.993484",
          "22.117317", "56.506752", "93.411842", "149.918594"}},

        {"band-1 wavelength below zero: bb not a number",
         {89.5f, 0.3f, 1.1f, 0.05f, 1.0f, 0.9f, 0.9f, 2, 1013.25f, 0.2f, 0.0002f},
         {"2.000000", "0.241230", "0.002392", "-51.612507", "-51.612488", "0.000000", "0.000000",
          "0.000000", "0.000000", "-1.364697"}},
    };
    for (const Case &c : cases) {
        ms = ModelState{};
        run(c.r);
        const float got[10] = {ms.tau550, ms.taua, ms.DNI,  ms.Dif,  ms.Glo,
                               ms.blum,   ms.dlum, ms.bpar, ms.dpar, ms.gpar};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(shown(got[i]), c.want[i]) << c.what << ", result " << i;
    }
}

// ---- Whole driver: unusual atmospheres ----

TEST_F(Model, CleanAtmosphereHasNoAerosolTerms) {
    Record r = kRecordA;
    r.beta = 0;
    run(r);
    EXPECT_EQ(ms.beta1, 0.0f);
    EXPECT_EQ(ms.beta2, 0.0f);
    EXPECT_EQ(ms.betama, 0.0f);
    EXPECT_EQ(ms.ba, 1.0f);
    for (float v : {ms.trana1, ms.trana2, ms.trand1, ms.trand2, ms.ta125, ms.ta225})
        EXPECT_EQ(v, 1.0f);
    for (float v : {ms.taua1, ms.taua2, ms.tad125, ms.tad225, ms.edifa1, ms.edifa2, ms.tau550})
        EXPECT_EQ(v, 0.0f);
    // The broadband depth is -ln(1)/masa: a zero with the sign bit set.
    EXPECT_EQ(ms.trana, 1.0f);
    EXPECT_EQ(ms.taua, 0.0f);
    EXPECT_TRUE(std::signbit(ms.taua));
    expect_quoted({
        {"ratio", ms.ratio, 25.3, 0.05},
        {"edif10", ms.edif10, 47.8, 0.05},
        {"edif20", ms.edif20, 3.12, 0.005},
        {"DNI", ms.DNI, 1010, 5},
        {"Dif", ms.Dif, 64.3, 0.05},
        {"Glo", ms.Glo, 942, 0.5},
    });
}

TEST_F(Model, VeryTurbidLowSunGivesNegativeDiffuse) {
    Record r = kRecordA;
    r.z = 80;
    r.beta = 1.1f;
    run(r);
    EXPECT_LT(ms.ratio, 0);
    expect_quoted({
        {"betama", ms.betama, 6.27, 0.005},
        {"ratio", ms.ratio, -0.532, 5e-4},
        {"edifa1", ms.edifa1, -11.8, 0.05},
        {"edifa2", ms.edifa2, -11.7, 0.05},
        {"Dif", ms.Dif, -24.4, 0.05},
        {"Glo", ms.Glo, -23.2, 0.05},
        {"DNI", ms.DNI, 6.65, 0.005},
    });
}

TEST_F(Model, SunOnTheHorizonUsesTheTinyNegativeCosine) {
    Record r = kRecordA;
    r.z = 90;
    run(r);
    EXPECT_LT(ms.zcos, 0);
    EXPECT_GT(ms.zcos, -1e-7);
    for (float v : {ms.ehor1, ms.ehor2, ms.edir1, ms.edir2})
        EXPECT_LT(v, 0);
    for (float v : {ms.edif1, ms.edif2, ms.etot1, ms.etot2, ms.Dif, ms.Glo, ms.blum, ms.bpar})
        EXPECT_LT(std::fabs(v), 1e-5);
    EXPECT_NEAR(ms.DNI, 2.56, 0.005);
    // Very long aerosol path: the band transmittances sit on their floor.
    EXPECT_EQ(ms.trana1, 0.00001f);
    EXPECT_NEAR(ms.taua1, std::log(100000.0) / ms.masa, 1e-6);
}

TEST_F(Model, BlackGroundReflectsNothing) {
    Record r = kRecordB;
    r.rog = 0;
    run(r);
    EXPECT_EQ(ms.r1, 0.0f);
    EXPECT_EQ(ms.r2, 0.0f);
    EXPECT_EQ(ms.edifd1, 0.0f);
    EXPECT_EQ(ms.edifd2, 0.0f);
    EXPECT_EQ(ms.edif1, ms.edif10);
    EXPECT_EQ(ms.edif2, ms.edif20);
}

// Each fit limits the air mass in its own way: 6 for the sky albedo, 11 for illuminance,
// 15 for PAR.
TEST_F(Model, LowSunLimitsTheFitAirMasses) {
    Record r = kRecordA;
    r.z = 88;
    run(r);
    EXPECT_GT(ms.am, 15);
    EXPECT_EQ(ms.am6, 6.0f);
    EXPECT_EQ(ms.x, 11.0f);
    EXPECT_EQ(ms.y, 15.0f);

    ms = ModelState{};
    r.z = 85; // am about 10.3
    run(r);
    EXPECT_EQ(ms.am6, 6.0f);
    EXPECT_EQ(ms.x, ms.am);
    EXPECT_EQ(ms.y, ms.am);
}

// The whole driver orders its steps for speed; every value that a procedure of model.h forms
// must still have the bits of that procedure run on its own, in turn, from the same record:
// no step may read a value before the step that forms it. The records take both branches of
// every test in the steps (clean and turbid air, exponents at and away from 1.3, the diffuse
// factor's two branches, an ozone trace, no water, a low sun).
TEST_F(Model, TheDriverFormsWhatItsProceduresFormInTurn) {
    const Record records[] = {
        kRecordA,
        kRecordB,
        {0, 0.3f, 0, 1.3f, 1.3f, 0.95f, 0.9f, 1.5f, 1013.25f, 0.2f, 0.0002f},
        {75, 0.005f, 0.4f, 1.1f, 1.3f, 0.9f, 0.8f, 0, 850, 0.5f, 0},
        {89, 0.4f, 1.1f, 2.0f, 0.5f, 0.7f, 0.6f, 4, 1050, 0.1f, 0.001f},
        {45, 0.25f, 0.05f, 1.2995f, 1.3004f, 0.99f, 0.95f, 0.2f, 700, 0.9f, 0.0001f},
    };
    const auto bits = [](float v) {
        std::uint32_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (const Record &r : records) {
        ms = ModelState{};
        run(r);
        const ModelState whole = ms;
        ms = ModelState{};
        load(r);
        ms.amd2 = f32(static_cast<double>(ms.amd) * ms.amd);
        band_turbidity(ms);
        air_masses(ms);
        gas_transmittances_band1(ms);
        gas_transmittances_band2(ms);
        wavelength_fit_coefficients(ms);
        aerosol_wavelengths(ms);
        aerosol_transmittances(ms);
        optical_depth_550(ms);
        const std::string at = "record at " + shown(r.z) + " deg, beta " + shown(r.beta);
#define SAME_BITS(field)                                                                           \
    EXPECT_EQ(bits(ms.field), bits(whole.field)) << #field << " " << shown(ms.field) << ", " << at
        SAME_BITS(beta1);
        SAME_BITS(beta2);
        SAME_BITS(am);
        SAME_BITS(am2);
        SAME_BITS(masr);
        SAME_BITS(masr2);
        SAME_BITS(masw);
        SAME_BITS(masw2);
        SAME_BITS(maso);
        SAME_BITS(maso2);
        SAME_BITS(masa);
        SAME_BITS(tranr1);
        SAME_BITS(trang1);
        SAME_BITS(trano1);
        SAME_BITS(trann1);
        SAME_BITS(tranw1);
        SAME_BITS(tnp1);
        SAME_BITS(twp1);
        SAME_BITS(tranr2);
        SAME_BITS(trang2);
        SAME_BITS(tranw2);
        SAME_BITS(twp2);
        SAME_BITS(al1[1]);
        SAME_BITS(al3[2]);
        SAME_BITS(betam1);
        SAME_BITS(betam2);
        SAME_BITS(wvlth[1]);
        SAME_BITS(wvlth[2]);
        SAME_BITS(trana1);
        SAME_BITS(trana2);
        SAME_BITS(taua1);
        SAME_BITS(taua2);
        SAME_BITS(trand1);
        SAME_BITS(trand2);
        SAME_BITS(ta125);
        SAME_BITS(tad125);
        SAME_BITS(ta225);
        SAME_BITS(tad225);
        SAME_BITS(ratio);
        SAME_BITS(tau550);
#undef SAME_BITS
    }
}

// ---- Air masses ----

// Figures at 60 and 90 degrees from the independent single-precision calculation.
TEST_F(Model, AirMasses) {
    struct Case {
        float z;
        double am, masw, maso, masa, tol;
    };
    const Case cases[] = {
        {0, 1, 1, 1, 1, 0},
        {60, 1.9949, 1.9992, 1.9879, 1.9987, 5e-5},
        {90, 38.18, 72.22, 14.41, 68.55, 0.005},
    };
    for (const Case &c : cases) {
        ms = ModelState{};
        ms.z = c.z;
        ms.p = 911.925f;
        record_geometry(ms);
        air_masses(ms);
        EXPECT_NEAR(ms.am, c.am, c.tol) << c.z;
        EXPECT_NEAR(ms.masw, c.masw, c.tol) << c.z;
        EXPECT_NEAR(ms.maso, c.maso, c.tol) << c.z;
        EXPECT_NEAR(ms.masa, c.masa, c.tol) << c.z;
        EXPECT_EQ(ms.masr, f32(static_cast<double>(ms.pp0) * ms.am)) << c.z;
        EXPECT_EQ(ms.am2, f32(static_cast<double>(ms.am) * ms.am)) << c.z;
    }
}

// Near the zenith the formulas give values just below 1, which are raised to 1: the total air
// mass up to about 1.03 degrees, the others only up to about a third of a degree.
TEST_F(Model, AirMassesNeverFallBelowOne) {
    struct Case {
        float z;
        bool am_is_one, masa_is_one;
    };
    const Case cases[] = {
        {0.3f, true, true},  {0.35f, true, true},  {0.36f, true, false},
        {0.5f, true, false}, {1.03f, true, false}, {1.04f, false, false},
    };
    for (const Case &c : cases) {
        ms = ModelState{};
        ms.z = c.z;
        ms.p = 1013.25f;
        record_geometry(ms);
        air_masses(ms);
        if (c.am_is_one)
            EXPECT_EQ(ms.am, 1.0f) << c.z;
        else
            EXPECT_GT(ms.am, 1.0f) << c.z;
        if (c.masa_is_one)
            EXPECT_EQ(ms.masa, 1.0f) << c.z;
        else
            EXPECT_GT(ms.masa, 1.0f) << c.z;
        if (c.z <= 0.3f) {
            EXPECT_EQ(ms.masw, 1.0f);
            EXPECT_EQ(ms.maso, 1.0f);
        }
    }
}

// ---- Band transmittances ----

class Transmittance : public Model {
  protected:
    // Sun at the zenith at standard pressure with the given absorbers.
    void zenith(float uo, float un, float w) {
        ms.z = 0;
        ms.p = 1013.25f;
        ms.uo = uo;
        ms.un = un;
        ms.w = w;
        ms.amd2 = f32(static_cast<double>(ms.amd) * ms.amd);
        record_geometry(ms);
        air_masses(ms);
        gas_transmittances_band1(ms);
        gas_transmittances_band2(ms);
    }
};

TEST_F(Transmittance, AtTheZenith) {
    zenith(0.3f, 0.0002f, 1.4f);
    EXPECT_EQ(ms.masr, 1.0f);
    expect_quoted({
        {"tranr1", ms.tranr1, 0.823, 5e-4},
        {"trang1", ms.trang1, 0.996, 5e-4},
        {"trano1", ms.trano1, 0.968, 5e-4},
        {"tranr2", ms.tranr2, 0.990, 5e-4},
        {"trang2", ms.trang2, 0.976, 5e-4},
        {"tranw2", ms.tranw2, 0.788, 5e-4},
        {"twp2", ms.twp2, 0.753, 5e-4},
    });
    // Band 2 has no ozone or NO2 absorption.
    EXPECT_EQ(ms.trano2, 1.0f);
    EXPECT_EQ(ms.trann2, 1.0f);
    EXPECT_EQ(ms.tnp2, 1.0f);
}

// Ozone absorbs only above 0.01 atm-cm: a typed 0.01 is stored just below it.
TEST_F(Transmittance, OzoneTraceIsIgnored) {
    for (float uo : {0.0f, 0.01f}) {
        zenith(uo, 0.0002f, 1.4f);
        EXPECT_EQ(ms.trano1, 1.0f) << uo;
    }
    zenith(0.0101f, 0.0002f, 1.4f);
    EXPECT_LT(ms.trano1, 1.0f);
}

TEST_F(Transmittance, NoNitrogenDioxideOrWaterGivesOne) {
    zenith(0.3f, 0, 0);
    for (float v : {ms.trann1, ms.tnp1, ms.tranw1, ms.twp1, ms.tranw2, ms.twp2})
        EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(ms.un2, 0.0f);
    EXPECT_EQ(ms.w2, 0.0f);
}

// With much NO2 and a long water-vapour path the NO2 fit rises above 1 and is capped there,
// while the diffuse path keeps its absorption.
TEST_F(Transmittance, NitrogenDioxideCappedAtOne) {
    ms.masr = 1;
    ms.masr2 = 1;
    ms.un = 0.1f;
    ms.un2 = f32(static_cast<double>(ms.un) * ms.un);
    ms.masw = 50;
    ms.masw2 = 2500;
    ms.amd2 = f32(static_cast<double>(ms.amd) * ms.amd);
    gas_transmittances_band1(ms);
    EXPECT_EQ(ms.trann1, 1.0f);
    EXPECT_NEAR(ms.tnp1, 0.728, 5e-4);
}

// ---- Aerosol optics ----

// The fixed coefficients hold for an exponent within 0.001 of 1.3 (compared in double).
TEST_F(Model, FixedWavelengthCoefficientsNearOnePointThree) {
    ms.alfa1 = 1.3009f;
    ms.alfa2 = 1.2991f;
    wavelength_fit_coefficients(ms);
    EXPECT_EQ(ms.al0[1], 0.544474f);
    EXPECT_EQ(ms.al1[1], 0.00877874f);
    EXPECT_EQ(ms.al2[1], 0.196771f);
    EXPECT_EQ(ms.al3[1], 0.294559f);
    EXPECT_EQ(ms.al0[2], 1.038076f);
    EXPECT_EQ(ms.al1[2], -0.105559f);
    EXPECT_EQ(ms.al2[2], 0.0643067f);
    EXPECT_EQ(ms.al3[2], -0.109243f);

    // Just outside the window the fits run; they agree closely with the fixed values.
    ms.alfa1 = 1.302f;
    ms.alfa2 = 1.302f;
    wavelength_fit_coefficients(ms);
    EXPECT_NE(ms.al0[1], 0.544474f);
    EXPECT_NE(ms.al0[2], 1.038076f);
    EXPECT_NEAR(ms.al0[1], 0.544474, 1e-4);
    EXPECT_NEAR(ms.al1[1], 0.00877874, 1e-3);
    EXPECT_NEAR(ms.al2[1], 0.196771, 1e-3);
    EXPECT_NEAR(ms.al3[1], 0.294559, 1e-3);
    EXPECT_NEAR(ms.al0[2], 1.038076, 1e-3);
    EXPECT_NEAR(ms.al1[2], -0.105559, 1e-3);
    EXPECT_NEAR(ms.al2[2], 0.0643067, 1e-3);
    EXPECT_NEAR(ms.al3[2], -0.109243, 1e-3);
}

// beta1 is converted only when the exponents, as stored, differ by more than 0.001.
TEST_F(Model, BandOneTurbidityFollowsTheExponentDifference) {
    ms.beta = 0.3f;
    ms.alfa1 = 1.3005f;
    ms.alfa2 = 1.3f;
    band_turbidity(ms);
    EXPECT_EQ(ms.beta1, 0.3f);
    EXPECT_EQ(ms.beta2, 0.3f);

    ms.alfa1 = 1.3011f;
    band_turbidity(ms);
    EXPECT_GT(std::fabs(ms.difal), 0.001);
    EXPECT_EQ(ms.beta1, f32(0.3f * std::pow(0.7, static_cast<double>(ms.difal))));
    EXPECT_NE(ms.beta1, 0.3f);
}

TEST_F(Model, DiffuseFactorBranches) {
    // At 0.2 the linear branch: 4.7488 - 0.84236 * 0.2.
    ms.betama = 0.2f;
    aerosol_transmittances(ms);
    EXPECT_NEAR(ms.ratio, 4.580328, 5e-7);
    // Just below, the exponential branch meets it.
    ms.betama = 0.19f;
    aerosol_transmittances(ms);
    EXPECT_NEAR(ms.ratio, 4.58033, 5e-6);
    // Far above, the linear branch goes negative without a floor.
    ms.betama = f32(5.70f * static_cast<double>(1.1f));
    aerosol_transmittances(ms);
    EXPECT_NEAR(ms.ratio, -0.533, 5e-4);
}

// The band-2 wavelength fit has a denominator linear in alm2 that can reach zero; nothing
// guards it, and the transmittance step takes the infinite wavelength as it comes.
TEST_F(Model, BandTwoWavelengthDenominatorIsUnguarded) {
    ms.masa = 1;
    ms.beta = 1;
    ms.beta2 = 6.389056f; // ln(1 + beta2) rounds to exactly 2
    ms.al0[2] = 1;
    ms.al3[2] = -0.5f;
    ms.alfa2 = 0.5f;
    aerosol_wavelengths(ms);
    EXPECT_EQ(ms.alm2, 2.0f);
    EXPECT_TRUE(std::isinf(ms.wvlth[2]));
    aerosol_transmittances(ms);
    EXPECT_EQ(ms.trana2, 1.0f);
    EXPECT_EQ(ms.taua2, 0.0f);
}

// A transmittance that is not a number (negative wavelength to a fractional power) falls to
// the floor like one that underflows.
TEST_F(Model, AerosolTransmittanceFloor) {
    ms.beta = 1;
    ms.masa = 2;
    ms.alfa1 = 0.5f;
    ms.alfa2 = 1.3f;
    ms.pi01 = 0.9f;
    ms.pi02 = 0.9f;
    ms.wvlth[1] = -0.4f; // pow gives not a number
    ms.wvlth[2] = 1.0f;
    ms.betam1 = 1;
    ms.betam2 = 40; // exp(-40) is below the floor
    aerosol_transmittances(ms);
    EXPECT_EQ(ms.trana1, 0.00001f);
    EXPECT_EQ(ms.trana2, 0.00001f);
    EXPECT_NEAR(ms.taua1, std::log(100000.0) / 2, 1e-6);
    EXPECT_EQ(ms.taua1, ms.taua2);
}

// The two bands' aerosol steps run side by side; each band's values are those of its own
// inputs alone, as band_aerosol and the single-band formulas give them, with every input
// different between the bands.
TEST_F(Model, EachBandTakesItsOwnAerosolInputs) {
    ms.beta = 0.3f;
    ms.masa = 1.7f;
    ms.alfa1 = 0.8f;
    ms.alfa2 = 1.9f;
    ms.pi01 = 0.95f;
    ms.pi02 = 0.7f;
    ms.wvlth[1] = 0.55f;
    ms.wvlth[2] = 1.2f;
    ms.betam1 = 0.4f;
    ms.betam2 = 0.9f;
    ms.betama = 0.15f; // the exponential branch of the diffuse factor, with its own calls
    aerosol_transmittances(ms);
    const BandAerosol b1 = band_aerosol(0.4f, 0.55f, 0.8f, 0.95f, 1.7f);
    const BandAerosol b2 = band_aerosol(0.9f, 1.2f, 1.9f, 0.7f, 1.7f);
    EXPECT_NE(b1.trana, b2.trana);
    EXPECT_EQ(ms.trana1, b1.trana);
    EXPECT_EQ(ms.taua1, b1.taua);
    EXPECT_EQ(ms.trand1, b1.trand);
    EXPECT_EQ(ms.trana2, b2.trana);
    EXPECT_EQ(ms.taua2, b2.taua);
    EXPECT_EQ(ms.trand2, b2.trand);
    EXPECT_EQ(ms.ta125, f32(std::pow(static_cast<double>(b1.trana), 0.55)));
    EXPECT_EQ(ms.ta225, f32(std::pow(static_cast<double>(b2.trana), 0.55)));
    EXPECT_EQ(ms.tad125, f32(1 - std::pow(static_cast<double>(b1.trand), 0.15)));
    EXPECT_EQ(ms.tad225, f32(1 - std::pow(static_cast<double>(b2.trand), 0.15)));
    EXPECT_EQ(ms.ratio, f32(aerosol_diffuse_factor(0.15f)));
    // Band 1 by hand: exp(-betam / wvlth^alfa), its depth -ln(trana) / masa, then
    // exp(-masa taua pi0).
    const double t = std::exp(-0.4 / std::pow(0.55, 0.8));
    EXPECT_NEAR(ms.trana1, t, 1e-7);
    EXPECT_NEAR(ms.taua1, -std::log(t) / 1.7, 1e-6);
    EXPECT_NEAR(ms.trand1, std::exp(std::log(t) * 0.95), 1e-6);
}

// ---- Broadband aerosol optical depth ----

TEST_F(Model, BroadbandTransmittanceLimits) {
    struct Case {
        const char *what;
        float ebn, enorm1, enorm2;
        float trana, taua;
    };
    const Case cases[] = {
        {"ratio below the floor", 1e-7f, 1, 0, 0.000001f,
         f32(-std::log(static_cast<double>(0.000001f)) / 2)},
        {"no beam at all: not a number", 0, 0, 0, std::numeric_limits<float>::quiet_NaN(), 9.99f},
    };
    for (const Case &c : cases) {
        ms = ModelState{};
        ms.ebn = c.ebn;
        ms.enorm1 = c.enorm1;
        ms.enorm2 = c.enorm2;
        ms.trana1 = 1;
        ms.trana2 = 1;
        ms.masa = 2;
        broadband_aod(ms);
        if (std::isnan(c.trana))
            EXPECT_TRUE(std::isnan(ms.trana)) << c.what;
        else
            EXPECT_EQ(ms.trana, c.trana) << c.what;
        EXPECT_EQ(ms.taua, c.taua) << c.what;
    }
}

// ---- Illuminance and PAR ----

class Derived : public Model {
  protected:
    // bb equals beta1 when alfa1 is 1.3.
    void with(float am, float bb, float edir1 = 300, float etot1 = 400) {
        ms.am = am;
        ms.beta1 = bb;
        ms.alfa1 = 1.3f;
        ms.wvlth[1] = 0.55f;
        ms.edir1 = edir1;
        ms.etot1 = etot1;
        horizontal_illuminance(ms);
        horizontal_par(ms);
    }
};

TEST_F(Derived, FitCoefficientsAtUnitAirMass) {
    with(1, 0);
    EXPECT_EQ(ms.bb, 0.0f);
    expect_quoted({
        {"xa0", ms.xa0, 0.233, 5e-4},
        {"xa1", ms.xa1, 0.0368, 5e-5},
        {"xa2", ms.xa2, -0.0370, 5e-5},
        {"xa3", ms.xa3, 0.0594, 5e-5},
        {"xc0", ms.xc0, 0.221, 5e-4},
        {"xc1", ms.xc1, -0.0837, 5e-5},
        {"xc2", ms.xc2, 0.00121, 5e-6},
        {"xc3", ms.xc3, -0.388, 5e-4},
        {"ya0", ms.ya0, 0.913, 5e-4},
        {"ya1", ms.ya1, 0.00592, 5e-6},
        {"ya2", ms.ya2, 0.227, 5e-4},
        {"ya3", ms.ya3, 0.261, 5e-4},
        {"yc0", ms.yc0, 0.883, 5e-4},
        {"yc1", ms.yc1, -0.0265, 5e-5},
        {"yc2", ms.yc2, -0.0746, 5e-5},
        {"yc3", ms.yc3, -0.100, 5e-4},
    });
    // A turbidity of 0 leaves the constant terms.
    EXPECT_EQ(ms.rib1, ms.xa0);
    EXPECT_EQ(ms.rig1, ms.xc0);
    EXPECT_EQ(ms.rpb1, ms.ya0);
    EXPECT_EQ(ms.rpg1, ms.yc0);
}

TEST_F(Derived, AirMassLimitsOfTheFits) {
    with(20, 0.2f);
    const float xa0 = ms.xa0, xc3 = ms.xc3, ya0 = ms.ya0, yc3 = ms.yc3;
    with(11, 0.2f);
    EXPECT_EQ(ms.xa0, xa0);
    EXPECT_EQ(ms.xc3, xc3);
    with(15, 0.2f);
    EXPECT_EQ(ms.ya0, ya0);
    EXPECT_EQ(ms.yc3, yc3);
    with(13, 0.2f);
    EXPECT_EQ(ms.x, 11.0f);
    EXPECT_EQ(ms.y, 13.0f);
}

// bb is the band-1 turbidity for the fixed exponent 1.3 at the effective wavelength, with
// the exponent 1.3 - alfa1 formed in double. Expected value from the independent
// single-precision calculation; an exponent rounded to float first gives 0x1.353dc2p-2.
TEST_F(Derived, TurbidityForTheFixedExponent) {
    ms.am = 2;
    ms.beta1 = 0.4f;
    ms.alfa1 = 0.8f;
    ms.wvlth[1] = 0.57f;
    horizontal_illuminance(ms);
    EXPECT_EQ(ms.bb, 0x1.353dcp-2f);
    EXPECT_EQ(ms.bb2, f32(static_cast<double>(ms.bb) * ms.bb));
}

// Each factor has a lower and an upper limit; a fit past the zero of its denominator, or a
// bb that is not a number, ends on the lower limit.
TEST_F(Derived, EfficacyAndConversionFactorLimits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *what;
        float am, bb;
        float rib1, rig1, rpb1, rpg1; // limited value; -1 where the case does not reach a limit
    };
    const Case cases[] = {
        {"global efficacy above 0.3", 1, 2.3f, -1, 0.3f, -1, -1},
        {"global efficacy past its pole", 1, 2.6f, -1, 0.05f, -1, -1},
        {"beam efficacy below 0", 1, 3.1f, 0, -1, -1, -1},
        {"global PAR factor above 1.2", 1, 3.0f, -1, -1, -1, 1.2f},
        {"global PAR factor past its pole", 1, 3.2f, -1, -1, -1, 0.3f},
        {"beam PAR factor below 0", 4.2f, 5.5f, -1, -1, 0, -1},
        {"bb not a number", 1, nan, 0, 0.05f, 0, 0.3f},
    };
    for (const Case &c : cases) {
        ms = ModelState{};
        with(c.am, c.bb);
        if (c.rib1 >= 0) {
            EXPECT_EQ(ms.rib1, c.rib1) << c.what;
        }
        if (c.rig1 >= 0) {
            EXPECT_EQ(ms.rig1, c.rig1) << c.what;
        }
        if (c.rpb1 >= 0) {
            EXPECT_EQ(ms.rpb1, c.rpb1) << c.what;
        }
        if (c.rpg1 >= 0) {
            EXPECT_EQ(ms.rpg1, c.rpg1) << c.what;
        }
    }
}

TEST_F(Derived, NotANumberTurbidityLeavesTheLowerLimits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    with(1, nan, 300, 400);
    EXPECT_EQ(ms.blum, 0.0f);
    EXPECT_EQ(ms.dlum, f32(400 * static_cast<double>(0.05f)));
    EXPECT_EQ(ms.bpar, 0.0f);
    EXPECT_EQ(ms.gpar, f32(400 * static_cast<double>(0.3f)));
    EXPECT_EQ(ms.dpar, ms.gpar);
}

// Only the diffuse values are floored at 0; the beam and global products are not limited.
TEST_F(Derived, OnlyDiffuseIsFloored) {
    with(1, 0.1f, -1e-6f, -0.5f);
    EXPECT_LT(ms.blum, 0);
    EXPECT_LT(ms.bpar, 0);
    EXPECT_LT(ms.gpar, 0);
    EXPECT_EQ(ms.dlum, 0.0f);
    EXPECT_EQ(ms.dpar, 0.0f);
}

// ---- Formulas called directly ----
// Each formula takes its inputs as arguments. Exact expected values: the same formulas in
// tests/reference/model_reference.py, printed by its --formulas option.

TEST(Formulas, AirMass) {
    struct Coefficients {
        double a, b, c, d;
    };
    const Coefficients am{0.48353, 0.095846, 96.741, 1.754}, masw{0.10648, 0.11423, 93.781, 1.9203},
        maso{1.0651, 0.6379, 101.8, 2.2694}, masa{0.16851, 0.18198, 95.318, 1.9542};
    struct Case {
        float z, zcos;
        float am, masw, maso, masa;
    };
    const Case cases[] = {
        // The zenith: all exactly 1.
        {0, 1, 1, 1, 1, 1},
        // Half a degree: the total air mass formula dips below 1 and is raised to 1.
        {0.5f, 0.999961913f, 1, 1.00002182f, 1.00001884f, 1.00001776f},
        {60, 0.5f, 1.99486518f, 1.99921155f, 1.98792171f, 1.99866068f},
        // On the horizon the stored cosine is a tiny negative number, used as it is.
        {90, -4.37113883e-08f, 38.1815414f, 72.223465f, 14.4054766f, 68.5488205f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.z);
        auto mass = [&c](const Coefficients &k) {
            return f32(air_mass(c.z, c.zcos, k.a, k.b, k.c, k.d));
        };
        EXPECT_EQ(mass(am), c.am);
        EXPECT_EQ(mass(masw), c.masw);
        EXPECT_EQ(mass(maso), c.maso);
        EXPECT_EQ(mass(masa), c.masa);
    }
}

TEST(Formulas, BandAerosol) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *what;
        float betam, wvlth, alfa, pi0, masa;
        float trana, taua, trand;
    };
    const Case cases[] = {
        {"band 1 of reference record A", 0.115f, 0.546f, 1.3f, 0.95f, 1.15f, 0.776817381f,
         0.219608694f, 0.786688864f},
        {"band 2 of a turbid record", 0.6f, 1.04f, 1.6f, 0.85f, 2, 0.569210351f, 0.281752616f,
         0.619415224f},
        // exp(-40) lies below the floor, and a negative wavelength to a fractional power is not
        // a number: both end on the floor.
        {"underflow", 40, 1, 1.3f, 0.9f, 2, 0.00001f, 5.75646257f, 3.16227961e-05f},
        {"not a number", 1, -0.4f, 0.5f, 0.9f, 2, 0.00001f, 5.75646257f, 3.16227961e-05f},
        // An infinite wavelength (the band-2 pole) or a negative turbidity lets everything
        // through.
        {"infinite wavelength", 1, inf, 0.5f, 0.9f, 2, 1, 0, 1},
        {"negative turbidity", -0.1f, 1, 1.3f, 0.9f, 2, 1, 0, 1},
    };
    for (const Case &c : cases) {
        const BandAerosol b = band_aerosol(c.betam, c.wvlth, c.alfa, c.pi0, c.masa);
        EXPECT_EQ(b.trana, c.trana) << c.what;
        EXPECT_EQ(b.taua, c.taua) << c.what;
        EXPECT_EQ(b.trand, c.trand) << c.what;
    }
    // A transmittance of 1 gives -ln(1)/masa, a zero with the sign bit set.
    EXPECT_TRUE(std::signbit(band_aerosol(-0.1f, 1, 1.3f, 0.9f, 2).taua));
}

TEST(Formulas, AerosolDiffuseFactor) {
    struct Case {
        float betama, ratio;
    };
    const Case cases[] = {
        {0, 25.2775631f},       {0.1f, 4.71377516f}, {0.19f, 4.5803299f},
        {0.2f, f32(4.580328)},  {0.6f, 4.24338388f}, // linear from 0.2 on
        {6.27f, -0.532797158f},                      // negative, without a floor
    };
    for (const Case &c : cases)
        EXPECT_EQ(f32(aerosol_diffuse_factor(c.betama)), c.ratio) << c.betama;
}

TEST(Formulas, ForwardScatteringAndSkyAlbedos) {
    // A clean atmosphere has no aerosol forward scattering to reduce.
    EXPECT_EQ(aerosol_forward_scattering(0, 0.5f), 1.0);
    EXPECT_EQ(f32(aerosol_forward_scattering(0.1f, 0.866025388f)), 0.897733986f);
    EXPECT_EQ(f32(rayleigh_forward_scattering1(1, 1)), 0.461052686f);
    EXPECT_EQ(f32(rayleigh_forward_scattering1(2, 4)), 0.458543003f);

    struct Case {
        float alfa, beta, rsky1, rsky2;
    };
    const Case cases[] = {
        {1.3f, 0.1f, 0.178471148f, 0.0378045328f},
        {0.8f, 0.398878008f, 0.237565115f, 0.0776392743f},
        {2.5f, 1.1f, 0.345730513f, 0.220223397f}, // the largest admitted exponent and turbidity
    };
    for (const Case &c : cases) {
        EXPECT_EQ(f32(sky_albedo1(c.alfa, c.beta)), c.rsky1) << c.alfa;
        EXPECT_EQ(f32(sky_albedo2(c.alfa, c.beta)), c.rsky2) << c.alfa;
    }
}

// The band-1 correction squares beta itself and limits the air mass to 6.
TEST(Formulas, SkyAlbedoCorrection) {
    struct Case {
        float beta, am;
        float bet22, am6, r1a0, r1a1, r1corr;
    };
    const Case cases[] = {
        {0, 1, 0, 1, 0.0225499999f, 0.0447730012f, 0.957145691f},
        {0.1f, 1.15f, 0.0100000007f, 1.15f, 0.0314268135f, 0.0425428562f, 0.957851827f},
        {0.3f, 6, 0.0900000036f, 6, 0.0283268336f, 0.0314141288f, 0.960579574f},
        {1.1f, 38.2f, 1.21000004f, 6, -0.030329261f, -0.0317621492f, 1.04809153f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "beta " << c.beta << " am " << c.am);
        const SkyAlbedoCorrection k = sky_albedo_correction(c.beta, c.am);
        EXPECT_EQ(k.bet22, c.bet22);
        EXPECT_EQ(k.am6, c.am6);
        EXPECT_EQ(k.r1a0, c.r1a0);
        EXPECT_EQ(k.r1a1, c.r1a1);
        EXPECT_EQ(k.r1corr, c.r1corr);
    }
}

TEST(Formulas, GroundSkyReflection) {
    struct Case {
        float rsky, rog, edir, edif0;
        float r, edifd, edif, etot;
    };
    const Case cases[] = {
        // Half the light comes back: the series doubles the light on the ground.
        {0.5f, 1, 300, 100, 0.5f, 400, 500, 800},
        // A black ground reflects nothing.
        {0.2f, 0, 300, 100, 0, 0, 100, 400},
        {0.171f, 0.2f, 327, 103, 0.0342000015f, 15.2267561f, 118.226753f, 445.226746f},
        {0.0875f, 0.3f, 60.9f, 132, 0.026250001f, 5.20012856f, 137.200134f, 198.100128f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rsky);
        const GroundSkyReflection g = ground_sky_reflection(c.rsky, c.rog, c.edir, c.edif0);
        EXPECT_EQ(g.r, c.r);
        EXPECT_EQ(g.edifd, c.edifd);
        EXPECT_EQ(g.edif, c.edif);
        EXPECT_EQ(g.etot, c.etot);
    }
}

// Each coefficient goes with its own stored power, which need not be an exact power of x.
TEST(Formulas, FitPolynomials) {
    const double c5[6] = {1, 10, 100, 1000, 10000, 100000};
    EXPECT_EQ(poly5(c5, 2, 5, 7, 11, 13), 1 + 20 + 500 + 7000 + 110000 + 1300000.0);
    const double c3[6] = {1, 2, 3, 4, 0.5, 0.25};
    EXPECT_EQ(rational3(c3, 2, 5, 7), (1 + 4 + 15 + 28) / (1 + 1 + 1.25));
}

} // namespace
