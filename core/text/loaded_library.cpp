/*
 * Opens the library in the constructor and keeps the first failure, of loading or of a symbol
 * lookup, for failure() to report.
 */
#include "loaded_library.h"

#include <dlfcn.h>

namespace hk {

namespace {

std::string LastLoaderError() {
    const char* error = dlerror();
    return error != nullptr ? error : "unknown reason";
}

}  // namespace

LoadedLibrary::LoadedLibrary(const char* soname) : soname_(soname) {
    // RTLD_NOW resolves every symbol at load, so unresolved dependencies fail here.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        failure_ = Failure{Cause::Missing, soname_ + " cannot be loaded: " + LastLoaderError(), 0};
    }
}

void* LoadedLibrary::Symbol(const char* name) {
    if (handle_ == nullptr) {
        return nullptr;
    }
    // Clears any old message, so the one read below belongs to this lookup.
    dlerror();
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr && !failure_) {
        failure_ =
            Failure{Cause::Missing, soname_ + " lacks " + name + ": " + LastLoaderError(), 0};
    }
    return symbol;
}

}  // namespace hk
