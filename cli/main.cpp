#include <unistd.h>

#include <clocale>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "batch_decoder.h"
#include "display_text.h"

namespace {

// Set from the signal handler; the reading checks it after every block.
volatile std::sig_atomic_t stopSignal = 0;

void RequestStop(int) { stopSignal = 1; }

}  // namespace

int main(int argc, char** argv) {
    // The locale gives the decimal separator of the CSV file and the report table, nothing
    // else: every other number and every message stays the same in any locale.
    std::setlocale(LC_NUMERIC, "");
    const char* point = std::localeconv()->decimal_point;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::ios::sync_with_stdio(false);
    return hk::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                   {.out = std::cout,
                                    .err = std::cerr,
                                    .showProgress = isatty(STDERR_FILENO) != 0,
                                    .decimalSeparator = hk::DecimalSeparatorFor(point ? point : ""),
                                    .stopRequested = [] { return stopSignal != 0; }});
}
