#pragma once

#include <span>
#include <string>
#include <string_view>

namespace hk {

// The file name of a path: what follows its last "/".
std::string_view FileNameOf(std::string_view path);

// Whether two paths name the same file, whatever their form (relative, through a link,
// "a/../b"), also for files that do not exist yet.
bool SameFile(const std::string& a, const std::string& b);

// Where the report or CSV of a loading goes, extension ".tlm" or ".csv": in the folder of the
// log it is named after, that log's file name up to its first "." followed by the extension
// ("/data/2026.12/pass1.kss" gives "/data/2026.12/pass1.tlm"). The dots that open a hidden
// file's name belong to the name; a name without a further "." keeps all of it. The result is
// never one of the loading's logs (see AvoidingLogs).
std::string OutputPathFor(std::string_view logPath, std::string_view extension,
                          std::span<const std::string> loadingLogs);

// The candidate path, with the extension appended once more for as long as it names a log of
// the loading, so no output ever replaces a log it was made from ("pass1.tlm", itself a log,
// becomes "pass1.tlm.tlm"). Paths are compared as files, whatever their form (relative, through
// a link). Any output named after a log (a screenshot too) can use it. The extension must not
// be empty.
std::string AvoidingLogs(std::string candidate, std::string_view extension,
                         std::span<const std::string> loadingLogs);

}  // namespace hk
