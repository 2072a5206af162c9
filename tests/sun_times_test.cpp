// Sunrise, sunset and solar noon through the library against an independent, more precise sun
// (tests/reference/precise_sun_reference.py, the VSOP87 series): sites from the equator to
// 80 deg and dates from 1990 to 2040, the days at 89.5 deg where the sun skims the horizon,
// and a site on universal time whose zone is not 0.
#include "clearsky/clearsky.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

using D = clearsky::Daylight;

// Rows are filled by position, so the order of these fields is part of every table entry below.
// Latitude, longitude and zone are neighbours of one type: swapping two of them, here or in a row,
// still compiles and just describes another place. A new field belongs at the end or has to be
// added to each row.
struct Row {
    // North and east are positive, as the rows show: 139.7 goes with zone 9 and -105.1786 with
    // zone -7. Clock noon lies near 12 + zone - longitude / 15, so for -68.3 and zone -3 it is
    // about 12 - 3 + 4.55 = 13.55, and the table has 13.28 to 13.79 over the year.
    double latitude, longitude, zone; // [deg], [deg], [h east of UT]
    // The rows that set this keep zone 9 as well, so they show that the zone is left out of the
    // result. At longitude 139.7 noon on universal time is near 12 - 139.7 / 15 = 2.69, and the
    // table has 2.41 to 2.92; with the zone added it would come out nine hours later.
    bool utc;                         // the site keeps universal time whatever its zone
    int year, month, day;
    // Kept apart from the times because they do not determine it. Polar day and polar night both
    // have -1 for sunrise and sunset, and a rise_and_set day can still lack one of the two: at 74
    // deg on 2024-08-10 there is a sunset but no sunrise.
    D daylight;
    // Hours count from 0 h of the row's date and are not wrapped into 0 to 24. Sunrise at -2.15640
    // on 2024-01-15 is 21.84 h of the day before on universal time, and sunset at 24.07398 is just
    // after the following midnight. Real times can therefore be negative, and only the exact value
    // -1 stands for a missing one.
    double noon, sunrise, sunset; // [h of the clock]; -1: the time does not happen that day
};

