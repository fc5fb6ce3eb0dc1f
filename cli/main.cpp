#include <unistd.h>

#include <clocale>
#include <iostream>

#include "batch_decoder.h"
#include "cli_options.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const hk::cli::ParsedOptions parsed =
        hk::cli::ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.options.help) {
        std::cout << hk::cli::UsageText();
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "hkdecoder-cli: " << parsed.error << "\n\n" << hk::cli::UsageText();
        return 2;
    }
    std::ios::sync_with_stdio(false);
    return hk::cli::RunBatch(parsed.options,
                             {.out = std::cout, .err = std::cerr, .showProgress = isatty(2) != 0});
}
