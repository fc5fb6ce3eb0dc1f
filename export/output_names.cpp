/*
 * Derives output paths from log paths: OutputPathFor cuts the log's file name at its first dot
 * after any leading dots and adds the extension, and AvoidingLogs appends the extension again for
 * as long as SameFile matches the candidate with any log.
 */
#include "output_names.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace hk {

namespace {

// By identity, not by text: a relative name, a link or "a/../b" may name the same file.
std::filesystem::path FullPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::filesystem::path full = std::filesystem::weakly_canonical(absolute, error);
    // If either step fails, the input is only normalised as text.
    return error ? std::filesystem::path(path).lexically_normal() : full;
}

}  // namespace

std::string_view FileNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // equivalent yields false for a file that does not exist yet, so such outputs are compared by
    // their full paths instead.
    return std::filesystem::equivalent(a, b, error) || FullPath(a) == FullPath(b);
}

std::string OutputPathFor(std::string_view logPath, std::string_view extension,
                          std::span<const std::string> loadingLogs) {
    const auto slash = logPath.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    // For "/d/.a.kss" nameBody skips the leading dot and the cut falls before "kss", giving
    // "/d/.a"; for "/d/..." nameBody is npos and the whole path stays.
    const std::size_t nameBody = logPath.find_first_not_of('.', nameStart);
    const std::size_t dot =
        nameBody == std::string_view::npos ? nameBody : logPath.find('.', nameBody);
    std::string candidate(logPath.substr(0, dot));
    candidate += extension;
    return AvoidingLogs(std::move(candidate), extension, loadingLogs);
}

std::string AvoidingLogs(std::string candidate, std::string_view extension,
                         std::span<const std::string> loadingLogs) {
    // An empty extension would never change the candidate, so a match with a log would loop
    // forever.
    if (extension.empty()) {
        throw std::invalid_argument("an output name needs an extension");
    }
    while (std::any_of(loadingLogs.begin(), loadingLogs.end(),
                       [&](const std::string& log) { return SameFile(candidate, log); })) {
        candidate += extension;
    }
    return candidate;
}

}  // namespace hk
