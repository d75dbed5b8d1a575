#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// libpq's connection and result, owned by the classes below.
struct pg_conn;
struct pg_result;

namespace noctiva::companions::vault::pg {

// True for a location that names a PostgreSQL database rather than a file.
bool isPostgresUri(std::string_view location);

// Where to connect, checked: the URI as given (libpq reads it) and a form fit for messages.
struct ConnectionTarget {
    std::string uri;
    std::string display;  // postgresql://user@host:port/db, never a password
};

// Checks a "postgresql://" URI. A password written into it is refused: profiles and command lines
// are readable by others, so the password belongs in ~/.pgpass or PGPASSWORD, where libpq finds
// it by itself. Throws StoreError with the reason.
ConnectionTarget parseTarget(const std::string& uri);

// A statement or a connection that failed.
class Failure : public std::runtime_error {
  public:
    Failure(const std::string& message, std::string sqlState, bool connectionLost)
        : std::runtime_error(message),
          sqlState_(std::move(sqlState)),
          connectionLost_(connectionLost) {}
    [[nodiscard]] const std::string& sqlState() const { return sqlState_; }
    // The server cannot be reached (or went away): worth connecting again.
    [[nodiscard]] bool connectionLost() const { return connectionLost_; }
    // Two transactions got in each other's way: worth running again.
    [[nodiscard]] bool retryable() const { return sqlState_ == "40001" || sqlState_ == "40P01"; }

  private:
    std::string sqlState_;
    bool connectionLost_;
};

// The parameters of one statement, in text form ($1, $2, ...); nullopt is SQL NULL.
class Params {
  public:
    Params& add(std::string value) {
        values_.emplace_back(std::move(value));
        return *this;
    }
    Params& add(std::int64_t value) { return add(std::to_string(value)); }
    // Without this a double would become an integer on its way to the optional.
    Params& add(double value) { return add(std::optional<double>(value)); }
    Params& add(std::optional<double> value);
    [[nodiscard]] const std::vector<std::optional<std::string>>& values() const { return values_; }

  private:
    std::vector<std::optional<std::string>> values_;
};

class Result {
  public:
    explicit Result(pg_result* result);
    ~Result();
    Result(Result&& other) noexcept;
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    [[nodiscard]] int rows() const;
    [[nodiscard]] bool isNull(int row, int column) const;
    [[nodiscard]] std::string_view text(int row, int column) const;
    [[nodiscard]] std::int64_t integer(int row, int column) const;
    [[nodiscard]] std::optional<double> real(int row, int column) const;
    // Rows a command touched (UPDATE, DELETE).
    [[nodiscard]] std::int64_t affected() const;

  private:
    pg_result* result_;
};

class Connection {
  public:
    // Connects (throws Failure, connectionLost, when the server cannot be reached) with UTF-8
    // as the client's encoding.
    explicit Connection(const ConnectionTarget& target);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement; throws Failure when it fails.
    Result exec(const char* sql, const Params& params = {});
    // Runs several statements without parameters (schema steps).
    Result execScript(const char* sql);
    // Rolls back whatever transaction is open, ignoring a failure (the connection may be gone).
    void rollbackQuietly() noexcept;

  private:
    Result checked(pg_result* raw);

    pg_conn* conn_;
};

}  // namespace noctiva::companions::vault::pg