// Made by `precise_sun_reference.py --table`.
const Row sites[] = {
    {0.0, 0.0, 0, false, 2024, 1, 15, D::rise_and_set, 12.15384, 6.09274, 18.21489},
    {0.0, 0.0, 0, false, 2024, 3, 20, D::rise_and_set, 12.12179, 6.06748, 18.17609},
    {0.0, 0.0, 0, false, 2024, 5, 1, D::rise_and_set, 11.95046, 5.89337, 18.00761},
    {0.0, 0.0, 0, false, 2024, 6, 21, D::rise_and_set, 12.03204, 5.97057, 18.09349},
    {0.0, 0.0, 0, false, 2024, 8, 10, D::rise_and_set, 12.08841, 6.03145, 18.14533},
    {0.0, 0.0, 0, false, 2024, 9, 23, D::rise_and_set, 11.86960, 5.81552, 17.92369},
    {0.0, 0.0, 0, false, 2024, 11, 1, D::rise_and_set, 11.72595, 5.66862, 17.78333},
    {0.0, 0.0, 0, false, 2024, 12, 21, D::rise_and_set, 11.97151, 5.90887, 18.03415},
    {0.0, 0.0, 0, false, 1990, 2, 14, D::rise_and_set, 12.23661, 6.17973, 18.29345},
    {0.0, 0.0, 0, false, 2040, 10, 5, D::rise_and_set, 11.80365, 5.74913, 17.85819},
    {-33.9, 18.4, 2, false, 2024, 1, 15, D::rise_and_set, 12.92687, 5.84198, 20.00592},
    {-33.9, 18.4, 2, false, 2024, 3, 20, D::rise_and_set, 12.89537, 6.83097, 18.95084},
    {-33.9, 18.4, 2, false, 2024, 5, 1, D::rise_and_set, 12.72389, 7.35661, 18.08469},
    {-33.9, 18.4, 2, false, 2024, 6, 21, D::rise_and_set, 12.80519, 7.85752, 17.75294},
    {-33.9, 18.4, 2, false, 2024, 8, 10, D::rise_and_set, 12.86188, 7.50342, 18.22674},
    {-33.9, 18.4, 2, false, 2024, 9, 23, D::rise_and_set, 12.64324, 6.56628, 18.72904},
    {-33.9, 18.4, 2, false, 2024, 11, 1, D::rise_and_set, 12.49930, 5.75871, 19.24867},
    {-33.9, 18.4, 2, false, 2024, 12, 21, D::rise_and_set, 12.74442, 5.53631, 19.95252},
    {-33.9, 18.4, 2, false, 1990, 2, 14, D::rise_and_set, 13.00998, 6.33973, 19.67111},
    {-33.9, 18.4, 2, false, 2040, 10, 5, D::rise_and_set, 12.57724, 6.28857, 18.87504},
    {20.0, -100.0, -6, false, 2024, 1, 15, D::rise_and_set, 12.82215, 7.29658, 18.35007},
    {20.0, -100.0, -6, false, 2024, 3, 20, D::rise_and_set, 12.78708, 6.72536, 18.85363},
    {20.0, -100.0, -6, false, 2024, 5, 1, D::rise_and_set, 12.61661, 6.17412, 19.06337},
    {20.0, -100.0, -6, false, 2024, 6, 21, D::rise_and_set, 12.69970, 6.02815, 19.37115},
    {20.0, -100.0, -6, false, 2024, 8, 10, D::rise_and_set, 12.75435, 6.31180, 19.19266},
    {20.0, -100.0, -6, false, 2024, 9, 23, D::rise_and_set, 12.53465, 6.48635, 18.57820},
    {20.0, -100.0, -6, false, 2024, 11, 1, D::rise_and_set, 12.39255, 6.69610, 18.08514},
    {20.0, -100.0, -6, false, 2024, 12, 21, D::rise_and_set, 12.64048, 7.17868, 18.10232},
    {20.0, -100.0, -6, false, 1990, 2, 14, D::rise_and_set, 12.90310, 7.16363, 18.64669},
    {20.0, -100.0, -6, false, 2040, 10, 5, D::rise_and_set, 12.46895, 6.53456, 18.39874},
    {39.742476, -105.1786, -7, false, 2024, 1, 15, D::rise_and_set, 12.16748, 7.33540, 17.00447},
    {39.742476, -105.1786, -7, false, 2024, 3, 20, D::rise_and_set, 12.13224, 6.05217, 18.22343},
    {39.742476, -105.1786, -7, false, 2024, 5, 1, D::rise_and_set, 11.96182, 5.00798, 18.92639},
    {39.742476, -105.1786, -7, false, 2024, 6, 21, D::rise_and_set, 12.04499, 4.55058, 19.53912},
    {39.742476, -105.1786, -7, false, 2024, 8, 10, D::rise_and_set, 12.09955, 5.14506, 19.04340},
    {39.742476, -105.1786, -7, false, 2024, 9, 23, D::rise_and_set, 11.87981, 5.83069, 17.91807},
    {39.742476, -105.1786, -7, false, 2024, 11, 1, D::rise_and_set, 11.73778, 6.50104, 16.96625},
    {39.742476, -105.1786, -7, false, 2024, 12, 21, D::rise_and_set, 11.98584, 7.30875, 16.66301},
    {39.742476, -105.1786, -7, false, 1990, 2, 14, D::rise_and_set, 12.24833, 6.90997, 17.59562},
    {39.742476, -105.1786, -7, false, 2040, 10, 5, D::rise_and_set, 11.81412, 6.02600, 17.59193},
    {50.0, 14.4, 1, false, 2024, 1, 15, D::rise_and_set, 12.19360, 7.92440, 16.46935},
    {50.0, 14.4, 1, false, 2024, 3, 20, D::rise_and_set, 12.16199, 6.07423, 18.26569},
    {50.0, 14.4, 1, false, 2024, 5, 1, D::rise_and_set, 11.99054, 4.63587, 19.36206},
    {50.0, 14.4, 1, false, 2024, 6, 21, D::rise_and_set, 12.07189, 3.88577, 20.25769},
    {50.0, 14.4, 1, false, 2024, 8, 10, D::rise_and_set, 12.12852, 4.75373, 19.48667},
    {50.0, 14.4, 1, false, 2024, 9, 23, D::rise_and_set, 11.90984, 5.84564, 17.95843},
    {50.0, 14.4, 1, false, 2024, 11, 1, D::rise_and_set, 11.76596, 6.87747, 16.64307},
    {50.0, 14.4, 1, false, 2024, 12, 21, D::rise_and_set, 12.01118, 7.97461, 16.04777},
    {50.0, 14.4, 1, false, 1990, 2, 14, D::rise_and_set, 12.27664, 7.25751, 17.30802},
    {50.0, 14.4, 1, false, 2040, 10, 5, D::rise_and_set, 11.84385, 6.15432, 17.51880},
    {-55.0, -68.3, -3, false, 2024, 1, 15, D::rise_and_set, 13.70830, 5.33872, 22.06056},
    {-55.0, -68.3, -3, false, 2024, 3, 20, D::rise_and_set, 13.67418, 7.59031, 19.73901},
    {-55.0, -68.3, -3, false, 2024, 5, 1, D::rise_and_set, 13.50344, 8.92978, 18.06466},
    {-55.0, -68.3, -3, false, 2024, 6, 21, D::rise_and_set, 13.58605, 10.00291, 17.16943},
    {-55.0, -68.3, -3, false, 2024, 8, 10, D::rise_and_set, 13.64125, 9.06947, 18.22538},
    {-55.0, -68.3, -3, false, 2024, 9, 23, D::rise_and_set, 13.42183, 7.29315, 19.56948},
    {-55.0, -68.3, -3, false, 2024, 11, 1, D::rise_and_set, 13.27923, 5.71154, 20.86928},
    {-55.0, -68.3, -3, false, 2024, 12, 21, D::rise_and_set, 13.52642, 4.83676, 22.21582},
    {-55.0, -68.3, -3, false, 1990, 2, 14, D::rise_and_set, 13.78982, 6.39553, 21.16154},
    {-55.0, -68.3, -3, false, 2040, 10, 5, D::rise_and_set, 13.35605, 6.77663, 19.95598},
    {60.2, 24.9, 2, false, 2024, 1, 15, D::rise_and_set, 12.49343, 9.17469, 15.82095},
    {60.2, 24.9, 2, false, 2024, 3, 20, D::rise_and_set, 12.46213, 6.34920, 18.59854},
    {60.2, 24.9, 2, false, 2024, 5, 1, D::rise_and_set, 12.29060, 4.27173, 20.33873},
    {60.2, 24.9, 2, false, 2024, 6, 21, D::rise_and_set, 12.37179, 2.89830, 21.84458},
    {60.2, 24.9, 2, false, 2024, 8, 10, D::rise_and_set, 12.42860, 4.37260, 20.45565},
    {60.2, 24.9, 2, false, 2024, 9, 23, D::rise_and_set, 12.21001, 6.12875, 18.26835},
    {60.2, 24.9, 2, false, 2024, 11, 1, D::rise_and_set, 12.06597, 7.73973, 16.37657},
    {60.2, 24.9, 2, false, 2024, 12, 21, D::rise_and_set, 12.31094, 9.40839, 15.21350},
    {60.2, 24.9, 2, false, 1990, 2, 14, D::rise_and_set, 12.57666, 8.04981, 17.12041},
    {60.2, 24.9, 2, false, 2040, 10, 5, D::rise_and_set, 12.14399, 6.61286, 17.65428},
    {64.8, -147.7, -9, false, 2024, 1, 15, D::rise_and_set, 13.00293, 10.44217, 15.57399},
    {64.8, -147.7, -9, false, 2024, 3, 20, D::rise_and_set, 12.96642, 6.80753, 19.15411},
    {64.8, -147.7, -9, false, 2024, 5, 1, D::rise_and_set, 12.79637, 4.25289, 21.38141},
    {64.8, -147.7, -9, false, 2024, 6, 21, D::rise_and_set, 12.88018, 1.98314, 23.77334},
    {64.8, -147.7, -9, false, 2024, 8, 10, D::rise_and_set, 12.93399, 4.39408, 21.43307},
    {64.8, -147.7, -9, false, 2024, 9, 23, D::rise_and_set, 12.71388, 6.64670, 18.75324},
    {64.8, -147.7, -9, false, 2024, 11, 1, D::rise_and_set, 12.57252, 8.67983, 16.44707},
    {64.8, -147.7, -9, false, 2024, 12, 21, D::rise_and_set, 12.82158, 10.96321, 14.68017},
    {64.8, -147.7, -9, false, 1990, 2, 14, D::rise_and_set, 13.08301, 8.87792, 17.30804},
    {64.8, -147.7, -9, false, 2040, 10, 5, D::rise_and_set, 12.64831, 7.25188, 18.01989},
    {66.0, 25.0, 2, false, 2024, 1, 15, D::rise_and_set, 12.48676, 10.24303, 14.74102},
    {66.0, 25.0, 2, false, 2024, 3, 20, D::rise_and_set, 12.45546, 6.31712, 18.62416},
    {66.0, 25.0, 2, false, 2024, 5, 1, D::rise_and_set, 12.28393, 3.59927, 21.01490},
    {66.0, 25.0, 2, false, 2024, 6, 21, D::polar_day, 12.36512, -1, -1},
    {66.0, 25.0, 2, false, 2024, 8, 10, D::rise_and_set, 12.42193, 3.67932, 21.11866},
    {66.0, 25.0, 2, false, 2024, 9, 23, D::rise_and_set, 12.20334, 6.10555, 18.27159},
    {66.0, 25.0, 2, false, 2024, 11, 1, D::rise_and_set, 12.05930, 8.27474, 15.82481},
    {66.0, 25.0, 2, false, 2024, 12, 21, D::rise_and_set, 12.30427, 10.91642, 13.69213},
    {66.0, 25.0, 2, false, 1990, 2, 14, D::rise_and_set, 12.56999, 8.50654, 16.65414},
    {66.0, 25.0, 2, false, 2040, 10, 5, D::rise_and_set, 12.13733, 6.74874, 17.49966},
    {-66.0, 110.0, 8, false, 2024, 1, 15, D::rise_and_set, 12.81868, 2.41316, 23.15886},
    {-66.0, 110.0, 8, false, 2024, 3, 20, D::rise_and_set, 12.78997, 6.64362, 18.90607},
    {-66.0, 110.0, 8, false, 2024, 5, 1, D::rise_and_set, 12.61772, 8.94439, 16.27310},
    {-66.0, 110.0, 8, false, 2024, 6, 21, D::rise_and_set, 12.69760, 11.30982, 14.08551},
    {-66.0, 110.0, 8, false, 2024, 8, 10, D::rise_and_set, 12.75587, 9.13915, 16.39016},
    {-66.0, 110.0, 8, false, 2024, 9, 23, D::rise_and_set, 12.53806, 6.37951, 18.72661},
    {-66.0, 110.0, 8, false, 2024, 11, 1, D::rise_and_set, 12.39271, 3.85742, 20.97456},
    {-66.0, 110.0, 8, false, 2024, 12, 21, D::polar_day, 12.63565, -1, -1},
    {-66.0, 110.0, 8, false, 1990, 2, 14, D::rise_and_set, 12.90346, 4.61137, 21.15086},
    {-66.0, 110.0, 8, false, 2040, 10, 5, D::rise_and_set, 12.47183, 5.60107, 19.37681},
    {68.0, 15.0, 1, false, 2024, 1, 15, D::rise_and_set, 12.15359, 10.59050, 13.72795},
    {68.0, 15.0, 1, false, 2024, 3, 20, D::rise_and_set, 12.12199, 5.96985, 18.30768},
    {68.0, 15.0, 1, false, 2024, 5, 1, D::rise_and_set, 11.95054, 2.92447, 21.03441},
    {68.0, 15.0, 1, false, 2024, 6, 21, D::polar_day, 12.03189, -1, -1},
    {68.0, 15.0, 1, false, 2024, 8, 10, D::rise_and_set, 12.08852, 2.99489, 21.12489},
    {68.0, 15.0, 1, false, 2024, 9, 23, D::rise_and_set, 11.86985, 5.76591, 17.94120},
    {68.0, 15.0, 1, false, 2024, 11, 1, D::rise_and_set, 11.72596, 8.20825, 15.22317},
    {68.0, 15.0, 1, false, 2024, 12, 21, D::polar_night, 11.97117, -1, -1},
    {68.0, 15.0, 1, false, 1990, 2, 14, D::rise_and_set, 12.23664, 8.39329, 16.10233},
    {68.0, 15.0, 1, false, 2040, 10, 5, D::rise_and_set, 11.80386, 6.48235, 17.09671},
    {70.0, 25.0, 2, false, 2024, 1, 15, D::polar_night, 12.48676, -1, -1},
    {70.0, 25.0, 2, false, 2024, 3, 20, D::rise_and_set, 12.45546, 6.29067, 18.65759},
    {70.0, 25.0, 2, false, 2024, 5, 1, D::rise_and_set, 12.28393, 2.81128, 21.83404},
    {70.0, 25.0, 2, false, 2024, 6, 21, D::polar_day, 12.36512, -1, -1},
    {70.0, 25.0, 2, false, 2024, 8, 10, D::rise_and_set, 12.42193, 2.85374, 21.91308},
    {70.0, 25.0, 2, false, 2024, 9, 23, D::rise_and_set, 12.20334, 6.08798, 18.28247},
    {70.0, 25.0, 2, false, 2024, 11, 1, D::rise_and_set, 12.05930, 8.87424, 15.22220},
    {70.0, 25.0, 2, false, 2024, 12, 21, D::polar_night, 12.30427, -1, -1},
    {70.0, 25.0, 2, false, 1990, 2, 14, D::rise_and_set, 12.56999, 9.00338, 16.16078},
    {70.0, 25.0, 2, false, 2040, 10, 5, D::rise_and_set, 12.13733, 6.89175, 17.35143},
    {74.0, -95.0, -6, false, 2024, 1, 15, D::polar_night, 12.48874, -1, -1},
    {74.0, -95.0, -6, false, 2024, 3, 20, D::rise_and_set, 12.45381, 6.21850, 18.73712},
    {74.0, -95.0, -6, false, 2024, 5, 1, D::polar_day, 12.28330, -1, -1},
    {74.0, -95.0, -6, false, 2024, 6, 21, D::polar_day, 12.36632, -1, -1},
    {74.0, -95.0, -6, false, 2024, 8, 10, D::rise_and_set, 12.42105, -1, 24.07398},
    {74.0, -95.0, -6, false, 2024, 9, 23, D::rise_and_set, 12.20140, 6.08937, 18.26750},
    {74.0, -95.0, -6, false, 2024, 11, 1, D::rise_and_set, 12.05922, 10.02949, 14.06281},
    {74.0, -95.0, -6, false, 2024, 12, 21, D::polar_night, 12.30703, -1, -1},
    {74.0, -95.0, -6, false, 1990, 2, 14, D::rise_and_set, 12.56977, 9.79935, 15.36916},
    {74.0, -95.0, -6, false, 2040, 10, 5, D::rise_and_set, 12.13569, 7.13353, 17.09922},
    {78.2, 15.6, 1, false, 2024, 1, 15, D::polar_night, 12.11358, -1, -1},
    {78.2, 15.6, 1, false, 2024, 3, 20, D::rise_and_set, 12.08200, 5.80244, 18.42810},
    {78.2, 15.6, 1, false, 2024, 5, 1, D::polar_day, 11.91055, -1, -1},
    {78.2, 15.6, 1, false, 2024, 6, 21, D::polar_day, 11.99188, -1, -1},
    {78.2, 15.6, 1, false, 2024, 8, 10, D::polar_day, 12.04853, -1, -1},
    {78.2, 15.6, 1, false, 2024, 9, 23, D::rise_and_set, 11.82986, 5.64193, 17.95402},
    {78.2, 15.6, 1, false, 2024, 11, 1, D::polar_night, 11.68596, -1, -1},
    {78.2, 15.6, 1, false, 2024, 12, 21, D::polar_night, 11.93115, -1, -1},
    {78.2, 15.6, 1, false, 1990, 2, 14, D::polar_night, 12.19664, -1, -1},
    {78.2, 15.6, 1, false, 2040, 10, 5, D::rise_and_set, 11.76386, 7.11438, 16.36259},
    {-80.0, 160.0, 12, false, 2024, 1, 15, D::polar_day, 13.48451, -1, -1},
    {-80.0, 160.0, 12, false, 2024, 3, 20, D::rise_and_set, 13.45732, 7.08824, 19.74730},
    {-80.0, 160.0, 12, false, 2024, 5, 1, D::polar_night, 13.28465, -1, -1},
    {-80.0, 160.0, 12, false, 2024, 6, 21, D::polar_night, 13.36377, -1, -1},
    {-80.0, 160.0, 12, false, 2024, 8, 10, D::polar_night, 13.42290, -1, -1},
    {-80.0, 160.0, 12, false, 2024, 9, 23, D::rise_and_set, 13.20553, 6.84916, 19.64076},
    {-80.0, 160.0, 12, false, 2024, 11, 1, D::polar_day, 13.05943, -1, -1},
    {-80.0, 160.0, 12, false, 2024, 12, 21, D::polar_day, 13.30116, -1, -1},
    {-80.0, 160.0, 12, false, 1990, 2, 14, D::polar_day, 13.57020, -1, -1},
    {-80.0, 160.0, 12, false, 2040, 10, 5, D::rise_and_set, 13.13918, 4.88226, 21.51983},
    {35.7, 139.7, 9, true, 2024, 1, 15, D::rise_and_set, 2.83819, -2.15640, 7.83701},
    {35.7, 139.7, 9, true, 2024, 3, 20, D::rise_and_set, 2.81037, -3.25178, 8.88209},
    {35.7, 139.7, 9, true, 2024, 5, 1, D::rise_and_set, 2.63788, -4.17973, 9.46457},
    {35.7, 139.7, 9, true, 2024, 6, 21, D::rise_and_set, 2.71731, -4.57260, 10.00714},
    {35.7, 139.7, 9, true, 2024, 8, 10, D::rise_and_set, 2.77609, -4.06343, 9.60668},
    {35.7, 139.7, 9, true, 2024, 9, 23, D::rise_and_set, 2.55854, -3.50237, 8.61004},
    {35.7, 139.7, 9, true, 2024, 11, 1, D::rise_and_set, 2.41274, -2.94623, 7.76440},
    {35.7, 139.7, 9, true, 2024, 12, 21, D::rise_and_set, 2.65496, -2.21490, 7.52477},
    {35.7, 139.7, 9, true, 1990, 2, 14, D::rise_and_set, 2.92351, -2.49985, 8.35463},
    {35.7, 139.7, 9, true, 2040, 10, 5, D::rise_and_set, 2.49223, -3.34313, 8.31860},
    {71.0, 46.0, 3, false, 2023, 8, 1, D::rise_and_set, 12.03983, 0.14429, 23.39781},
    {67.0, 48.0, 3, false, 2023, 6, 2, D::rise_and_set, 11.76601, 0.05110, -1},
    {80.0, -50.0, -3, false, 2021, 8, 29, D::rise_and_set, 12.34685, -1, 23.55571},
    {70.0, -62.0, -4, false, 2022, 11, 25, D::rise_and_set, 11.91679, 11.79367, 12.02708},
    {74.0, -112.0, -7, false, 2021, 5, 1, D::polar_day, 12.41720, -1, -1},
    {68.0, -69.0, -5, false, 2021, 5, 25, D::rise_and_set, 11.54975, 0.05981, 23.43852},
};

