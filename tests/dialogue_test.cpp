// The start-up dialogue, the per-record prompts, the record test and the silent defaults,
// run on in-memory answers.
#include "console_texts.h"
#include "dialogue/program.h"
#include "dialogue_fixture.h"
#include "record/record_steps.h"
#include "record/run_limits.h"

#include <cmath>
#include <map>
#include <vector>

using namespace clearsky::detail;

namespace {

// ---------------------------------------------------------------- run configuration

struct ConfigCase {
    const char *name;
    const char *answers;
    // The prompts in the order they must be written. They are joined into one string for the
    // comparison, so a missing, extra or swapped prompt fails the case. Each row's answers hold
    // one number for each prompt listed here.
    std::vector<const char *> prompts;
};

// Adds nothing to the fixture. It gives these tests their own suite name while sharing the
// in-memory streams and the fresh `ms`.
class RunConfiguration : public DialogueTest {};

// Each row traces the switches through the answers. In the third row idata 0, iwater 0 and ipress
// 1 let the pressure be typed once, and its prompt comes after the one for un. In the second row
// ipress is 1 as well, but idata and iwater are 1, so no pressure prompt appears.
TEST_F(RunConfiguration, AsksExactlyThePromptsItsSwitchesSelect) {
    const ConfigCase cases[] = {
        {"all per record", "0 0 0 0 0 0.0002", {kIdata, kIwater, kIpress, kIaer, kIalbdo, kUn}},
        {"everything at start-up but pressure",
         "1 0 40 -3 0.5 1 1 1 1 1.3 1.3 0.95 0.9 1 0.2 0.0002",
         {kIdata, kJhour, kLatit, kLongit, kAltit, kZone, kIwater, kIpress, kIaer, kRunAlfa1,
          kRunAlfa2, kRunPi01, kRunPi02, kIalbdo, kRunRog, kUn}},
        {"pressure typed once comes last",
         "0 0 1 0 0 0.0002 900",
         {kIdata, kIwater, kIpress, kIaer, kIalbdo, kUn, kRunP}},
        {"any idata of 1 or more asks the site",
         "2 0 0 0 0 0 0 0 0 0 0.0002",
         {kIdata, kJhour, kLatit, kLongit, kAltit, kZone, kIwater, kIpress, kIaer, kIalbdo, kUn}},
        {"idata between 0 and 1 asks no site and no pressure",
         "0.5 0 1 0 0 0.0002",
         {kIdata, kIwater, kIpress, kIaer, kIalbdo, kUn}},
        {"switches other than exactly 1 ask nothing more",
         "0 0 1.5 2 0.99 0.0002",
         {kIdata, kIwater, kIpress, kIaer, kIalbdo, kUn}},
    };
    for (const ConfigCase &c : cases) {
        // Must come before the answers and any field are set: it reopens both streams and puts
        // `ms` back to its start values, so that one row's transcript cannot run into the next.
        reset();
        answers(c.answers);
        ms.latit = 45;
        ask_run_config(ms);
        EXPECT_EQ(transcript(), joined(c.prompts)) << c.name;
    }
}

// The sixteen answers differ from their neighbours nearly everywhere, so that a value stored one
// field too early or too late is noticed. With idata, iaer and ialbdo all 1, the site, aerosol and
// albedo questions are asked and take their share of the answers.
TEST_F(RunConfiguration, StoresEachAnswerInItsField) {
    answers("1 1 -33.5 151.2 0.05 10 1 0 1 0.8 1.6 0.9 0.85 1 0.25 0.0003");
    ask_run_config(ms);
    EXPECT_EQ(ms.idata, 1);
    EXPECT_EQ(ms.jhour, 1);
    EXPECT_EQ(ms.latit, -33.5f);
    // The f suffix matters here: 151.2 has no exact binary form, so the float field would not
    // compare equal to the double literal.
    EXPECT_EQ(ms.longit, 151.2f);
    EXPECT_EQ(ms.altit, 0.05f);
    EXPECT_EQ(ms.zone, 10);
    EXPECT_EQ(ms.iwater, 1);
    EXPECT_EQ(ms.ipress, 0);
    EXPECT_EQ(ms.iaer, 1);
    EXPECT_EQ(ms.alfa1, 0.8f);
    EXPECT_EQ(ms.alfa2, 1.6f);
    EXPECT_EQ(ms.pi01, 0.9f);
    EXPECT_EQ(ms.pi02, 0.85f);
    EXPECT_EQ(ms.ialbdo, 1);
    EXPECT_EQ(ms.rog, 0.25f);
    EXPECT_EQ(ms.un, 0.0003f);
}

// The first read takes 0 and the second stops at the z of "zero", which stays in the stream and
// blocks the later reads too. The dialogue still runs through its prompts, with the switches it
// did not get left at their start value of 0.
TEST_F(RunConfiguration, UnreadableAnswerLeavesFieldsAndStillWritesThePrompts) {
    answers("0 zero 1 1 1\n");
    ms.latit = 45;
    ask_run_config(ms);
    EXPECT_EQ(transcript(), joined({kIdata, kIwater, kIpress, kIaer, kIalbdo, kUn}));
    EXPECT_EQ(ms.iwater, 0);
    EXPECT_EQ(ms.un, 0);
    // The space before "zero" is gone because a "%f" read skips leading white space before it
    // fails.
    EXPECT_EQ(unread(), "zero 1 1 1\n");
}

struct CheckCase {
    const char *name;
    // A pointer to member, so that one loop can set and check a different field in each row.
    float ModelState::*field;
    float typed;
    float expected;
    // The start-up switch for the aerosol values: with 1 they belong to the run and are tested
    // here, with 0 they come with each record and this check leaves them alone.
    float iaer;
};

// An out-of-range value is replaced either by a default or by the nearest bound, depending on the
// field and the side. An albedo of 1.2 becomes 1 but -0.1 becomes 0.2; alfa1 at -2 becomes 1.3, at
// -1 or -0.5 it becomes 0, and alfa2 at 3 becomes 2.5. Values that sit on a bound, such as
// latitude -90 or elevation 100, are kept.
TEST_F(RunConfiguration, Chek1ReplacesOnlyValuesStrictlyOutsideTheirRange) {
    const CheckCase cases[] = {
        {"latitude 95", &ModelState::latit, 95, 45, 0},
        {"latitude -90", &ModelState::latit, -90, -90, 0},
        {"latitude -90.01", &ModelState::latit, -90.01f, 45, 0},
        {"longitude -200", &ModelState::longit, -200, -200, 0},
        {"longitude -360", &ModelState::longit, -360, -360, 0},
        {"longitude -361", &ModelState::longit, -361, 0, 0},
        {"longitude 190", &ModelState::longit, 190, 0, 0},
        {"elevation -1", &ModelState::altit, -1, -1, 0},
        {"elevation 100", &ModelState::altit, 100, 100, 0},
        {"elevation -1.5", &ModelState::altit, -1.5f, 0, 0},
        {"elevation 101", &ModelState::altit, 101, 0, 0},
        {"zone 12", &ModelState::zone, 12, 12, 0},
        {"zone 13", &ModelState::zone, 13, 0, 0},
        {"zone -12.5", &ModelState::zone, -12.5f, 0, 0},
        {"albedo 1.2", &ModelState::rog, 1.2f, 1, 0},
        {"albedo -0.1", &ModelState::rog, -0.1f, 0.2f, 0},
        {"albedo 1", &ModelState::rog, 1, 1, 0},
        {"alfa1 -2", &ModelState::alfa1, -2, 1.3f, 1},
        {"alfa1 -1", &ModelState::alfa1, -1, 0, 1},
        {"alfa1 -0.5", &ModelState::alfa1, -0.5f, 0, 1},
        {"alfa2 3", &ModelState::alfa2, 3, 2.5f, 1},
        {"alfa2 2.5", &ModelState::alfa2, 2.5f, 2.5f, 1},
        {"pi01 1.5", &ModelState::pi01, 1.5f, 0.95f, 1},
        {"pi02 -0.1", &ModelState::pi02, -0.1f, 0.9f, 1},
        {"pi02 1", &ModelState::pi02, 1, 1, 1},
        {"aerosol not tested when typed per record", &ModelState::alfa1, -2, -2, 0},
        {"pi01 not tested when typed per record", &ModelState::pi01, 1.5f, 1.5f, 0},
    };
    for (const CheckCase &c : cases) {
        ms = ModelState{};
        ms.latit = 45;
        ms.iaer = c.iaer;
        // Written last, so that in the latitude rows the typed value overrides the 45 set above.
        ms.*c.field = c.typed;
        run_config_limits(ms);
        EXPECT_EQ(ms.*c.field, c.expected) << c.name;
    }
}

// ---------------------------------------------------------------- per-record prompts

const std::map<std::string, float ModelState::*> kField = {
    {"z", &ModelState::z},       {"year", &ModelState::year},   {"month", &ModelState::month},
    {"day", &ModelState::day},   {"hour", &ModelState::hour},   {"uo", &ModelState::uo},
    {"beta", &ModelState::beta}, {"alfa1", &ModelState::alfa1}, {"alfa2", &ModelState::alfa2},
    {"pi01", &ModelState::pi01}, {"pi02", &ModelState::pi02},   {"t", &ModelState::t},
    {"rh", &ModelState::rh},     {"w", &ModelState::w},         {"p", &ModelState::p},
    {"rog", &ModelState::rog},
};

// The fields a combination of switches asks, by the group rules: zenith or date group,
// aerosol group, humidity or water group, pressure group, albedo group.
std::vector<std::string> fields_by_groups(int idata, int iwater, int ipress0, int iaer,
                                          int ialbdo) {
    // The order of insertion is part of the result: the caller numbers its answers by position in
    // this list and expects the prompts in the same order. With idata 0, iwater 1, ipress0 0, iaer
    // 1 and ialbdo 1 the list is z, uo, beta, t, rh.
    std::vector<std::string> f;
    if (idata == 0)
        f = {"z", "uo", "beta"};
    else
        f = {"year", "month", "day", "hour", "uo", "beta"};
    if (iaer == 0) f.insert(f.end(), {"alfa1", "alfa2", "pi01", "pi02"});
    if (iwater == 1)
        f.insert(f.end(), {"t", "rh"});
    else
        f.push_back("w");
    // ipress0 is 1 when the pressure is asked, the opposite sense of the no_press bit in the
    // caller, which negates it.
    if (ipress0 == 1) f.push_back("p");
    if (ialbdo == 0) f.push_back("rog");
    return f;
}

class RecordPrompts : public DialogueTest {};

// Rows are numbered with idata as the most significant switch, then iwater, the pressure
// column (asked first, then not asked), iaer and ialbdo.
TEST_F(RecordPrompts, EveryRowAsksItsFieldsInOrderWithItsOwnTexts) {
    for (int row = 1; row <= 32; ++row) {
        // The bits of row - 1 are the five switches. Row 4 gives k = 3, binary 00011, so only iaer
        // and ialbdo are 1 and the record asks z, uo, beta, w and p.
        const int k = row - 1;
        const int idata = (k >> 4) & 1, iwater = (k >> 3) & 1, no_press = (k >> 2) & 1;
        const int iaer = (k >> 1) & 1, ialbdo = k & 1;
        const std::vector<std::string> fields =
            fields_by_groups(idata, iwater, !no_press, iaer, ialbdo);
        // ipress values that select the row; rows 5 to 8 need exactly 1.
        std::vector<float> ipress_values = {0};
        if (no_press) {
            ipress_values = {1};
            // Outside rows 5 to 8 an ipress above 1 must select the same row as exactly 1, so
            // those rows run twice.
            if (idata == 1 || iwater == 1) ipress_values.push_back(2.5f);
        }
        for (float ipress : ipress_values) {
            reset();
            ms.idata = idata;
            ms.iwater = iwater;
            ms.ipress = ipress;
            ms.iaer = iaer;
            ms.ialbdo = ialbdo;
            std::string typed, expected;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                // The answers are 1, 2, 3 and so on, one to a line. Since they all differ, a
                // number that lands in the wrong field is caught by the check after the
                // transcript.
                typed += std::to_string(i + 1) + "\n";
                expected += record_prompt(row, fields[i]);
            }
            answers(typed);
            ask_record(ms);
            EXPECT_EQ(transcript(), expected) << "row " << row << " ipress " << ipress;
            for (std::size_t i = 0; i < fields.size(); ++i)
                EXPECT_EQ(ms.*kField.at(fields[i]), static_cast<float>(i + 1))
                    << "row " << row << " field " << fields[i];
        }
    }
}

