// Every text of the console that the tests expect, written out once from the description of
// the dialogue and the report, and not taken from the program, so that a wrong text in the
// program is caught. Single-byte Windows-1252 text: the micro sign is the byte 0xB5.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// ---- Run configuration, in the order asked ----
inline const char *const kIdata = "Main Data Switch[Idata]: ";
inline const char *const kJhour = "  Selects The Correct Time Reference[Jhour]: ";
inline const char *const kLatit = "  Location Latitude, + For North, - For South[Latit]: ";
inline const char *const kLongit = "  Location Longitude, + For East, - For West[Longit]: ";
inline const char *const kAltit = "  Elevation[km]: ";
inline const char *const kZone = "  Time Zone In Hours From Greenwich, + For E, - For W[zone]: ";
inline const char *const kIwater = "Data Switch For Precipitable Water[Iwater]: ";
inline const char *const kIpress =
    "Indicates Wether The site pressure is available sequentially or not[Ipress]: ";
inline const char *const kIaer = "Data Switch To Select The Proper Aerosol Climatology[Iaer]: ";
inline const char *const kRunAlfa1 =
    "  Angsrom's Wavelength Exponents For Below 0.7 \xb5m[alfa1]: ";
inline const char *const kRunAlfa2 =
    "  Angsrom's Wavelength Exponents For Above 0.7 \xb5m[alfa2]: ";
inline const char *const kRunPi01 = "  Aerosol Single-Scattering Albedo Below 0.7 \xb5m[pi01]: ";
inline const char *const kRunPi02 = "  Aerosol Single-Scattering Albedo Above 0.7 \xb5m[pi02]: ";
inline const char *const kIalbdo =
    "Indicates Wether The Ground Albedo Is Available Sequentially Or Not[Ialbedo]: ";
inline const char *const kRunRog = "  Regional Ground Albedo[rog !Albedo]: ";
inline const char *const kUn = "Reduced NO2 Vertical Pathlength[un]: ";
inline const char *const kRunP = "Station Pressure[mb or hpa][p]: ";

// ---- The two questions ----
inline const char *const kContinuar = "Continuar?(y/n): "; // before the first record
inline const char *const kContinue = "Continue?(y/n): ";   // after each record

// ---- Per-record prompts ----
// The standard text of each record field.
inline const std::map<std::string, std::string> kStandardPrompts = {
    {"z", "Sun's Zenith Angle [deg.]: "},
    {"year", "Year 4-Digit Integer [e.g.2003]: "},
    {"month", "Integer Month Number[e.g.3 for march]: "},
    {"day", "Integer Day Of Month[e.g.21]: "},
    {"hour", "Decimal Hour Of The Day: "},
    {"uo", "Reduced Ozone Vertical Pathlength [atm-cm]: "},
    {"beta", "Angstrom's Turbidity Coefficient: "},
    {"alfa1", "Angsrom's Wavelength Exponents,For Below 0.7 \xb5m: "},
    {"alfa2", "Angsrom's Wavelength Exponents,For Above 0.7 \xb5m: "},
    {"pi01", "Aerosol Single-Scattering Albedo Below 0.7 \xb5m: "},
    {"pi02", "Aerosol Single-Scattering Albedo Above 0.7 \xb5m: "},
    {"t", "Air Temperature [deg. c]: "},
    {"rh", "Relative Humidity [%]: "},
    {"w", "Precipitable Water [cm]: "},
    {"p", "Station Pressure [mb or hpa]: "},
    {"rog", "Regional Ground Albedo: "},
};

