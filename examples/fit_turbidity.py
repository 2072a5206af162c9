#!/usr/bin/python3
"""The day's aerosol optical depth from a pyrheliometer record, and the diffuse and global
irradiance that the model then predicts.

Reads one day of one-minute measurements at Tucson (NREL MIDC station UAT, 2018-10-18:
direct normal, diffuse and global irradiance, air temperature, relative humidity, station
pressure), keeps the clear minutes (the flags of data/validation/points.csv.gz), fits the
AOD at 500 nm to the measured direct normal irradiance with clearsky.fit_turbidity, and
compares the modelled diffuse and global irradiance with the measured ones.

    PYTHONPATH=build/python /usr/bin/python3 examples/fit_turbidity.py
"""

import os

import numpy as np
import pandas as pd

import clearsky

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "validation")
SITE = dict(latitude=32.23, longitude=-110.955, altitude=786)

# The station's file: stamps at the end of each minute, in MST (UTC-7).
raw = pd.read_csv(os.path.join(DATA, "measured", "midc_raw_20181018.txt.gz"))
hhmm = raw["MST"].astype(int)
end = (pd.Timestamp("2018-01-01") + pd.to_timedelta(raw["DOY"] - 1, unit="D")
       + pd.to_timedelta(hhmm // 100 * 60 + hhmm % 100, unit="min"))
times = pd.DatetimeIndex(end - pd.Timedelta(seconds=30)).tz_localize("Etc/GMT+7")
day = pd.DataFrame({
    "dni": raw["Direct Normal [W/m^2]"].values,
    "dhi": raw["Diffuse Horiz [W/m^2]"].values,
    "ghi": raw["Global Horiz (platform) [W/m^2]"].values,
    "temp_air": raw["Air Temperature [deg C]"].values,
    "relative_humidity": raw["Rel Humidity [%]"].values,
    "pressure": raw["Station Pressure [mBar]"].values,
}, index=times)

# The clear minutes, as chosen for the validation (stamped at the middle of the minute, UTC).
points = pd.read_csv(os.path.join(DATA, "points.csv.gz"), usecols=["site", "time", "clear"])
clear = pd.DatetimeIndex(pd.to_datetime(
    points.loc[(points["site"] == "Tucson UAT") & points["clear"], "time"], utc=True))
day = day[day.index.isin(clear)]

weather = dict(temp_air=day["temp_air"].values,
               relative_humidity=day["relative_humidity"].values,
               pressure=day["pressure"].values, ozone=0.3, albedo=0.2, **SITE)
aod = clearsky.fit_turbidity(day.index, day["dni"].values, by="day", **weather)
print(f"{len(day)} clear minutes; AOD at 500 nm fitted on DNI:")
print(aod.to_string())

sky = clearsky.irradiance(day.index, aod500=aod.iloc[0], **weather)
for c in ("dni", "dhi", "ghi"):
    error = sky[c].to_numpy(dtype=float) - day[c].to_numpy()
    mean = day[c].mean()
    print(f"{c.upper()}: bias {error.mean():+6.1f} W/m2 ({100 * error.mean() / mean:+5.1f} %), "
          f"RMSE {np.sqrt(np.mean(error ** 2)):5.1f} W/m2 "
          f"({100 * np.sqrt(np.mean(error ** 2)) / mean:4.1f} %)")
