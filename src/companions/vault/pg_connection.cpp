/*
 * Wraps libpq. parseTarget checks a PostgreSQL URI and builds a password-free display form, Params
 * carries text parameters, and Result owns one libpq result and reads its cells. Connection opens
 * a session with fixed time-outs and runs statements through checked, which turns any status other
 * than success into a Failure that says whether the link is lost. Each Result frees its own data
 * in its destructor.
 */
#include "companions/vault/pg_connection.hpp"

#include <libpq-fe.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "companions/vault/store.hpp"

namespace noctiva::companions::vault::pg {
namespace {

// Owns the array PQconninfoParse returns and frees it once; copying is deleted so it can never be
// freed twice.
struct ConninfoOptions {
    PQconninfoOption* options;
    explicit ConninfoOptions(PQconninfoOption* o) : options(o) {}
    ~ConninfoOptions() { PQconninfoFree(options); }
    ConninfoOptions(const ConninfoOptions&) = delete;
    ConninfoOptions& operator=(const ConninfoOptions&) = delete;

    [[nodiscard]] std::string value(std::string_view keyword) const {
        // The array ends at an entry whose keyword is null; a keyword that is absent or has no
        // value yields an empty string.
        for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
            if (keyword == o->keyword && o->val != nullptr) {
                return o->val;
            }
        }
        return {};
    }
};

std::string trimmedMessage(const char* message) {
    std::string text = message != nullptr ? message : "";
    // Strips the trailing newline libpq puts on its messages, so they fit into one-line errors.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Connection exceptions (class 08) and the server shutting down or starting up (57P01..57P03).
bool isConnectionState(std::string_view state) {
    return state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

}  // namespace

bool isPostgresUri(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

ConnectionTarget parseTarget(const std::string& uri) {
    if (!isPostgresUri(uri)) {
        throw StoreError("Not a PostgreSQL address (postgresql://user@host/database expected)");
    }
    char* error = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(uri.c_str(), &error);
    if (parsed == nullptr) {
        // libpq's message may quote the URI, password and all: say only that it is malformed.
        PQfreemem(error);
        throw StoreError(
            "The PostgreSQL address is malformed (postgresql://user@host/database expected)");
    }
    const ConninfoOptions options(parsed);
    ConnectionTarget target;
    target.uri = uri;
    target.display = "postgresql://";
    if (const std::string user = options.value("user"); !user.empty()) {
        target.display += user + "@";
    }
    target.display += options.value("host");
    if (const std::string port = options.value("port"); !port.empty()) {
        target.display += ":" + port;
    }
    target.display += "/" + options.value("dbname");
    // The check comes after display is built, so the message names the target without the
    // password.
    if (!options.value("password").empty()) {
        throw StoreError("The address " + target.display +
                         " carries a password; keep it in ~/.pgpass or PGPASSWORD instead");
    }
    return target;
}

Params& Params::add(std::optional<double> value) {
    if (!value) {
        values_.emplace_back(std::nullopt);
        return *this;
    }
    if (std::isnan(*value)) {
        return add(std::string("NaN"));
    }
    if (std::isinf(*value)) {
        return add(std::string(*value > 0 ? "Infinity" : "-Infinity"));
    }
    std::array<char, 32> buffer{};
    // to_chars writes the shortest text that reads back as the same double, which fits well within
    // 32 bytes.
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *value).ptr;
    return add(std::string(buffer.data(), end));
}

Result::Result(pg_result* result) : result_(result) {}
Result::~Result() {
    PQclear(result_);
}
// The moved-from Result keeps a null pointer, which its destructor's PQclear ignores.
Result::Result(Result&& other) noexcept : result_(other.result_) {
    other.result_ = nullptr;
}
Result& Result::operator=(Result&& other) noexcept {
    if (this != &other) {
        PQclear(result_);
        result_ = other.result_;
        other.result_ = nullptr;
    }
    return *this;
}
int Result::rows() const {
    return PQntuples(result_);
}
bool Result::isNull(int row, int column) const {
    return PQgetisnull(result_, row, column) != 0;
}
std::string_view Result::text(int row, int column) const {
    return {PQgetvalue(result_, row, column),
            static_cast<std::size_t>(PQgetlength(result_, row, column))};
}
std::int64_t Result::integer(int row, int column) const {
    const std::string_view digits = text(row, column);
    std::int64_t value = 0;
    // Text that is not a number leaves value at 0, since from_chars does not assign on failure.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}
std::optional<double> Result::real(int row, int column) const {
    if (isNull(row, column)) {
        return std::nullopt;
    }
    // libpq ends each value with a null byte, so strtod can read it in place.
    return std::strtod(PQgetvalue(result_, row, column), nullptr);
}
std::int64_t Result::affected() const {
    const char* tuples = PQcmdTuples(result_);
    // PQcmdTuples gives an empty string for commands without a row count, which becomes 0.
    return tuples != nullptr && *tuples != '\0' ? std::strtoll(tuples, nullptr, 10) : 0;
}

Connection::Connection(const ConnectionTarget& target) {
    // Defaults the address may override, then the address, then what this program needs. The
    // time-outs keep a cut network from hanging a search for the kernel's minutes.
    const std::array<const char*, 9> keywords = {
        "connect_timeout",  "keepalives_idle",  "keepalives_interval",
        "keepalives_count", "tcp_user_timeout", "application_name",
        "dbname",           "client_encoding",  nullptr};
    const std::array<const char*, 9> values = {
        "3", "10", "5", "3", "15000", "noctiva-vault", target.uri.c_str(), "UTF8", nullptr};
    // With expand_dbname set to 1, libpq expands the URI in the dbname slot into its own settings.
    conn_ = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (conn_ == nullptr) {
        throw Failure("out of memory while connecting to " + target.display, "", true);
    }
    if (PQstatus(conn_) == CONNECTION_OK) {
        // The server's notices ("does not exist, skipping") mean nothing to an operator.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    } else {
        const std::string reason = trimmedMessage(PQerrorMessage(conn_));
        // A constructor that throws runs no destructor, so the failed connection is finished here.
        PQfinish(conn_);
        conn_ = nullptr;
        throw Failure(reason, "08001", true);
    }
}

Connection::~Connection() {
    PQfinish(conn_);
}

Result Connection::exec(const char* sql, const Params& params) {
    std::vector<const char*> values;
    values.reserve(params.values().size());
    for (const auto& value : params.values()) {
        // A nullopt parameter becomes a null pointer, which libpq sends as SQL NULL; the strings
        // stay alive because params outlives the call.
        values.push_back(value ? value->c_str() : nullptr);
    }
    // Null types let the server infer each parameter's type; all parameters go as text, and the
    // result format 0 asks for text.
    return checked(PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(),
                                nullptr, nullptr, 0));
}

Result Connection::execScript(const char* sql) {
    return checked(PQexec(conn_, sql));
}

Result Connection::checked(pg_result* raw) {
    // Wrapping the result first frees it even when this function throws.
    Result result(raw);
    const ExecStatusType status = raw != nullptr ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return result;
    }
    const char* state = raw != nullptr ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state != nullptr ? state : "";
    const std::string message =
        trimmedMessage(raw != nullptr ? PQresultErrorMessage(raw) : PQerrorMessage(conn_));
    // A dead connection or a connection or shutdown SQLSTATE marks the failure as lost, telling
    // callers to reconnect rather than rerun.
    const bool lost = PQstatus(conn_) != CONNECTION_OK || isConnectionState(sqlState);
    throw Failure(message.empty() ? std::string("the server did not answer") : message, sqlState,
                  lost);
}

void Connection::rollbackQuietly() noexcept {
    // ROLLBACK is sent only on a live connection with a transaction open; its result is freed
    // unread.
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        PQclear(PQexec(conn_, "ROLLBACK"));
    }
}

}  // namespace noctiva::companions::vault::pg