// Texts that a row of the prompt table uses in place of the standard ones, by row number.
inline const std::map<int, std::map<std::string, std::string>> kRowPrompts = {
    {1,
     {{"uo", "Reduced Ozone Vertical Pathlength [atm-cm]:  "},
      {"alfa2", "Angsrom's Wavelength Exponents, For Above 0.7 \xb5m: "}}},
    {2, {{"alfa2", "Angsrom's Wavelength Exponents, For Above 0.7 \xb5m: "}}},
    {5, {{"alfa2", "Angsrom's Wavelength Exponents, For Above 0.7 \xb5m: "}}},
    {6, {{"alfa2", "Angsrom's Wavelength Exponents, For Above 0.7 \xb5m: "}}},
    {13,
     {{"pi01", "Aerosol Single-scattering Albedo Below 0.7 \xb5m: "},
      {"rog", "Regional Ground albedo: "}}},
    {18,
     {{"pi01", "Aerosol Single-scattering Albedo Below 0.7 \xb5m: "},
      {"pi02", "Aerosol Single-scattering Albedo Above 0.7 \xb5m: "}}},
    {19, {{"rog", "Regional Ground albedo: "}}},
    {20,
     {{"hour", "Decimal Hour Of The Day[hour]: "},
      {"uo", "Reduced Ozone Vertical Pathlength(uo) [atm-cm]: "},
      {"beta", "Angstrom's Turbidity Coefficient[beta]: "},
      {"w", "Precipitable Water(w) [cm]: "},
      {"p", "Station Pressure(p) [mb or hpa]: "}}},
    {21,
     {{"alfa1", "Angsrom's Wavelength exponents,For Below 0.7 \xb5m: "},
      {"alfa2", "Angsrom's Wavelength exponents,For Above 0.7 \xb5m: "}}},
    {22,
     {{"pi01", "Aerosol Wingle-scattering Albedo Below 0.7 \xb5m: "},
      {"pi02", "Aerosol Wingle-scattering Albedo Above 0.7 \xb5m: "}}},
    {23,
     {{"day", "Integer Day Of month[e.g.21]: "},
      {"uo", "Reduced Ozone vertical Pathlength [atm-cm]: "}}},
    {25, {{"day", "Integer Day of Month[e.g.21]: "}, {"rh", "Relative humidity [%]: "}}},
    {26,
     {{"day", "Integer Day of Month[e.g.21]: "},
      {"alfa1", "Angsrom's Wavelength exponents,For Below 0.7 \xb5m: "},
      {"alfa2", "Angsrom's Wavelength exponents,For Above 0.7 \xb5m: "}}},
    {27, {{"rog", "Regional Ground albedo: "}}},
    {28, {{"day", "Integer Day of Month[e.g.21]: "}}},
    {29, {{"rog", "Regional Ground albedo: "}}},
    {31, {{"rog", "Regional Ground albedo: "}}},
    {32, {{"hour", "Decimal Hour of The Day: "}}},
};

// The text with which row `row` asks `field`.
inline std::string record_prompt(int row, const std::string &field) {
    const auto own = kRowPrompts.find(row);
    if (own != kRowPrompts.end()) {
        const auto text = own->second.find(field);
        if (text != own->second.end()) return text->second;
    }
    return kStandardPrompts.at(field);
}

// What row `row` writes when it asks `fields`, in that order.
inline std::string record_prompts(int row, const std::vector<std::string> &fields) {
    std::string s;
    for (const std::string &f : fields)
        s += record_prompt(row, f);
    return s;
}

// `format` with each "%f" replaced by the next of `values`, as the program shows them.
inline std::string with_values(const char *format, std::initializer_list<std::string> values) {
    std::string s = format;
    std::size_t at = 0;
    for (const std::string &v : values) {
        at = s.find("%f", at);
        if (at == std::string::npos) break;
        s.replace(at, 2, v);
        at += v.size();
    }
    return s;
}

// The text of a one-line format before its first value (or its line end).
inline std::string before_value(const char *format) {
    const std::string s = format;
    return s.substr(0, s.find_first_of("%\n"));
}

// Texts written one after the other.
inline std::string joined(const std::vector<const char *> &parts) {
    std::string s;
    for (const char *p : parts)
        s += p;
    return s;
}

// ---- Record test and zenith check ----
// The rejection lines as "%f" formats, in the order printed.
inline const char *const kBetaBelowZero = "beta<0\n";
inline const char *const kTypedWaterBelowZero = "iwater==0 %f && w<0  %f\n"; // iwater, w
inline const char *const kHumidity = "rh= %f\n";
inline const char *const kTemperature = "t= %f\n";
inline const char *const kWater = "w= %f\n";
inline const char *const kZenithError = "Error En z\n";
// The zenith line before the report: this, then the zenith angle as "%f" and a line end.
inline const char *const kZenithLine = "\nz:                                     ";

// ---- Report ----
inline const char *const kResultsFile = "Parametros De Salida.txt";

// The labels of the ten result lines, each padded so that the value starts in column 40, and
// the unit that follows each value.
inline const char *const kLabels[10] = {
    "Aerosol Optical Depth At 550 nm:       ", "Broadband Aerosol Optical Depth:       ",
    "Direct Normal Irradiance:              ", "Diffuse Horizontal Irradiance:         ",
    "Global Horizontal Irradiance:          ", "Beam Horizontal Illuminance:           ",
    "Diffuse Horizontal Illuminance:        ", "Beam Horizontal PAR:                   ",
    "Diffuse Horizontal PAR:                ", "Global Horizontal PAR:                 ",
};
inline const char *const kUnits[10] = {"",        "",        " (W/m2)", " (W/m2)", " (W/m2)",
                                       " (klux)", " (klux)", " (W/m2)", " (W/m2)", " (W/m2)"};

// The ten result lines with the given values, as the console and the results file show them.
inline std::string report_lines(const std::vector<std::string> &values) {
    std::string s;
    for (int i = 0; i < 10; ++i)
        s += std::string(kLabels[i]) + values.at(static_cast<std::size_t>(i)) + kUnits[i] + "\n";
    return s;
}

// The fixed lines of the credit block in the results file.
inline const char *const kCalculated = "-->>Calculated: "; // after a tab, before the time
inline const char *const kModifiedBy = "modified by:";
inline const char *const kForm = "Form: RADODID8";
inline const char *const kByDr = "by Dr. ";
