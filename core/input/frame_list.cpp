#include "frame_list.h"

#include <algorithm>
#include <vector>

#include "kiss_framing.h"
#include "log_file_open.h"
#include "receive_stamp.h"

namespace hk {

namespace {

// A frame's content as the reader took it: the raw bytes up to the next FEND or the end of the
// file, kept to the reader's bound, unescaped, and cut as the list keeps an overlong frame.
std::string ReadFrameBack(const std::string& path, std::uint64_t offset) {
    const OpenedLog log = OpenLogFile(path, false);
    if (!log.file || fseeko(log.file.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
        return {};
    }
    std::vector<std::uint8_t> raw(KissDeframer::kMaxRaw);
    raw.resize(std::fread(raw.data(), 1, raw.size(), log.file.get()));
    raw.erase(std::find(raw.begin(), raw.end(), kFend), raw.end());
    std::vector<std::uint8_t> content;
    Unescape(raw, content);
    content.resize(std::min(content.size(), kMaxFrameContent));
    return std::string(content.begin(), content.end());
}

}  // namespace

void LogFrameList::BeginLog(const std::string& path) {
    logs_.push_back({.firstPosition = nextPosition_, .path = path});
}

void LogFrameList::Add(std::uint64_t offset) {
    if (logs_.empty()) {
        BeginLog({});  // frames handed over without a log: nothing to read back
    }
    const std::uint64_t position = logs_.back().firstPosition + offset;
    positions_.push_back(position);
    nextPosition_ = position + 1;
}

std::string LogFrameList::operator[](std::size_t i) const {
    const std::uint64_t position = positions_[i];
    // The last log that begins at or before the position: a log without frames shares its
    // first position with the next.
    const auto after =
        std::upper_bound(logs_.begin(), logs_.end(), position,
                         [](std::uint64_t p, const Log& log) { return p < log.firstPosition; });
    const Log& log = *std::prev(after);
    return ReadFrameBack(log.path, position - log.firstPosition);
}

std::string LogTimeStampList::operator[](std::size_t i) const {
    const std::string frame = (*frames_)[frameNumbers_[i]];
    // A binary stamp is listed in the text form a logger's stamp has.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.data());
    if (std::optional<std::string> stamp = BinaryStampText({bytes, frame.size()})) {
        return *stamp;
    }
    return frame.empty() ? frame : frame.substr(1);
}

}  // namespace hk
