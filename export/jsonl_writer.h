#pragma once

#include <cstdint>
#include <string>

#include "beacon_record.h"
#include "field_value_texts.h"
#include "text_buffer.h"

namespace hk {

// One beacon as a single line of JSON (no line end), exactly as nlohmann::ordered_json dumps
// it: index, file, times, address, spacecraft, hex dump and the 102 values in channel order.
// Texts are turned from Latin-1 into UTF-8. The line is assembled by hand, numbers through the
// library's own digit generation: a JSON object built per beacon costs far more.
class JsonLineWriter {
  public:
    // Appends the line of the beacon to out, finding the numbers that numbers holds there.
    void Append(TextBuffer& out, const BeaconRecord& record, std::uint64_t index,
                const std::string& file, const FieldValueTexts* numbers = nullptr);
    // The texts of the values as the lines write them, for Append.
    static FieldValueTexts MakeFieldValueTexts();

  private:
    // A text field as JSON: quoted as it is when plain, else through the library.
    void AppendText(TextBuffer& out, const std::string& latin1);

    std::string file_;
    std::string fileJson_;
};

}  // namespace hk
