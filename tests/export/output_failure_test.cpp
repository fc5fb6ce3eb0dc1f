/*
 * Checks how the report and CSV writers fail. Each writer in kWriters is pointed at unwritable
 * places, run under a file size limit, and run against a failing stream. Each must return "could
 * not write" with the path and the reason, leave the folder's names unchanged, and keep an
 * existing file intact. A successful write after a failed one must replace the file and keep its
 * permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "csv_file.h"
#include "file_size_limit.h"
#include "golden_fixture.h"
#include "test_files.h"
#include "tlm_report.h"

namespace hk {
namespace {

using testkit::FileSizeLimit;
using testkit::ReadBytes;
using testkit::TempFolder;
using testkit::WriteBytes;

struct Writer {
    const char* name;
    // Returns the error text, which is empty on success.
    std::function<std::string(const std::string& path, std::span<const BeaconRecord> beacons)>
        write;
};

const Writer kWriters[] = {
    {"report",
     [](const std::string& path, std::span<const BeaconRecord> beacons) {
         return WriteTlmReport(path, beacons, TableGridTexts(nullptr, "."));
     }},
    {"csv",
     [](const std::string& path, std::span<const BeaconRecord> beacons) {
         return WriteCsvFile(path, beacons, TableGridTexts(nullptr, ".").captions, ".");
     }},
};

TEST(OutputFailure, AnUnwritablePlaceIsReportedWithPathAndReasonAndLeavesNothing) {
    // The reasons are the system's texts for a missing folder, a file used as a folder, and a
    // folder used as the output file.
    const struct {
        const char* name;
        const char* reason;
    } places[] = {
        {.name = "no such folder/out", .reason = "No such file or directory"},
        {.name = "a file/out", .reason = "Not a directory"},
        {.name = "a folder", .reason = "Is a directory"},
    };
    for (const Writer& writer : kWriters) {
        for (const auto& place : places) {
            TempFolder folder;
            WriteBytes(folder.Path("a file"), "log");
            std::filesystem::create_directory(folder.Path("a folder"));
            const std::vector<std::string> before = folder.Names();
            const std::string path = folder.Path(place.name);
            // An empty span of beacons is enough, because the failure comes from the path.
            const std::string error = writer.write(path, {});
            EXPECT_EQ(error, "could not write " + path + ": " + place.reason) << writer.name;
            // The same names before and after show that no partly written or temporary file was
            // left behind.
            EXPECT_EQ(folder.Names(), before) << writer.name << " " << place.name;
        }
    }
}

TEST(OutputFailure, AFailedWriteLeavesTheOlderFileAsItWas) {
    for (const Writer& writer : kWriters) {
        TempFolder folder;
        const auto loading = testkit::LoadGoldenFixture(folder.Path("pass1.kss"));
        const std::string path = folder.Path("pass1.out");
        const std::string older = "an older good file\r\n";
        WriteBytes(path, older);
        // A mode unlike the usual default, so the later check shows it was carried over to the new
        // file.
        chmod(path.c_str(), 0640);
        {
            // The limit lasts only for this block, so the write after it runs without it.
            FileSizeLimit limit(1024);
            EXPECT_EQ(writer.write(path, loading->StoredBeacons()),
                      "could not write " + path + ": File too large")
                << writer.name;
        }
        EXPECT_EQ(ReadBytes(path), older) << writer.name;
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"pass1.kss", "pass1.out"}));

        // Written in full, the new file takes the older one's place and keeps its permissions.
        EXPECT_EQ(writer.write(path, loading->StoredBeacons()), "") << writer.name;
        EXPECT_NE(ReadBytes(path), older);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // Masking with 07777 drops the file type bits from st_mode.
        EXPECT_EQ(info.st_mode & 07777, 0640u) << writer.name;
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"pass1.kss", "pass1.out"}));
    }
}

TEST(OutputFailure, AStreamThatFailsIsReported) {
    std::ostringstream stream;
    // Setting badbit before any output makes every write to the stream fail; Close then reports it
    // with the target's name and no reason text.
    stream.setstate(std::ios::badbit);
    OutputTarget target;
    target.OpenStream(stream, "the standard output");
    TlmReportWriter report(target);
    report.Finish(TableGridTexts(nullptr, "."));
    EXPECT_EQ(target.Close(), "could not write the standard output");
}

}  // namespace
}  // namespace hk