// Each row has at least one switch at a value that no row accepts. An ipress of 2 fails here
// because idata and iwater are both 0, where exactly 1 is needed; 0.5 and -1 fail even with iwater
// at 1.
TEST_F(RecordPrompts, CombinationsMatchingNoRowAskNothingAndChangeNothing) {
    struct Switches {
        float idata, iwater, ipress, iaer, ialbdo;
    };
    const Switches cases[] = {
        {0, 0, 2, 0, 0}, {0, 0, 0.5f, 0, 0}, {0, 0, 0, 2, 0},  {0, 0, 0, 0, 2},    {2, 0, 0, 0, 0},
        {0, 2, 0, 0, 0}, {0, 1, 0.5f, 1, 1}, {1, 1, -1, 1, 1}, {0.5f, 0, 0, 0, 0},
    };
    for (const Switches &s : cases) {
        reset();
        ms.idata = s.idata;
        ms.iwater = s.iwater;
        ms.ipress = s.ipress;
        ms.iaer = s.iaer;
        ms.ialbdo = s.ialbdo;
        // Marks to show that nothing is read: the first two answers, 40 and 0.3, differ from
        // these, so a stray read would change z or uo as well as shorten what is left unread.
        ms.z = 12;
        ms.uo = 0.25f;
        answers("40 0.3 0.1 1 1 1 1 1 1 1 1 1 1 1\n");
        ask_record(ms);
        EXPECT_EQ(transcript(), "");
        EXPECT_EQ(ms.z, 12);
        EXPECT_EQ(ms.uo, 0.25f);
        EXPECT_EQ(unread(), "40 0.3 0.1 1 1 1 1 1 1 1 1 1 1 1\n");
    }
}

