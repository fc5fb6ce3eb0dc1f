#include <unistd.h>

#include <clocale>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "batch_decoder.h"
#include "display_text.h"
#include "standard_output.h"
#include "stop_signals.h"

int main(int argc, char** argv) {
    // The locale gives the decimal separator of the CSV file and the report table, nothing
    // else: every other number and every message stays the same in any locale.
    std::setlocale(LC_NUMERIC, "");
    const char* point = std::localeconv()->decimal_point;
    hk::cli::InstallStopSignals();
    std::ios::sync_with_stdio(false);
    const auto stopRequested = [] { return hk::cli::StopSignal() != 0; };
    hk::cli::StandardOutputBuffer outBuffer(STDOUT_FILENO, stopRequested);
    std::ostream out(&outBuffer);
    const int status =
        hk::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                {.out = out,
                                 .err = std::cerr,
                                 .showProgress = isatty(STDERR_FILENO) != 0,
                                 .decimalSeparator = hk::DecimalSeparatorFor(point ? point : ""),
                                 .stopRequested = stopRequested,
                                 .outputsInBackground = std::thread::hardware_concurrency() > 1,
                                 .standardOutput = &outBuffer});
    // As a shell reports a program ended by the signal; live input ends by a signal normally.
    return hk::cli::StopSignal() != 0 && status == hk::cli::kExitInterrupted
               ? 128 + hk::cli::StopSignal()
               : status;
}
