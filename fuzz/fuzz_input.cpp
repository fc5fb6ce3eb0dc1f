/*
 * Writes a MemoryFile's bytes into an anonymous memory-backed descriptor and names it by its
 * /proc/self/fd path, which stays valid until the object closes the descriptor; Fail reports to
 * standard error and aborts.
 */
#include "fuzz_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace hk::fuzz {

MemoryFile::MemoryFile(std::string_view bytes) {
    descriptor_ = memfd_create("fuzz-log", MFD_CLOEXEC);
    if (descriptor_ < 0) {
        Fail("memfd_create failed");
    }
    // write may take fewer bytes than asked, so the loop resumes at done until every byte is in; a
    // write of zero bytes counts as a failure.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = write(descriptor_, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) {
            Fail("writing the memory file failed");
        }
        done += static_cast<std::size_t>(wrote);
    }
    path_ = "/proc/self/fd/" + std::to_string(descriptor_);
}

MemoryFile::~MemoryFile() { close(descriptor_); }

void Fail(std::string_view what) {
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace hk::fuzz