// Three answers meet five prompts. The reads for w and p find the end of the input, yet their
// prompts are still written, so the transcript is that of a complete record.
TEST_F(RecordPrompts, SeveralAnswersOnOneLineFeedSuccessivePrompts) {
    ms.iaer = 1;
    ms.ialbdo = 1; // row 4: z, uo, beta, w, p
    answers("12 0.3 0.1\n");
    ask_record(ms);
    EXPECT_EQ(ms.z, 12);
    EXPECT_EQ(ms.uo, 0.3f);
    EXPECT_EQ(ms.beta, 0.1f);
    EXPECT_EQ(transcript(), record_prompts(4, {"z", "uo", "beta", "w", "p"}));
}

// A failed numeric read does not consume the letter it stops at, so each later read meets the same
// "a" and the numbers behind it are never reached. The prompts do not depend on the reads and
// appear in full.
TEST_F(RecordPrompts, LettersBlockEveryReadOfTheRecord) {
    ms.iaer = 1;
    ms.ialbdo = 1;
    ms.z = 7;
    answers("abc 1 2 3 4\n");
    // The count of successful reads is not part of the record and the fixture does not reset it,
    // so it has to be cleared before each use.
    con_reads = 0;
    ask_record(ms);
    EXPECT_EQ(con_reads, 0);
    EXPECT_EQ(ms.z, 7);
    EXPECT_EQ(ms.w, 0);
    EXPECT_EQ(transcript(), record_prompts(4, {"z", "uo", "beta", "w", "p"}));
}

