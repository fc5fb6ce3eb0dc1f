/*
 * Wraps libpq for the archive: every call goes through the library loaded at run time, and
 * failures become Error with a Cause that callers use to reconnect or retry. Result owns one
 * PGresult and reads fields as text or binary, checking their form. Connection runs statements
 * with out-of-line parameters and keeps a canceller that Cancel may use from another thread.
 * Transaction and Copy borrow a Connection; Copy expects Exec to accept the COPY_IN state its
 * statement leaves, and Copy must be finished or destroyed before the connection runs anything
 * else.
 */
#include "pg_connection.h"

#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "libpq.h"

namespace hk::archive::pg {

namespace {

// The type of each Bytes parameter, sent so the server takes its bytes as bytea.
constexpr Oid kByteaOid = 17;

// libpq, or an Error when it cannot be loaded. Whatever libpq made (a connection, a result)
// exists only once it is loaded.
const LibPq& Pq() {
    std::optional<Failure> failure;
    const LibPq* pq = LoadLibPq(&failure);
    if (pq == nullptr) {
        throw Error(Cause::Other, failure->text);
    }
    return *pq;
}

// Only the SQLSTATE values a caller acts on are told apart; everything else is Other.
Cause CauseOf(std::string_view state) {
    if (state == "40P01") {
        return Cause::Deadlock;
    }
    if (state == "40001") {
        return Cause::Serialization;
    }
    if (state == "23505") {
        return Cause::UniqueViolation;
    }
    // Class 08: the connection failed; 57P01..57P03: the server is shutting down or starting.
    // No state at all: libpq's own failure, as when the server went away while it wrote.
    if (state.empty() || state.starts_with("08") || state.starts_with("57P")) {
        return Cause::ConnectionLost;
    }
    return Cause::Other;
}

std::uint64_t BigEndian(std::string_view bytes) {
    std::uint64_t value = 0;
    for (const char byte : bytes) {
        value = (value << 8) | static_cast<unsigned char>(byte);
    }
    return value;
}

// At most 24 characters of the field go into the message.
[[noreturn]] void ThrowUnreadable(std::string_view what, std::string_view field) {
    throw Error(Cause::Other, "unexpected " + std::string(what) + " field \"" +
                                  std::string(field.substr(0, 24)) + "\" from the server");
}

}  // namespace

Result::Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}

// The moved-from Result takes this one's old result, which it then frees as it is destroyed.
Result& Result::operator=(Result&& other) noexcept {
    std::swap(result_, other.result_);
    return *this;
}

Result::~Result() { Pq().clear(result_); }

int Result::Rows() const { return Pq().ntuples(result_); }

int Result::Columns() const { return Pq().nfields(result_); }

bool Result::IsNull(int row, int column) const { return Pq().getisnull(result_, row, column) == 1; }

bool Result::IsBinary(int column) const { return Pq().fformat(result_, column) == 1; }

// Bounds are checked here, as libpq gives no error for a field out of range.
std::string_view Result::Raw(int row, int column) const {
    if (row >= Rows() || column >= Columns()) {
        throw Error(Cause::Other, "internal: no field " + std::to_string(column) + " in row " +
                                      std::to_string(row));
    }
    return {Pq().getvalue(result_, row, column),
            static_cast<std::size_t>(Pq().getlength(result_, row, column))};
}

std::string Result::Text(int row, int column) const { return std::string(Raw(row, column)); }

std::int64_t Result::Int(int row, int column) const {
    const std::string_view raw = Raw(row, column);
    if (IsBinary(column)) {
        // int2, int4 or int8, as wide as their bytes; sign-extended from there.
        if (raw.size() != 2 && raw.size() != 4 && raw.size() != 8) {
            ThrowUnreadable("integer", raw);
        }
        // Worked example: the two bytes FF FE give shift 48, and 0xFFFE shifted up then
        // arithmetically down by 48 gives -2.
        const unsigned shift = 64 - 8 * static_cast<unsigned>(raw.size());
        return static_cast<std::int64_t>(BigEndian(raw) << shift) >> shift;
    }
    std::int64_t value = 0;
    const auto [end, fault] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
    if (fault != std::errc() || end != raw.data() + raw.size()) {
        ThrowUnreadable("integer", raw);
    }
    return value;
}

