#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hk::testkit {

// A fresh folder of its own for one test, removed with everything in it afterwards.
class TempFolder {
  public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::string& path() const { return path_; }
    // The path of a name inside the folder.
    std::string Path(std::string_view name) const;
    // Writes a file of that name into the folder and gives its path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    std::string Write(std::string_view name, std::span<const std::uint8_t> bytes) const;
    // The names of the files in the folder, sorted.
    std::vector<std::string> Names() const;

  private:
    std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);

// The lines of a text whose every line ends in CR LF; a text after the last CR LF fails the test.
std::vector<std::string> CrLfLines(const std::string& text);

}  // namespace hk::testkit
