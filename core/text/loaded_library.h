#pragma once

#include <optional>
#include <string>

#include "failure.h"

namespace hk {

// A shared library opened when it is first needed rather than when the program starts, so
// that a run which never uses it never pays for loading it and everything it pulls in. It
// stays loaded until the program ends.
class LoadedLibrary {
  public:
    explicit LoadedLibrary(const char* soname);
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // Points function at the library's symbol of that name; a symbol it lacks makes the whole
    // library unusable (failure says which).
    template <typename Function>
    void Find(const char* name, Function*& function) {
        function = reinterpret_cast<Function*>(Symbol(name));
    }

    // Why the library or one of its symbols could not be found.
    const std::optional<Failure>& failure() const { return failure_; }

  private:
    void* Symbol(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    std::optional<Failure> failure_;
};

}  // namespace hk