// ---------------------------------------------------------------- reading an answer

class Answers : public DialogueTest {};

// The numeric read is the C library's "%f": its partial forms are glibc's own.
TEST_F(Answers, NumbersAreReadAsTheFormattedFloatReadReadsThem) {
    struct Case {
        const char *text;
        bool read;
        float value; // when read
        // What the read leaves in the stream. A failed read may still consume text: "0x" and
        // "infin" are used up without giving a number, while "abc" stays whole.
        const char *left;
    };
    const Case cases[] = {
        {"  \n\t 2.5x", true, 2.5f, "x"},
        {"1e", true, 1, ""},
        {"1e+", true, 1, ""},
        {"-0", true, -0.0f, ""},
        {"0x1p3 ", true, 8, " "},
        {"1e40", true, INFINITY, ""},
        {"-inf", true, -INFINITY, ""},
        {"infinity!", true, INFINITY, "!"},
        {"nan(1)", true, NAN, "(1)"},
        {"0x", false, 0, ""},
        {"infin", false, 0, ""},
        {"abc", false, 0, "abc"},
        {"", false, 0, ""},
        {".", false, 0, ""},
    };
    for (const Case &c : cases) {
        reset();
        answers(c.text);
        // A value that no row types, so that a failed read can be seen to leave the field
        // untouched.
        float field = 42;
        con_reads = 0;
        ask("", field);
        EXPECT_EQ(con_reads, c.read ? 1 : 0) << c.text;
        // NaN compares unequal even to itself, so it needs a branch of its own.
        if (!c.read)
            EXPECT_EQ(field, 42) << c.text;
        else if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(field)) << c.text;
        else {
            EXPECT_EQ(field, c.value) << c.text;
            // -0.0f == 0.0f is true, so the equality above cannot tell whether the sign of "-0"
            // was kept.
            EXPECT_EQ(std::signbit(field), std::signbit(c.value)) << c.text;
        }
        EXPECT_EQ(unread(), c.left) << c.text;
    }
}

