// The sharing spool against a model of what was taken: frames kept, noted as sent, set aside,
// a full disk for any one operation, a crash that cuts a file's last line, the spool opened
// again. Whatever happens, the spool hands out the frames that wait in the order kept, none
// that was noted as sent, none twice, and loses none it said it kept.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_input.h"
#include "share_spool.h"

namespace {

using hk::fuzz::Fail;

// Every write beyond limit bytes fails as on a full disk, while it lives.
class FullDisk {
  public:
    explicit FullDisk(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

  private:
    rlimit saved_{};
};

// A folder for one input, in memory where the system has one (each line is synced).
class InputFolder {
  public:
    InputFolder() {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/hk-spool-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            Fail("no temporary folder");
        }
        path_ = pattern;
    }
    ~InputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    InputFolder(const InputFolder&) = delete;
    InputFolder& operator=(const InputFolder&) = delete;
    std::string Spool() const { return path_ + "/spool"; }

  private:
    std::string path_;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Frames carry their identity in their first eight bytes.
std::string HexOf(std::uint64_t id) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(id));
    return text;
}

hk::SharedFrame FrameFor(std::uint64_t id, std::uint8_t extra) {
    return {.norad = 1 + static_cast<std::uint32_t>(id % 7),
            .timestamp = "2026-03-02T23:06:40." + std::to_string(100 + id % 900) + "Z",
            .hex = HexOf(id) + std::string(2 * extra, 'A')};
}

std::uint64_t IdOf(const hk::SharedFrame& frame) {
    return std::strtoull(frame.hex.substr(0, 16).c_str(), nullptr, 16);
}

// What the spool was told and what it said it did.
struct Model {
    std::deque<std::uint64_t> waiting;
    std::vector<std::uint64_t> sent;  // noted as sent or set aside, in that order
    std::map<std::uint64_t, hk::SharedFrame> frames;
    std::map<std::uint64_t, std::uint64_t> idOfNumber;
    std::uint64_t nextId = 1;
};

class Run {
  public:
    explicit Run(std::string folder) : folder_(std::move(folder)) { Reopen(); }

    void Keep(std::uint8_t extra) {
        const std::uint64_t id = model_.nextId++;
        const hk::SharedFrame frame = FrameFor(id, extra);
        const std::size_t before = spool_->Waiting();
        if (!spool_->Keep(frame)) {
            model_.waiting.push_back(id);
            model_.frames[id] = frame;
        } else if (spool_->Waiting() != before) {
            Fail("a frame that could not be kept is counted");
        }
        CheckCount();
    }

    void Finish(bool setAside) {
        const hk::SpooledFrame* oldest = CheckOldest();
        if (oldest == nullptr) {
            return;
        }
        const std::uint64_t id = IdOf(oldest->frame);
        const std::optional<hk::Failure> failure =
            setAside ? spool_->SetAside("400") : spool_->Done();
        if (!failure) {
            model_.sent.push_back(id);
            model_.waiting.pop_front();
        }
        CheckCount();
    }

    void Reopen() {
        spool_.reset();
        hk::ShareSpool::Opened opened = hk::ShareSpool::Open(folder_);
        if (!opened.spool) {
            Fail("the spool cannot be opened again: " + hk::FailureText(opened.failure));
        }
        spool_ = std::move(opened.spool);
        CheckCount();
    }

    // A crash while the last line of a file was written: it ends somewhere inside that line.
    void CutLastLine(bool doneLog, std::uint16_t keep) {
        spool_.reset();
        const std::string path = folder_ + (doneLog ? "/done.log" : "/frames.log");
        const std::string text = ReadFile(path);
        // The spool, when opened, left the file ending with a complete line.
        if (text.size() >= 2 && text.back() == '\n') {
            const std::size_t lineStart = text.rfind('\n', text.size() - 2) + 1;
            const std::size_t lineLength = text.size() - lineStart;
            const std::string line = text.substr(lineStart, lineLength - 1);
            if (truncate(path.c_str(), static_cast<off_t>(lineStart + keep % lineLength)) != 0) {
                Fail("cannot cut a spool file");
            }
            if (doneLog) {
                ForgetDone(std::strtoull(line.c_str(), nullptr, 10));
            } else {
                ForgetKept(line);
            }
        }
        Reopen();
    }

