#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace hk {

// Why something could not be done, as every part of the program reports it: the cause, which
// code decides on, and the text, which only a person reads. No decision is ever taken on the
// text.
enum class Cause : std::uint8_t {
    Missing,         // no file or folder of that name
    NotRegularFile,  // a pipe, device or folder where a regular file was wanted
    Interrupted,     // a signal cut a wait short: the run is being stopped
    CutShort,        // a log became shorter while it was read
    OutOfMemory,
    InUse,    // another run holds it
    Invalid,  // a text that does not read as what it must be
    System,   // any other refusal of the system; the text gives its reason
};

struct Failure {
    Cause cause = Cause::System;
    std::string text;
    // The system's error number behind it, 0 when there is none.
    int systemError = 0;
};

// The failure the system's error number stands for, with the system's own reason as its text.
Failure SystemFailure(int errorNumber);

// For messages: the failure's text, or nothing when there is none.
inline std::string FailureText(const std::optional<Failure>& failure) {
    return failure ? failure->text : std::string();
}

// The same failure told within what was being done: "CONTEXT: TEXT".
inline Failure Within(const std::string& context, Failure failure) {
    failure.text = context + ": " + failure.text;
    return failure;
}

inline Failure NotRegularFileFailure() { return {Cause::NotRegularFile, "not a regular file", 0}; }

inline Failure InvalidText(std::string why) { return {Cause::Invalid, std::move(why), 0}; }

}  // namespace hk