double Result::Real(int row, int column) const {
    const std::string_view raw = Raw(row, column);
    if (IsBinary(column)) {
        if (raw.size() == 8) {
            return std::bit_cast<double>(BigEndian(raw));
        }
        if (raw.size() == 4) {
            // A four-byte float4 is widened to double.
            return std::bit_cast<float>(static_cast<std::uint32_t>(BigEndian(raw)));
        }
        ThrowUnreadable("number", raw);
    }
    // strtod reads "NaN" and "Infinity" as the server writes them.
    const std::string text(raw);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) {
        ThrowUnreadable("number", raw);
    }
    return value;
}

bool Result::Bool(int row, int column) const {
    const std::string_view raw = Raw(row, column);
    // Binary booleans are one byte holding 0 or 1; text ones are "t" or "f"; anything else throws.
    if (IsBinary(column) ? raw.size() == 1 && raw[0] <= 1 : raw == "t" || raw == "f") {
        return IsBinary(column) ? raw[0] == 1 : raw == "t";
    }
    ThrowUnreadable("boolean", raw);
}

std::vector<std::uint8_t> Result::Bytes(int row, int column) const {
    const std::string_view raw = Raw(row, column);
    if (IsBinary(column)) {
        return {raw.begin(), raw.end()};
    }
    std::size_t size = 0;
    // getvalue is used rather than raw because unescapeBytea needs the NUL-terminated string libpq
    // keeps.
    unsigned char* bytes = Pq().unescapeBytea(
        reinterpret_cast<const unsigned char*>(Pq().getvalue(result_, row, column)), &size);
    if (!bytes) {
        ThrowUnreadable("bytea", raw);
    }
    std::vector<std::uint8_t> copy(bytes, bytes + size);
    Pq().freemem(bytes);
    return copy;
}

Connection::Connection(const std::string& conninfo)
    : connection_(Pq().connectdb(conninfo.c_str())) {
    if (!connection_) {
        throw Error(Cause::ConnectionLost, "out of memory");
    }
    if (Pq().status(connection_) != CONNECTION_OK) {
        // The message is copied before finish, which frees the memory it points into.
        const Error error(Cause::ConnectionLost, Pq().errorMessage(connection_));
        Pq().finish(connection_);
        throw error;
    }
    RenewCanceller();
}

Connection::~Connection() {
    Pq().freeCancel(canceller_);
    Pq().finish(connection_);
}

void Connection::Throw(const pg_result* failed) const {
    // Without a result, or on a broken connection, the connection's own message is all there is.
    if (!failed || Pq().status(connection_) == CONNECTION_BAD) {
        throw Error(Cause::ConnectionLost, Pq().errorMessage(connection_));
    }
    const char* state = Pq().resultErrorField(failed, PG_DIAG_SQLSTATE);
    throw Error(CauseOf(state ? state : ""), Pq().resultErrorMessage(failed));
}

Result Connection::Exec(const std::string& sql, const std::vector<Param>& params, Format format) {
    std::vector<Oid> types;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Param& param : params) {
        // Bytes are declared bytea: the server cannot take binary data for a type it infers.
        types.push_back(param.binary() ? kByteaOid : 0);
        values.push_back(param.value() ? param.value()->data() : nullptr);
        lengths.push_back(param.value() ? static_cast<int>(param.value()->size()) : 0);
        formats.push_back(param.binary() ? 1 : 0);
    }
    PGresult* raw = Pq().execParams(connection_, sql.c_str(), static_cast<int>(params.size()),
                                    types.data(), values.data(), lengths.data(), formats.data(),
                                    format == Format::Binary ? 1 : 0);
    // Owned before the status check, so the result is freed when Throw unwinds.
    Result owned(raw);
    const ExecStatusType status = Pq().resultStatus(raw);
    if (!raw ||
        (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_COPY_IN)) {
        Throw(raw);
    }
    return owned;
}

