/*
 * Reads one option's value from a list of arguments walked by hand, moving the caller's index when
 * the value is a separate argument.
 */
#include "option_value.h"

namespace hk {

std::optional<std::string> TakeOptionValue(const std::vector<std::string>& arguments,
                                           std::size_t& i, std::string_view name,
                                           std::string& error) {
    const std::string& argument = arguments[i];
    if (argument == name) {
        if (i + 1 >= arguments.size()) {
            error = std::string(name) + " needs a value";
            // Returns an empty value rather than nullopt, so the caller sees that the option
            // matched and reads error.
            return std::string();
        }
        return arguments[++i];
    }
    const bool longName = name.starts_with("--");
    // The '=' check keeps "--names" from matching "--name"; "--name=" gives an empty value.
    if (longName && argument.size() > name.size() && argument.starts_with(name) &&
        argument[name.size()] == '=') {
        return argument.substr(name.size() + 1);
    }
    return std::nullopt;
}

}  // namespace hk
