#include "raw_word_function.h"

#include <sqlite3.h>

#include <cstdint>
#include <span>

#include "raw_words.h"

namespace hk::archive {

namespace {

void RawWordOfFrame(sqlite3_context* context, int, sqlite3_value** arguments) {
    const sqlite3_int64 index = sqlite3_value_int64(arguments[1]);
    if (index < 0 || index >= kRawWordCount) {
        sqlite3_result_error(context, "hk_raw_word: no such word", -1);
        return;
    }
    // A frame that a damaged archive keeps as text is read as its bytes, as the store reads it.
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_value_blob(arguments[0]));
    const std::span<const std::uint8_t> frame(
        bytes, static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])));
    sqlite3_result_int64(context, RawWordOf(frame, static_cast<int>(index)));
}

}  // namespace

int AddRawWordFunction(sqlite3* db) {
    return sqlite3_create_function_v2(db, kRawWordFunction, 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, &RawWordOfFrame, nullptr, nullptr, nullptr);
}

}  // namespace hk::archive
