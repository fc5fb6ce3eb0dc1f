#pragma once

struct sqlite3;

namespace hk::archive {

// Adds kRawWordFunction(frame, index) to an SQLite connection: raw word `index` of the frame,
// as RawWordOf gives it. Returns SQLite's result code.
int AddRawWordFunction(sqlite3* db);

}  // namespace hk::archive
