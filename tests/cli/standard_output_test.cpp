#include "standard_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace hk::cli {
namespace {

// What a reader takes from the pipe now, without waiting.
std::string ReadWaiting(int descriptor) {
    std::string taken;
    char chunk[65536];
    for (ssize_t n; (n = read(descriptor, chunk, sizeof chunk)) > 0;) {
        taken.append(chunk, static_cast<std::size_t>(n));
    }
    return taken;
}

// A live reader that pauses while more than the bound of lines comes loses whole lines only,
// and gets every line written once it has caught up.
TEST(StandardOutput, ALiveReaderThatLagsLosesWholeLinesAndThenGetsTheLaterOnes) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::string taken;
    int written = 0;
    {
        StandardOutputBuffer buffer(ends[1], [] { return false; });
        std::ostream out(&buffer);
        buffer.BeginLive();
        const std::string body(1000, 'x');
        const auto writeLines = [&](int count) {
            for (int i = 0; i < count; ++i) {
                // A line in pieces, as outputs write them.
                out << "line " << written++ << ' ' << body << '\n' << std::flush;
            }
        };
        writeLines(20000);  // ~20 MB while the reader sleeps
        EXPECT_GT(buffer.LinesDropped(), 0u);
        for (int quiet = 0; quiet < 3;) {  // the reader catches up
            const std::string now = ReadWaiting(ends[0]);
            quiet = now.empty() ? quiet + 1 : 0;
            taken += now;
            out.flush();
        }
        writeLines(10);
        out.flush();
        taken += ReadWaiting(ends[0]);
        EXPECT_TRUE(out.good());

        std::size_t lines = 0;
        int last = -1;
        for (std::size_t at = 0; at < taken.size(); ++lines) {
            const std::size_t end = taken.find('\n', at);
            ASSERT_NE(end, std::string::npos);
            const std::string line = taken.substr(at, end - at);
            const int number = std::stoi(line.substr(5));
            EXPECT_GT(number, last);
            EXPECT_EQ(line, "line " + std::to_string(number) + ' ' + body);
            last = number;
            at = end + 1;
        }
        EXPECT_EQ(last, written - 1);
        EXPECT_EQ(lines + buffer.LinesDropped(), static_cast<std::size_t>(written));
    }
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
}  // namespace hk::cli
