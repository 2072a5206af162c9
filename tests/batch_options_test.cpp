// Usage errors of the table program: a bad option or a header that cannot make a run ends it
// with status 2 and one clear message, before any row is written.
#include "batch_support.h"

#include <gtest/gtest.h>

namespace {

// A header with one data row that has a zenith angle, beta and w. The option cases lean on its
// columns as well: `--set beta=0.2` fails because beta is already here, so a changed header can
// change which message a case gets.
const std::string kTable = "z,beta,w\n30,0.1,1.5\n";

// Runs the program once per case and checks the exit status, the empty standard output and the
// message. The checks are EXPECTs, so one failing case doesn't hide the ones after it.
TEST(BatchUsage, ErrorsEndWithStatusTwoAndAMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        // Matched as a substring, so a case can pin the full wording or just the option's name.
        std::string message; // part of what standard error must say
    };
    // A case should have a single fault, or another message may come first. That is why `--set
    // beta` and `--set beta=thick` use a table without a beta column: the clash with an existing
    // column can't arise there. A tilt of `steep` fails as text that is no number, while `nan` is
    // reported by the check of the plane, hence the two wordings.
    const Case cases[] = {
        // options
        {{"--frobnicate"}, kTable, "--frobnicate"},
        {{"--jobs", "0"}, kTable, "--jobs"},
        {{"--jobs", "many"}, kTable, "--jobs"},
        {{"--latitude", "95"}, kTable, "--latitude must be from -90 to 90"},
        {{"--latitude", "north"}, kTable, "--latitude: \"north\" is not a number"},
        {{"--longitude", "360.5"}, kTable, "--longitude must be from -360 to 360"},
        {{"--elevation", "-1.5"}, kTable, "--elevation must be from -1 to 100"},
        {{"--zone", "13"}, kTable, "--zone must be from -12 to 12"},
        {{"--zone", "1", "--utc"}, kTable, "excludes"},
        {{"--no2", "x"}, kTable, "--no2: \"x\" is not a number"},
        {{"--digits", "10"}, kTable, "--digits: \"10\" is not N, 0 to 9 decimals"},
        {{"--digits", "0s"}, kTable, "--digits: \"0s\" is not N"},
        {{"--digits", "-1"}, kTable, "--digits"},
        {{"--digits", "3g"}, kTable, "--digits: \"3g\" is not N"},
        {{"--set", "beta"}, "z,w\n30,1\n", "--set beta: give NAME=VALUE"},
        {{"--set", "beta=thick"}, "z,w\n30,1\n", "--set beta=thick: give NAME=VALUE"},
        {{"--set", "colour=1"}, kTable, "--set colour: not a record field"},
        {{"--set", "beta=0.2"}, kTable, "--set beta: the input has a beta column"},
        {{"--set", "uo=0.3", "--set", "uo=0.4"}, kTable, "--set uo is given twice"},
        {{"missing.csv"}, "", "cannot open missing.csv"},
        // header
        {{}, "", "standard input has no header row"},
        {{}, "\n\n", "standard input has no header row"},
        {{}, "z,beta,w,beta\n30,0.1,1.5,0.2\n", "two \"beta\" columns"},
        {{}, "z,beta,w,DNI\n30,0.1,1.5,1\n", "\"DNI\" has the name of a result column"},
        {{}, "z,beta,w,status\n30,0.1,1.5,x\n", "\"status\" has the name of a result column"},
        {{"--replaced"},
         "z,beta,w,replaced\n30,0.1,1.5,x\n",
         "\"replaced\" has the name of a result column"},
        {{}, "z,w\n30,1.5\n", "no beta"},
        {{}, "z,beta,aod550,w\n30,0.1,0.2,1.5\n", "both beta and aod550 are given"},
        {{"--set", "beta=0.1"}, "z,aod500,w\n30,0.2,1.5\n", "both beta and aod500 are given"},
        {{}, "z,aod500,aod550,w\n30,0.2,0.2,1.5\n", "both aod500 and aod550 are given"},
        {{"--set", "aod550=0.2"}, "z,aod550,w\n30,0.2,1.5\n", "the input has a aod550 column"},
        {{}, "beta,w\n0.1,1.5\n", "no sun position"},
        {{}, "z,hour,beta,w\n30,12,0.1,1.5\n", "both a zenith angle z and a date"},
        {{"--set", "z=30"}, "time,beta,w\n2008-06-21T12:00,0.1,1\n", "both a zenith angle"},
        {{}, "time,hour,beta,w\n2008-06-21T12:00,12,0.1,1\n", "time column excludes"},
        {{}, "year,month,day,beta,w\n2008,6,21,0.1,1\n", "no hour"},
        {{}, "z,beta\n30,0.1\n", "no precipitable water"},
        {{}, "z,beta,t\n30,0.1,20\n", "no rh"},
        {{}, "z,beta,rh\n30,0.1,50\n", "no t"},
        // the plane
        {{"--tilt", "steep"}, kTable, "--tilt: \"steep\" is not a number"},
        {{"--tilt", "181"}, kTable, "the plane: surface tilt 181.000000 outside 0 to 180"},
        {{"--surface-azimuth", "-5"}, kTable, "surface azimuth -5.000000 outside 0 to 360"},
        {{"--tilt", "nan"}, kTable, "surface tilt nan not a number"},
        {{"--transposition", "klucher"}, kTable, "--transposition"},
        {{"--tilt", "30"}, "z,beta,w,tilt\n30,0.1,1.5,20\n", "both --tilt and a tilt column"},
        {{"--geometry"},
         "z,beta,w,azimuth\n30,0.1,1.5,1\n",
         "\"azimuth\" has the name of an output"},
        {{}, "z,beta,w,tilt,aoi\n30,0.1,1.5,1,2\n", "\"aoi\" has the name of an output"},
    };
    for (const Case &c : cases) {
        std::string name;
        for (const std::string &a : c.args)
            name += a + " ";
        // Labels a failure with the arguments and the header line, such as `--zone 13 | z,beta,w`.
        // With empty input `find` gives npos and `substr` returns the whole, empty string.
        SCOPED_TRACE(name + "| " + c.input.substr(0, c.input.find('\n')));
        ProgramRun r = run_batch(c.args, c.input);
        EXPECT_EQ(r.status, 2);
        // Not even a header row may come out before the error is found.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // At most two line ends, so the message can't be buried in a long usage text.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n') <= 2, true) << r.err;
    }
}

