/*
 * Maps the system's error numbers onto the causes the program decides on, keeping strerror's text
 * and the number itself; any number not listed becomes Cause::System.
 */
#include "failure.h"

#include <cerrno>
#include <cstring>

namespace hk {

Failure SystemFailure(int errorNumber) {
    Cause cause = Cause::System;
    switch (errorNumber) {
        case ENOENT:
            cause = Cause::Missing;
            break;
        case EINTR:
            cause = Cause::Interrupted;
            break;
        case ENOMEM:
            cause = Cause::OutOfMemory;
            break;
        default:
            break;
    }
    return {cause, std::strerror(errorNumber), errorNumber};
}

}  // namespace hk