// At 89.5 deg the turning of the earth changes the sun's altitude by at most cos(89.5 deg) * 15 =
// 0.13 deg an hour, against 15 at the equator. An error of 0.01 deg in the altitude thus moves a
// rise or set by nearly five minutes here, but by about 2.4 seconds there. The sun's own drift
// shows too: on 2021-09-26 it rises 1.85 h before noon and sets only 0.88 h after it. The rows
// hold all three times, but the test that reads them compares the kind of day alone.
const Row near_the_pole[] = {
    {89.5, 120.0, 0, false, 2021, 9, 23, D::polar_day, 3.87322, -1, -1},
    {89.5, 120.0, 0, false, 2021, 9, 26, D::rise_and_set, 3.85582, 2.00527, 4.73695},
    {-89.5, -120.0, 0, false, 2021, 3, 23, D::polar_night, 20.10685, -1, -1},
    {-89.5, 120.0, 0, false, 2023, 3, 21, D::polar_day, 4.12206, -1, -1},
    {89.5, 0.0, 0, false, 2024, 3, 15, D::polar_night, 12.14599, -1, -1},
    {89.5, 0.0, 0, false, 2024, 3, 18, D::rise_and_set, 12.13162, 5.50217, 20.95243},
    {89.5, 0.0, 0, false, 2024, 3, 21, D::polar_day, 12.11682, -1, -1},
    {-89.5, 0.0, 0, false, 2024, 9, 17, D::polar_night, 11.90517, -1, -1},
    {-89.5, 0.0, 0, false, 2024, 9, 23, D::polar_day, 11.86960, -1, -1},
};

