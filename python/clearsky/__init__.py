"""Clear-sky solar radiation at a site on the ground, from a two-band transmittance model of
the cloudless atmosphere, over numpy arrays, pandas time series and xarray grids.

:func:`irradiance` evaluates numpy arrays and pandas time series; :func:`irradiance_dataset`
evaluates xarray Datasets and DataArrays, lazily with Dask; :func:`pvlib_clearsky` gives GHI,
DNI and DHI in pvlib's conventions (pressure in Pa, float64, 0 at night). Every value equals,
bit for bit, what the console program ``clearsky`` and the table program ``clearsky-batch``
give for the same single-precision inputs. :func:`fit_turbidity` finds the aerosol optical
depth that fits measured clear-sky direct normal irradiance. :func:`typical_atmosphere` gives
the inputs from the site and the date alone; :class:`Climatology` from monthly grids.
"""

from ._atmosphere import typical_atmosphere
from ._inputs import InputWarning
from ._irradiance import (OUTPUT_GROUPS, OUTPUTS, PLANE_OUTPUTS, TRANSPOSITIONS, UNITS,
                          irradiance, pvlib_clearsky)
from ._sun_times import sun_times
from .grid import irradiance_dataset
from .turbidity import fit_turbidity
from .climatology import Climatology
from . import _clearsky

__version__ = _clearsky.version()

__all__ = [
    "irradiance", "irradiance_dataset", "pvlib_clearsky", "sun_times", "fit_turbidity",
    "typical_atmosphere", "Climatology",
    "InputWarning", "OUTPUT_GROUPS", "OUTPUTS", "PLANE_OUTPUTS", "TRANSPOSITIONS", "UNITS",
    "__version__",
]
