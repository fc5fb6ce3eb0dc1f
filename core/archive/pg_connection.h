#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// libpq's own types, named here so that its header stays out of everything that includes this.
struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace hk::archive::pg {

// What a caller may do about a failure: only a lost connection and the server's rolling a
// transaction back for another are told apart from the rest.
enum class Cause {
    ConnectionLost,   // the server cannot be reached, or the connection broke
    Deadlock,         // rolled back to break a deadlock
    Serialization,    // rolled back for a conflicting transaction
    UniqueViolation,  // a key that another transaction added meanwhile
    Other,
};

// A failure as libpq or the server said it (their whole message, lines and all).
class Error : public std::runtime_error {
  public:
    Error(Cause cause, const std::string& message) : std::runtime_error(message), cause_(cause) {}
    Cause cause() const { return cause_; }

  private:
    Cause cause_;
};

// A value given to a statement apart from its text. Text is read by the server as whatever
// type the statement gives the parameter; bytes go as they are, as bytea in binary format.
class Param {
  public:
    static Param Null() { return Param(std::nullopt, false); }
    static Param Text(std::string text) { return Param(std::move(text), false); }
    static Param Int(std::int64_t value) { return Param(std::to_string(value), false); }
    static Param Bytes(std::span<const std::uint8_t> bytes) {
        return Param(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
    }

    const std::optional<std::string>& value() const { return value_; }
    bool binary() const { return binary_; }

  private:
    Param(std::optional<std::string> value, bool binary)
        : value_(std::move(value)), binary_(binary) {}

    std::optional<std::string> value_;
    bool binary_;
};

// The form the server gives a result's fields in: binary spares parsing numbers and unescaping
// bytea, for results of many rows.
enum class Format { Text, Binary };

// A statement's rows. Fields are read as the type asked for, whichever format they came in.
class Result {
  public:
    explicit Result(pg_result* result) : result_(result) {}
    Result(Result&& other) noexcept;
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result();

    int Rows() const;
    int Columns() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    std::int64_t Int(int row, int column) const;
    double Real(int row, int column) const;
    bool Bool(int row, int column) const;
    std::vector<std::uint8_t> Bytes(int row, int column) const;

  private:
    std::string_view Raw(int row, int column) const;
    bool IsBinary(int column) const;

    pg_result* result_;
};

// One connection to a server. Statements take their values as parameters, never in their
// text. Use it from one thread at a time, but for Cancel.
class Connection {
  public:
    // `conninfo` as libpq reads it: key=value pairs or a URL. Throws Error.
    explicit Connection(const std::string& conninfo);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // One statement; throws Error.
    Result Exec(const std::string& sql, const std::vector<Param>& params = {},
                Format format = Format::Text);
    // Statements of the program's own making, several in one text, without parameters.
    void ExecScript(const std::string& sql);

    // Whether the connection broke; Reconnect makes a new one with the same settings (the old
    // connection's temporary tables and SET values are gone then). Throws Error.
    bool Lost() const;
    void Reconnect();

    // From any thread: asks the server to stop the statement running, if any.
    void Cancel();

    // A name quoted for SQL by libpq. Throws Error.
    std::string QuotedIdentifier(std::string_view name);

    pg_conn* get() const { return connection_; }

    // Throws the Error that the failed result (or the connection, when there is none) tells.
    [[noreturn]] void Throw(const pg_result* failed) const;

  private:
    void RenewCanceller();

    pg_conn* connection_ = nullptr;
    std::mutex cancelling_;
    pg_cancel* canceller_ = nullptr;
};

// A transaction that is rolled back unless committed.
class Transaction {
  public:
    enum class Mode { ReadWrite, ReadOnly };
    explicit Transaction(Connection& connection, Mode mode = Mode::ReadWrite);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void Commit();

  private:
    Connection& connection_;
    bool open_ = true;
};

// COPY ... FROM STDIN: data sent in pieces of the caller's choosing. Unless finished, the copy
// is abandoned (and the server discards it) as it is destroyed.
class Copy {
  public:
    // `statement` is the whole COPY statement. Throws Error.
    Copy(Connection& connection, const std::string& statement);
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    ~Copy();

    void Send(std::string_view data);
    void Finish();

  private:
    Connection& connection_;
    bool finished_ = false;
};

}  // namespace hk::archive::pg