// Carries a table row into the library's own types, so that both tests ask for the times in the
// same way. It checks nothing itself; the callers compare the result.
clearsky::SunTimes times_of(const Row &r) {
    // Only the four fields set below come from the row. Whatever else a Site holds stays as its
    // default construction leaves it, for each row alike.
    clearsky::Site site;
    // The table is in double and the casts round to float. For longitudes between 128 and 180 deg
    // that costs at most about 0.000008 deg, which is 0.002 seconds of solar time, far below the
    // six seconds that the tightest check allows.
    site.latitude = static_cast<float>(r.latitude);
    site.longitude = static_cast<float>(r.longitude);
    site.zone = static_cast<float>(r.zone);
    // Set together with the zone, not instead of it: the library receives both and has to let this
    // flag win.
    site.utc = r.utc;
    return clearsky::sun_times(site, r.year, r.month, r.day);
}

// Label that tells a failing row from the others. Position and date are enough for that, since no
// two rows of a table share both; zone and the universal time flag are left out. A new row that
// repeats a site and date with another zone would get the same label.
std::string name_of(const Row &r) {
    // Month and day are not padded with zeros, so a date reads 2024-1-15, as in the table's
    // columns.
    return std::to_string(r.latitude) + " " + std::to_string(r.longitude) + " " +
           std::to_string(r.year) + "-" + std::to_string(r.month) + "-" + std::to_string(r.day);
}