    // A crash while a line was appended: part of it is in the file.
    void AppendPart(bool doneLog, std::uint8_t length) {
        spool_.reset();
        const std::string path = folder_ + (doneLog ? "/done.log" : "/frames.log");
        const std::string part =
            std::string("123 4 2026-03-02T23:06:40.000Z C0FFEE").substr(0, length % 38);
        std::ofstream(path, std::ios::binary | std::ios::app) << part;
        Reopen();
    }

    hk::ShareSpool& spool() { return *spool_; }

    // Every frame that waits, in the order kept, and nothing else.
    void Drain() {
        while (!model_.waiting.empty()) {
            const std::size_t before = model_.waiting.size();
            Finish(false);
            if (model_.waiting.size() == before) {
                Fail("a frame cannot be noted as sent with room on the disk");
            }
        }
        if (spool_->Oldest() != nullptr || spool_->Waiting() != 0) {
            Fail("frames wait that were never kept or were noted as sent");
        }
    }

  private:
    const hk::SpooledFrame* CheckOldest() {
        const hk::SpooledFrame* oldest = spool_->Oldest();
        if (model_.waiting.empty()) {
            if (oldest != nullptr) {
                Fail("a frame is handed out again that was noted as sent");
            }
            return nullptr;
        }
        if (oldest == nullptr) {
            Fail("a frame that was kept is lost");
        }
        const std::uint64_t id = model_.waiting.front();
        if (IdOf(oldest->frame) != id) {
            Fail("the spool hands out another frame than the oldest that waits");
        }
        const hk::SharedFrame& kept = model_.frames.at(id);
        if (oldest->frame.norad != kept.norad || oldest->frame.timestamp != kept.timestamp ||
            oldest->frame.hex != kept.hex) {
            Fail("a frame comes back other than it was kept");
        }
        model_.idOfNumber[oldest->number] = id;
        return oldest;
    }

    void CheckCount() const {
        if (spool_->Waiting() != model_.waiting.size()) {
            Fail("the spool counts " + std::to_string(spool_->Waiting()) + " frames waiting, " +
                 std::to_string(model_.waiting.size()) + " were kept and not sent");
        }
    }

    // The last frame noted as sent was not noted after all: it waits again, first.
    void ForgetDone(std::uint64_t number) {
        const auto id = model_.idOfNumber.find(number);
        if (id != model_.idOfNumber.end() && !model_.sent.empty() &&
            model_.sent.back() == id->second) {
            model_.sent.pop_back();
            model_.waiting.push_front(id->second);
        }
    }

    // The last frame kept was not kept after all, unless it was sent already.
    void ForgetKept(const std::string& line) {
        const std::size_t hexStart = line.rfind(' ');
        if (hexStart == std::string::npos || line.size() < hexStart + 17) {
            return;
        }
        const std::uint64_t id = std::strtoull(line.substr(hexStart + 1, 16).c_str(), nullptr, 16);
        if (!model_.waiting.empty() && model_.waiting.back() == id) {
            model_.waiting.pop_back();
        }
    }

    std::string folder_;
    std::unique_ptr<hk::ShareSpool> spool_;
    Model model_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::signal(SIGXFSZ, SIG_IGN);
    const InputFolder folder;
    hk::fuzz::FuzzInput input(data, size);
    {
        Run run(folder.Spool());
        for (int step = 0; step < 64 && !input.empty(); ++step) {
            const std::uint8_t choice = input.Byte();
            // The high bits ask for a full disk during the step, at a size of the input's choice.
            std::unique_ptr<FullDisk> full;
            if (choice & 0x80) {
                full = std::make_unique<FullDisk>(input.Word() % 4096);
            }
            switch (choice % 8) {
                case 0:
                case 1:
                    run.Keep(input.Byte() % 64);
                    break;
                case 2: {
                    // Enough at once that the spool reads on from its file.
                    const int count = input.Byte() % 80;
                    for (int i = 0; i < count; ++i) {
                        run.Keep(0);
                    }
                    break;
                }
                case 3:
                    run.Finish(false);
                    break;
                case 4:
                    run.Finish(true);
                    break;
                case 5:
                    full.reset();
                    run.Reopen();
                    break;
                case 6: {
                    full.reset();
                    const std::uint8_t which = input.Byte();
                    run.CutLastLine(which & 1, input.Word());
                    break;
                }
                case 7:
                    full.reset();
                    run.AppendPart(input.Byte() & 1, input.Byte());
                    break;
            }
        }
        run.Reopen();
        run.Drain();
    }
    return 0;
}
