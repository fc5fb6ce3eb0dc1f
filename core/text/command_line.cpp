/*
 * Wraps a CLI11 app so that options are declared one at a time and each problem with the arguments
 * comes back as one sentence. Value options are bound to a string held in a deque; that string is
 * copied into the caller's optional only after parsing, once TakeValues finds it given exactly
 * once and not empty. Values, Flag and Positionals bind CLI11 straight to their targets. Problem
 * runs its stages in a fixed order and stops at the first finding: inline empty values, CLI11's
 * parse, unknown arguments, the taken values, the checks, and last the Needs and Excludes rules in
 * declaration order.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <deque>

namespace hk {

namespace {

// A single-valued option: CLI11 writes into given, and only TakeValues moves that text to target.
struct ValueOption {
    CLI::Option* option;
    std::string given;
    std::optional<std::string>* target;
};

// A Needs rule when needs is true, else an Excludes rule, with the sentence told when it is
// broken.
struct Rule {
    CLI::Option* option;
    CLI::Option* other;
    bool needs;  // else excludes
    std::string told;

    // Broken only when option was given: a Needs rule when other is absent, an Excludes rule when
    // other is present too.
    bool Broken() const { return option->count() > 0 && (other->count() > 0) != needs; }
};

}  // namespace

struct CommandLine::Parts {
    CLI::App app;
    // CLI11 writes into `given` by reference: a deque keeps its place as options are added.
    std::deque<ValueOption> values;
    std::vector<std::function<std::optional<Failure>()>> checks;
    std::vector<Rule> rules;

    // Finds the Value option that name (such as "--csv") names; Values, flags and positionals are
    // not searched.
    const ValueOption* ValueNamed(const std::string& name) const {
        for (const ValueOption& value : values) {
            if (value.option->check_name(name)) {
                return &value;
            }
        }
        return nullptr;
    }

    // "--name=" gives the option no value; CLI11 would take the next argument for it.
    std::string EmptyInlineValue(const std::vector<std::string>& arguments) const {
        for (const std::string& argument : arguments) {
            if (argument == "--") {
                break;
            }
            // The scan stops at "--", after which arguments are positional; "--csv=" names "--csv"
            // and is told as "--csv needs a value".
            if (argument.starts_with("--") && argument.ends_with('=')) {
                const std::string name = argument.substr(0, argument.size() - 1);
                if (ValueNamed(name) != nullptr) {
                    return name + " needs a value";
                }
            }
        }
        return "";
    }

    std::string UnknownOption() const {
        // Arguments that CLI11 left unmatched are kept because of allow_extras; the first one
        // other than "--" is told, as an option when it starts with "-".
        for (const std::string& extra : app.remaining()) {
            if (extra != "--") {
                return (extra.starts_with('-') ? "unknown option " : "unexpected argument ") +
                       extra;
            }
        }
        return "";
    }

    std::string TakeValues() {
        for (ValueOption& value : values) {
            if (value.option->count() == 0) {
                continue;
            }
            const std::string name = value.option->get_name();
            // TakeLast let the parse finish, while the count still shows every repetition.
            if (value.option->count() > 1) {
                return name + " is given more than once";
            }
            if (value.given.empty()) {
                return name + " needs a value";
            }
            *value.target = value.given;
        }
        return "";
    }

    std::string BrokenRule() const {
        for (const Rule& rule : rules) {
            if (rule.Broken()) {
                return rule.told;
            }
        }
        return "";
    }
};

CommandLine::CommandLine() : parts_(std::make_unique<Parts>()) {
    // The programs write their own help; unknown options are told in their words.
    parts_->app.set_help_flag();
    parts_->app.allow_extras();
}

CommandLine::~CommandLine() = default;

CommandLine::Option CommandLine::Value(const std::string& names,
                                       std::optional<std::string>& target) {
    // The target is written only by TakeValues, after a parse that got that far.
    ValueOption& value = parts_->values.emplace_back(ValueOption{nullptr, {}, &target});
    // Every occurrence counts: one given twice is told, not silently the last.
    value.option = parts_->app.add_option(names, value.given)
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    return value.option;
}

CommandLine::Option CommandLine::Values(const std::string& names,
                                        std::vector<std::string>& target) {
    // The option takes one argument each time it is given, so more values come from repeating it.
    return parts_->app.add_option(names, target)->allow_extra_args(false);
}

CommandLine::Option CommandLine::Flag(const std::string& names, bool& target) {
    return parts_->app.add_flag(names, target);
}

CommandLine::Option CommandLine::Positionals(const std::string& name,
                                             std::vector<std::string>& target) {
    return parts_->app.add_option(name, target);
}

void CommandLine::Check(std::function<std::optional<Failure>()> check) {
    parts_->checks.push_back(std::move(check));
}

void CommandLine::Needs(Option option, Option needed, std::string told) {
    // CLI11 is told the rule as well; its own error is caught in Problem, and the rule is told by
    // BrokenRule in the words given here.
    option->needs(needed);
    parts_->rules.push_back({option, needed, true, std::move(told)});
}

void CommandLine::Excludes(Option option, Option other, std::string told) {
    option->excludes(other);
    parts_->rules.push_back({option, other, false, std::move(told)});
}

std::optional<Failure> CommandLine::Parse(const std::vector<std::string>& arguments) {
    const std::string problem = Problem(arguments);
    // Every problem becomes a failure of Cause::Invalid.
    return problem.empty() ? std::nullopt : std::optional(InvalidText(problem));
}

std::string CommandLine::Problem(const std::vector<std::string>& arguments) {
    Parts& parts = *parts_;
    if (std::string error = parts.EmptyInlineValue(arguments); !error.empty()) {
        return error;
    }
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    // Each CLI11 error below is either turned into text at once or left for a later stage.
    try {
        parts.app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& error) {
        // An option at the end has no value to take.
        if (!arguments.empty() && parts.app.get_option_no_throw(arguments.back()) != nullptr) {
            return arguments.back() + " needs a value";
        }
        return error.what();
    } catch (const CLI::RequiresError&) {
        // Told below, in the words of the first rule broken.
    } catch (const CLI::ExcludesError&) {
    } catch (const CLI::Error& error) {
        return error.what();
    }
    // Also reached after a RequiresError or ExcludesError, so a rule is told only when no earlier
    // stage finds something.
    if (std::string error = parts.UnknownOption(); !error.empty()) {
        return error;
    }
    if (std::string error = parts.TakeValues(); !error.empty()) {
        return error;
    }
    // Checks run in the order added and see the targets already filled by TakeValues.
    for (const auto& check : parts.checks) {
        if (std::optional<Failure> failure = check()) {
            return failure->text;
        }
    }
    // Empty when every stage passed, which Parse turns into no failure.
    return parts.BrokenRule();
}

}  // namespace hk