// Within a minute up to the polar circles, within two minutes beyond them to 80 deg, where
// the times move fastest with the sun's declination; the same days of rise and set, polar day
// and polar night.
TEST(SunTimes, WithinAMinuteOfAPreciseSunUpToThePolarCircles) {
    // The checks in the body are EXPECT and not ASSERT, so a row that fails does not hide the rows
    // after it, and one run shows whether an error is confined to a site, a season or a latitude.
    for (const Row &r : sites) {
        // The trace lasts until the end of this pass of the loop and is added to each failure
        // reported within it. Without it a failure would show two numbers and no hint of the row
        // they came from.
        SCOPED_TRACE(name_of(r));
        const clearsky::SunTimes t = times_of(r);
        // In hours, like the times: 1 / 60 = 0.0167 or 2 / 60 = 0.0333. The absolute value gives
        // both hemispheres the same rule, so the rows at 66 and -66 deg have one minute and the
        // row at 67 deg has two.
        const double tolerance = (std::fabs(r.latitude) <= 66.56 ? 1.0 : 2.0) / 60;
        // The only check that tells polar day from polar night, because the sunrise and sunset of
        // both are expected to be missing.
        EXPECT_EQ(t.daylight, r.daylight);
        // Six seconds, at every latitude. Noon exists in each row, on days without rise or set as
        // well, and follows from longitude, date and clock, hardly from latitude: on 2024-09-23
        // the table has 11.86960 both at the equator and at -89.5 deg for longitude 0. It does not
        // share the strong dependence on declination that loosens the other limits.
        EXPECT_NEAR(t.noon, r.noon, 0.1 / 60);
        // The first element has to name std::pair, since the element type of the list is deduced
        // from it; the second, a bare pair of braces, is then converted to that type. The
        // library's value comes first and the table's second, and the test for -1 below relies on
        // that order.
        for (const auto &[got, want] : {std::pair{t.sunrise, r.sunrise}, {t.sunset, r.sunset}}) {
            // Exact comparison is sound here, as -1 is written literally in the table and never
            // computed. A test for any negative value would drop the real sunrises of the
            // universal time rows, such as -4.57260. Each time is judged alone: at 67 deg on
            // 2023-06-02 the sunrise is compared with 0.05110 while the sunset has to be missing.
            if (want == -1) {
                // The library marks a missing time with NaN where the table has -1. NaN is unequal
                // even to itself, so an equality check could not pass; the value is streamed out
                // to show which time was given instead.
                EXPECT_TRUE(std::isnan(got)) << got;
            } else {
                // A NaN fails this check, because no comparison with it holds, so a time that the
                // library wrongly leaves out is caught here. The hours are compared unwrapped:
                // 0.07398 in place of 24.07398 would be a full day off and fail.
                EXPECT_NEAR(got, want, tolerance);
            }
        }
    }
}

// Whether the sun rises and sets, stays up or stays down, on the days around the equinoxes
// at 89.5 deg north and south.
TEST(SunTimes, PolarDayAndNightNearThePole) {
    // The dates step across the change of season: at 89.5 deg north, 15, 18 and 21 March 2024 are
    // polar night, a day with rise and set, and polar day. An error in the sun's altitude of a few
    // tenths of a degree is enough to turn one kind into another.
    for (const Row &r : near_the_pole) {
        SCOPED_TRACE(name_of(r));
        // The noon, sunrise and sunset of these rows are not compared, so a change that moves only
        // the times near the pole does not show in this test.
        EXPECT_EQ(times_of(r).daylight, r.daylight);
    }
}

} // namespace