// The question first discards the rest of the current line, such as the newline left behind by a
// numeric answer, then takes one character. From " 7 junk\nyes 3\n" it takes y and leaves "es
// 3\n". A leading space counts as the answer, so "\n yes\n" is a no, and so is the end of the
// input.
TEST_F(Answers, QuestionsTakeTheFirstCharacterOfTheNextLine) {
    struct Case {
        const char *text;
        int flag;
        const char *left;
    };
    const Case cases[] = {
        {"\ny\n", 1, "\n"},
        {"\nY\n", 1, "\n"},
        {"\nn\n", 0, "\n"},
        {"\n\n", 0, ""},
        {"", 0, ""},
        {"\n", 0, ""},
        {" 7 junk\nyes 3\n", 1, "es 3\n"},
        {"\n yes\n", 0, "yes\n"},
    };
    for (const Case &c : cases) {
        reset();
        answers(c.text);
        EXPECT_EQ(ask_yes_no(kContinue), c.flag) << c.text;
        EXPECT_EQ(transcript(), kContinue);
        EXPECT_EQ(unread(), c.left) << c.text;
    }
}

// ---------------------------------------------------------------- record test

class RecordTest : public DialogueTest {};

TEST_F(RecordTest, RejectionMessagesAppearInOrderUnderTheirOwnConditions) {
    struct Case {
        const char *name;
        float iwater, beta, t, rh, w;
        int rejected;
        std::string messages;
    };
    // The lines with the values they show.
    const std::string beta = kBetaBelowZero;
    // This line shows iwater before w. The first value is fixed because the message appears only
    // when the water is typed, that is with iwater 0; a negative w derived with iwater 1 gives
    // just the general water line.
    auto typed_w = [](const char *w) { return with_values(kTypedWaterBelowZero, {"0.000000", w}); };
    auto rh = [](const char *v) { return with_values(kHumidity, {v}); };
    auto t = [](const char *v) { return with_values(kTemperature, {v}); };
    auto w = [](const char *v) { return with_values(kWater, {v}); };
    // A typed w of -1 yields three lines: the typed-water line, the humidity line because rh is 0,
    // and the general water line. With rh 150 and w 2 nothing is wrong but the humidity, so the
    // record passes and stays silent.
    const Case cases[] = {
        {"in range", 0, 0.1f, 15, 0, 1.5f, 0, ""},
        {"negative beta", 0, -0.1f, 15, 0, 1.5f, 1, beta + rh("0.000000")},
        {"negative beta, humidity in range", 1, -0.1f, 15, 50, 1.5f, 1, beta},
        {"typed negative water", 0, 0.1f, 15, 0, -1, 1,
         typed_w("-1.000000") + rh("0.000000") + w("-1.000000")},
        {"water above 10", 0, 0.1f, 15, 0, 10.5f, 1, rh("0.000000") + w("10.500000")},
        {"water exactly 0 and 10 pass", 0, 0.1f, 15, 0, 10, 0, ""},
        {"temperature 80", 1, 0.1f, 80, 10, 7.19f, 1, t("80.000000")},
        {"temperature -70", 1, 0.1f, -70, 50, 0.1f, 1, t("-70.000000")},
        {"temperature 70 passes", 1, 0.1f, 70, 10, 7.0f, 0, ""},
        {"humidity alone does not reject", 1, 0.1f, 15, 150, 2, 0, ""},
        {"humidity above 100 with a cause", 1, 0.1f, 15, 150, 12, 1,
         rh("150.000000") + w("12.000000")},
        {"derived negative water", 1, 0.1f, 15, -5, -0.1f, 1, rh("-5.000000") + w("-0.100000")},
        {"everything", 0, -1, 15, 0, -2, 1,
         beta + typed_w("-2.000000") + rh("0.000000") + w("-2.000000")},
    };
    for (const Case &c : cases) {
        reset();
        ms.iwater = c.iwater;
        ms.beta = c.beta;
        ms.t = c.t;
        ms.rh = c.rh;
        ms.w = c.w;
        record_test(ms);
        EXPECT_EQ(ms.flag2, c.rejected) << c.name;
        EXPECT_EQ(transcript(), c.messages) << c.name;
    }
}

