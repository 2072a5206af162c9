// The number of cores that this process may run on, for the clients that run records on
// several threads.
#pragma once

namespace clearsky::detail {

// The cores of the process's affinity mask, or the machine's when that cannot be read; at
// least 1.
unsigned usable_cores();

} // namespace clearsky::detail
