/* Included before each of emscripten's musl sources of the mathematical functions when they are
 * compiled natively: glibc's <math.h> first, then musl's internal names moved out of the way of
 * glibc's own declarations of the same names, and the two macros that musl's build defines. */
#include <math.h>
#define __sin musl_kernel_sin
#define __cos musl_kernel_cos
#define __tan musl_kernel_tan
#define __sinl musl_kernel_sinl
#define __cosl musl_kernel_cosl
#define __tanl musl_kernel_tanl
#define hidden __attribute__((__visibility__("hidden")))
#define weak_alias(old, new) extern __typeof(old) new __attribute__((__weak__, __alias__(#old)))