// Every combination of values at and beside the bounds, and NaN: the record is rejected
// exactly when beta < 0, t <= -70 or t > 70, w < 0 or w > 10, or one of them is not a number.
// The humidity never decides; its line comes with a rejection only, and then whenever the
// humidity is outside (0, 100].
TEST_F(RecordTest, TheRuleDecidesAloneAndTheHumidityNever) {
    const float nan = std::nanf("");
    // The lists sit on and just beside each bound, and the loops below run all 1200 combinations
    // with both values of iwater.
    const float betas[] = {-0.1f, 0, 1.5f, nan};
    const float ts[] = {-70, -69.99f, 70, 70.01f, nan};
    const float ws[] = {-0.01f, 0, 10, 10.01f, nan};
    const float rhs[] = {-1, 0, 50, 100, 100.5f, nan};
    for (const float iwater : {0.0f, 1.0f})
        for (const float beta : betas)
            for (const float t : ts)
                for (const float w : ws)
                    for (const float rh : rhs) {
                        reset();
                        ms.iwater = iwater;
                        ms.beta = beta;
                        ms.t = t;
                        ms.w = w;
                        ms.rh = rh;
                        record_test(ms);
                        // The isnan terms are needed because each comparison with NaN is false;
                        // without them this rule would accept such a record. The bounds are
                        // uneven: t = -70 is rejected while t = 70 passes.
                        const bool rejected = beta < 0 || std::isnan(beta) || t <= -70 || t > 70 ||
                                              std::isnan(t) || w < 0 || w > 10 || std::isnan(w);
                        const bool rh_out = rh <= 0 || rh > 100 || std::isnan(rh);
                        const std::string out = transcript();
                        const std::string name = "iwater " + std::to_string(iwater) + " beta " +
                                                 std::to_string(beta) + " t " + std::to_string(t) +
                                                 " w " + std::to_string(w) + " rh " +
                                                 std::to_string(rh);
                        EXPECT_EQ(ms.flag2, rejected ? 1 : 0) << name;
                        // Output and rejection go together in both directions: an accepted record
                        // writes nothing, even with rh at 100.5 or NaN, and a rejected one gives
                        // at least one line.
                        EXPECT_EQ(out.empty(), !rejected) << name;
                        EXPECT_EQ(out.find("rh= ") != std::string::npos, rejected && rh_out)
                            << name;
                    }
}

