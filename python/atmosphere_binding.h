// The typical atmosphere's part of the extension module.
#pragma once

#include <pybind11/pybind11.h>

// Adds typical_atmosphere to the module `m`.
void register_atmosphere(pybind11::module_ &m);
