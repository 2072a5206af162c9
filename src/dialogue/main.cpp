// The console calculator of clear-sky solar radiation. It takes no command-line arguments:
// every value is asked at the console.
#include "dialogue/console.h"
#include "dialogue/program.h"

int main() {
    console_open_std();
    return clearsky_main();
}