// With iwater 0 a typed 80 is replaced by 15, which gives 288.15 for tabs. With iwater 1 the 80 is
// kept although it lies above the limit of 70, since rejecting it is left to the record test.
TEST_F(RecordTest, TemperatureIsTheDefaultUnlessTheRunDerivesWater) {
    ms.t = 80;
    ms.iwater = 0;
    temperature_step(ms);
    EXPECT_EQ(ms.t, 15);
    EXPECT_EQ(ms.tabs, 288.15f);
    // Set again because the first call has overwritten it with 15.
    ms.t = 80;
    ms.iwater = 1;
    temperature_step(ms);
    EXPECT_EQ(ms.t, 80);
    // The sum is formed in double and rounded once to float, as the expected value must match to
    // the last bit.
    EXPECT_EQ(ms.tabs, static_cast<float>(80.0 + 273.15));
}

// ---------------------------------------------------------------- per-record defaults

struct DefaultCase {
    const char *name;
    float ModelState::*field;
    float typed;
    float expected;
    // With 1 the sun is derived from the date, and only then is the year tested; with 0 a year of
    // -1 is left as it is.
    float idata;
    float iaer;
};

// The limits are compared in double while the fields are float. 0.6f is about 0.60000002, so it
// counts as above 0.6 and becomes 0.3, while 0.59f is kept. In the same way an un of 0.1f becomes
// 0.0002.
TEST(PerRecordDefaults, ReplaceOutOfRangeValuesSilently) {
    const DefaultCase cases[] = {
        {"ozone 0.6 lies above 0.6 in double", &ModelState::uo, 0.6f, 0.3f, 0, 0},
        {"ozone 0.59", &ModelState::uo, 0.59f, 0.59f, 0, 0},
        {"ozone -0.01", &ModelState::uo, -0.01f, 0.3f, 0, 0},
        {"NO2 0.1", &ModelState::un, 0.1f, 0.0002f, 0, 0},
        {"NO2 0.09", &ModelState::un, 0.09f, 0.09f, 0, 0},
        {"year -1 with the sun derived", &ModelState::year, -1, 2008, 1, 0},
        {"year -1 with the zenith typed", &ModelState::year, -1, -1, 0, 0},
        {"pressure 1100", &ModelState::p, 1100, 1100, 0, 0},
        {"pressure 1200", &ModelState::p, 1200, 1013.25f, 0, 0},
        {"alfa1 -1.5", &ModelState::alfa1, -1.5f, 1.3f, 0, 0},
        {"alfa1 -1", &ModelState::alfa1, -1, 0, 0, 0},
        {"alfa1 3", &ModelState::alfa1, 3, 2.5f, 0, 0},
        {"alfa2 -3", &ModelState::alfa2, -3, 1.3f, 0, 0},
        {"pi02 1", &ModelState::pi02, 1, 1, 0, 0},
        {"pi02 1.01", &ModelState::pi02, 1.01f, 0.9f, 0, 0},
        {"pi01 -0.5", &ModelState::pi01, -0.5f, 0.95f, 0, 0},
        {"aerosol from start-up not tested", &ModelState::alfa1, 3, 3, 0, 1},
        {"beta 2", &ModelState::beta, 2, 1.1f, 0, 0},
        {"beta 1.1 is above 1.1 in double", &ModelState::beta, 1.1f, 1.1f, 0, 0},
        {"albedo typed 1.5", &ModelState::rog, 1.5f, 1, 0, 0},
        {"albedo typed -0.3", &ModelState::rog, -0.3f, 0.2f, 0, 0},
        {"albedo typed 0.8", &ModelState::rog, 0.8f, 0.8f, 0, 0},
    };
    for (const DefaultCase &c : cases) {
        // A plain TEST has no fixture, so each row builds its own record. The values set below are
        // in range, and the row's own field is written after them so that it wins.
        ModelState ms;
        ms.uo = 0.3f;
        ms.un = 0.0002f;
        ms.idata = c.idata;
        ms.iaer = c.iaer;
        ms.pi01 = 0.9f;
        ms.pi02 = 0.9f;
        ms.*c.field = c.typed;
        per_record_defaults(ms);
        EXPECT_EQ(ms.*c.field, c.expected) << c.name;
    }
}

} // namespace
