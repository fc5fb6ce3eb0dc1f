#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"

namespace CLI {
class Option;
}

namespace hk {

// A program's command line, declared an option at a time and parsed by CLI11 ("--name VALUE"
// and "--name=VALUE", "--" before arguments that start with "-"): values given at most once
// and never empty, repeatable values, flags, the positional arguments, and the rules between
// options, each told in the program's own words when broken.
class CommandLine {
  public:
    using Option = CLI::Option*;

    CommandLine();
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // names: "--csv", or "-h,--help" for a flag with a short name too.
    Option Value(const std::string& names, std::optional<std::string>& target);
    Option Values(const std::string& names, std::vector<std::string>& target);
    Option Flag(const std::string& names, bool& target);
    Option Positionals(const std::string& name, std::vector<std::string>& target);

    // What a value given says of itself (what is wrong, if anything), looked at once the values
    // are read and before the rules between options.
    void Check(std::function<std::optional<Failure>()> check);

    // The rules, looked at in the order declared: the first broken one is told.
    void Needs(Option option, Option needed, std::string told);
    void Excludes(Option option, Option other, std::string told);

    // What is wrong with the arguments (without the program's name), if they do not fit: an
    // unknown option, a value missing, empty or given twice, a check's finding, or the first
    // rule broken. The targets hold what was given either way, as far as it could be read.
    std::optional<Failure> Parse(const std::vector<std::string>& arguments);

  private:
    std::string Problem(const std::vector<std::string>& arguments);

    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace hk
