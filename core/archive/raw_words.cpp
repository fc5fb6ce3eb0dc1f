#include "raw_words.h"

#include <stdexcept>

#include "calibrations.h"

namespace hk::archive {

namespace {

// Each calibration as SQL, with `x` for the field as a REAL. Written as the functions are,
// factor by factor: SQLite evaluates left to right in doubles, as C++ does.
struct CalibrationSql {
    Conversion convert;
    const char* sql;
};

constexpr auto kCalibrationSql = std::to_array<CalibrationSql>({
    {calibration::Raw, "x"},
    {calibration::Volts, "x * 2.5 / 4096"},
    {calibration::HalfVolts, "x * 2.5 / 4096 / 0.5"},
    {calibration::RadioBattery, "x * 2.5 / 4096 * 50.2 / 10"},
    {calibration::SolarVolts, "x * 2.5 / 4096 * 8"},
    {calibration::BatteryVolts, "x * 2.5 / 4096 * 4"},
    {calibration::Quarter, "x / 4"},
    {calibration::FipexTemp, "x * 2.5 / 4096 * 84.655 + 187.76 - 273.15"},
    {calibration::RegulatorTemp, "x * 2.5 / 4096 * 200 - 273.15"},
    {calibration::Gauss, "x / 6842"},
    {calibration::Imu2Temp, "0.0042725 * x / 65536 + 25"},
    {calibration::Imu2Rate, "0.005 * x / 65536"},
    {calibration::Imu2Acceleration, "0.125 * x / 65536"},
    {calibration::Imu1Rate, "x * 0.00875"},
    {calibration::Negated, "-1 * x"},
});

std::string Mask(int bytes) { return std::to_string((std::int64_t{1} << (8 * bytes)) - 1); }

// The `bytes` bytes at `at` (counted from kFirstWordByte) of one word, as an unsigned number.
std::string BytesOfWord(int word, int at, int bytes) {
    const int shift = 8 * (8 - at - bytes);
    std::string sql = RawWordColumn(word);
    if (shift > 0) {
        sql = "(" + sql + " >> " + std::to_string(shift) + ")";
    }
    return "(" + sql + " & " + Mask(bytes) + ")";
}

// The field's bytes as one unsigned number, across two words when it straddles them.
std::string UnsignedField(int offset, int width) {
    const int from = offset - kFirstWordByte;
    const int word = from / 8;
    const int at = from % 8;
    if (at + width <= 8) {
        return BytesOfWord(word, at, width);
    }
    const int high = 8 - at;
    const int low = width - high;
    return "((" + BytesOfWord(word, at, high) + " << " + std::to_string(8 * low) + ") | " +
           BytesOfWord(word + 1, 0, low) + ")";
}

// SQL has no exclusive or: a set sign bit takes away twice its weight.
std::string Signed(const std::string& u, int bits) {
    const std::string sign = std::to_string(std::int64_t{1} << (bits - 1));
    return "(" + u + " - ((" + u + " & " + sign + ") << 1))";
}

std::string FieldSql(const Channel& channel) {
    const std::string u = UnsignedField(channel.offset, FieldWidth(channel.reader));
    switch (channel.reader) {
        case FieldReader::U16:
        case FieldReader::U32:
        case FieldReader::Byte:
            return u;
        case FieldReader::S16:
            return Signed(u, 16);
        case FieldReader::S32:
            return Signed(u, 32);
        case FieldReader::Temp12:
            return "(CASE WHEN " + u + " < 2048 THEN " + u + " ELSE " + u + " - 4096 END)";
    }
    throw std::logic_error("a field reader without SQL");
}

}  // namespace

void PackRawWords(std::span<const std::uint8_t> payload, RawWords& words) {
    for (int index = 0; index < kRawWordCount; ++index) {
        words[static_cast<std::size_t>(index)] = RawWordOf(payload, index);
    }
}

std::int64_t RawWordOf(std::span<const std::uint8_t> payload, int index) {
    std::size_t at = kFirstWordByte + 8 * static_cast<std::size_t>(index);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i, ++at) {
        bits = bits << 8 | (at < payload.size() ? payload[at] : 0);
    }
    return static_cast<std::int64_t>(bits);
}

std::string RawWordColumn(int index) { return "raw_" + std::to_string(index); }

std::string RawWordOfFrameSql(int index) {
    return std::string(kRawWordFunction) + "(frame, " + std::to_string(index) + ")";
}

std::string ChannelValueSql(int channel) {
    const Channel& row = kChannels.at(static_cast<std::size_t>(channel));
    for (const CalibrationSql& calibration : kCalibrationSql) {
        if (calibration.convert != row.convert) {
            continue;
        }
        const std::string x = "CAST(" + FieldSql(row) + " AS REAL)";
        std::string sql;
        for (const char* c = calibration.sql; *c; ++c) {
            if (*c == 'x') {
                sql += x;
            } else {
                sql += *c;
            }
        }
        // As the decoder adds +0.0: a negated zero is 0.
        return "(" + sql + " + 0.0)";
    }
    throw std::logic_error("a calibration without SQL");
}

}  // namespace hk::archive
