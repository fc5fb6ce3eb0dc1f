#include <unistd.h>

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "batch_decoder.h"

int main(int argc, char** argv) {
    // The locale gives the decimal separator of the CSV file and the report table, nothing
    // else: every other number and every message stays the same in any locale.
    std::setlocale(LC_NUMERIC, "");
    const char* point = std::localeconv()->decimal_point;
    std::ios::sync_with_stdio(false);
    return hk::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                   {.out = std::cout,
                                    .err = std::cerr,
                                    .showProgress = isatty(STDERR_FILENO) != 0,
                                    .decimalSeparator = point && *point ? point : "."});
}