// A usage error leaves an existing output file as it was.
TEST(BatchUsage, ErrorLeavesTheOutputFileAlone) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/out.csv", "earlier results\n");
    // The options are fine here and the fault is the missing beta in the header, so the output
    // file must stay untouched until the header has been accepted.
    ProgramRun r = run_batch({"--output", dir + "/out.csv"}, "z,w\n30,1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(read_file(dir + "/out.csv"), "earlier results\n");

    write_file(dir + "/table.csv", kTable);
    // The table itself is usable; what ends the run is that input and output are the same path.
    // Opening it for writing first would empty the table before it was read.
    ProgramRun same = run_batch({dir + "/table.csv", "--output", dir + "/table.csv"}, "");
    EXPECT_EQ(same.status, 2);
    EXPECT_NE(same.err.find("is the input file"), std::string::npos) << same.err;
    EXPECT_EQ(read_file(dir + "/table.csv"), kTable);
    // Reached even when a check above fails, since EXPECT doesn't leave the test.
    remove_tree(dir);
}

// Both texts are looked for on standard output, with no table given.
TEST(BatchUsage, HelpAndVersionEndWithStatusZero) {
    ProgramRun help = run_batch({"--help"}, "");
    EXPECT_EQ(help.status, 0);
    for (const char *option : {"--latitude", "--longitude", "--elevation", "--zone", "--utc",
                               "--no2", "--set", "--jobs", "--output", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    ProgramRun version = run_batch({"--version"}, "");
    EXPECT_EQ(version.status, 0);
    // `rfind` with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(version.out.rfind("clearsky-batch ", 0), 0u) << version.out;
}

} // namespace