void Connection::ExecScript(const std::string& sql) {
    // exec gives only the last statement's result; a failing statement ends the script, and its
    // error is the one thrown.
    PGresult* last = Pq().exec(connection_, sql.c_str());
    const Result owned(last);
    const ExecStatusType status = Pq().resultStatus(last);
    if (!last || (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)) {
        Throw(last);
    }
}

bool Connection::Lost() const { return Pq().status(connection_) == CONNECTION_BAD; }

void Connection::Reconnect() {
    // reset reconnects with the original settings; the server process, and so the canceller,
    // change.
    Pq().reset(connection_);
    if (Pq().status(connection_) != CONNECTION_OK) {
        throw Error(Cause::ConnectionLost, Pq().errorMessage(connection_));
    }
    RenewCanceller();
}

void Connection::RenewCanceller() {
    // The canceller names the server process, which a new connection changes.
    const std::lock_guard lock(cancelling_);
    Pq().freeCancel(canceller_);
    canceller_ = Pq().getCancel(connection_);
}

void Connection::Cancel() {
    const std::lock_guard lock(cancelling_);
    if (canceller_) {
        char error[256];
        // A failed request leaves nothing to do: the statement runs on, or nothing runs.
        (void)Pq().cancel(canceller_, error, sizeof error);
    }
}

std::string Connection::QuotedIdentifier(std::string_view name) {
    char* quoted = Pq().escapeIdentifier(connection_, name.data(), name.size());
    if (!quoted) {
        throw Error(Cause::Other, Pq().errorMessage(connection_));
    }
    std::string copy(quoted);
    Pq().freemem(quoted);
    return copy;
}

Transaction::Transaction(Connection& connection, Mode mode) : connection_(connection) {
    connection_.Exec(mode == Mode::ReadOnly ? "BEGIN READ ONLY" : "BEGIN");
}

Transaction::~Transaction() {
    // A raw exec, whose failure is dropped, keeps the destructor from throwing while an error
    // unwinds; a broken connection has nothing to roll back.
    if (open_ && !connection_.Lost()) {
        // What went wrong is told by the error that unwinds; this one would only hide it.
        Pq().clear(Pq().exec(connection_.get(), "ROLLBACK"));
    }
}

void Transaction::Commit() {
    // Cleared first, so a failing COMMIT is not followed by a ROLLBACK from the destructor.
    open_ = false;
    connection_.Exec("COMMIT");
}

Copy::Copy(Connection& connection, const std::string& statement) : connection_(connection) {
    connection_.Exec(statement);
}

Copy::~Copy() {
    if (!finished_) {
        // Ending with an error message makes the server fail the COPY; reading every result
        // afterwards leaves the connection usable for ROLLBACK.
        Pq().putCopyEnd(connection_.get(), "abandoned");
        while (PGresult* result = Pq().getResult(connection_.get())) {
            Pq().clear(result);
        }
    }
}

void Copy::Send(std::string_view data) {
    // Empty pieces are not sent; putCopyData reports success with 1.
    if (!data.empty() &&
        Pq().putCopyData(connection_.get(), data.data(), static_cast<int>(data.size())) != 1) {
        // Marked finished so the destructor does not try to end a copy on a connection already
        // failed.
        finished_ = true;
        connection_.Throw(nullptr);
    }
}

void Copy::Finish() {
    // Set before ending, so a failure below does not make the destructor end the copy a second
    // time.
    finished_ = true;
    if (Pq().putCopyEnd(connection_.get(), nullptr) != 1) {
        connection_.Throw(nullptr);
    }
    // The first failure is the one to tell; every result is read, to free the connection.
    PGresult* failed = nullptr;
    while (PGresult* result = Pq().getResult(connection_.get())) {
        if (Pq().resultStatus(result) != PGRES_COMMAND_OK && !failed) {
            failed = result;
        } else {
            Pq().clear(result);
        }
    }
    // Frees the kept failure, or nothing, however this returns; a lost connection without a failed
    // result still throws.
    const Result owned(failed);
    if (failed || connection_.Lost()) {
        connection_.Throw(failed);
    }
}

}  // namespace hk::archive::pg
