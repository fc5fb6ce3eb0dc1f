#pragma once

#include <cstddef>
#include <string_view>

namespace hk {

// The words PostgreSQL reserves and those SQLite knows as keywords: a column named by one of
// them would have to be quoted in every query a user writes.
inline constexpr std::string_view kSqlKeywords[] = {
    "abort",
    "action",
    "add",
    "after",
    "all",
    "alter",
    "always",
    "analyse",
    "analyze",
    "and",
    "any",
    "array",
    "as",
    "asc",
    "asymmetric",
    "attach",
    "authorization",
    "autoincrement",
    "before",
    "begin",
    "between",
    "binary",
    "both",
    "by",
    "cascade",
    "case",
    "cast",
    "check",
    "collate",
    "collation",
    "column",
    "commit",
    "concurrently",
    "conflict",
    "constraint",
    "create",
    "cross",
    "current",
    "current_catalog",
    "current_date",
    "current_role",
    "current_schema",
    "current_time",
    "current_timestamp",
    "current_user",
    "database",
    "default",
    "deferrable",
    "deferred",
    "delete",
    "desc",
    "detach",
    "distinct",
    "do",
    "drop",
    "each",
    "else",
    "end",
    "escape",
    "except",
    "exclude",
    "exclusive",
    "exists",
    "explain",
    "fail",
    "false",
    "fetch",
    "filter",
    "first",
    "following",
    "for",
    "foreign",
    "freeze",
    "from",
    "full",
    "generated",
    "glob",
    "grant",
    "group",
    "groups",
    "having",
    "if",
    "ignore",
    "ilike",
    "immediate",
    "in",
    "index",
    "indexed",
    "initially",
    "inner",
    "insert",
    "instead",
    "intersect",
    "into",
    "is",
    "isnull",
    "join",
    "key",
    "last",
    "lateral",
    "leading",
    "left",
    "like",
    "limit",
    "localtime",
    "localtimestamp",
    "match",
    "materialized",
    "natural",
    "no",
    "not",
    "nothing",
    "notnull",
    "null",
    "nulls",
    "of",
    "offset",
    "on",
    "only",
    "or",
    "order",
    "others",
    "outer",
    "over",
    "overlaps",
    "partition",
    "placing",
    "plan",
    "pragma",
    "preceding",
    "primary",
    "query",
    "raise",
    "range",
    "recursive",
    "references",
    "regexp",
    "reindex",
    "release",
    "rename",
    "replace",
    "restrict",
    "returning",
    "right",
    "rollback",
    "row",
    "rows",
    "savepoint",
    "select",
    "set",
    "similar",
    "some",
    "symmetric",
    "system_user",
    "table",
    "tablesample",
    "temp",
    "temporary",
    "then",
    "ties",
    "to",
    "trailing",
    "transaction",
    "trigger",
    "true",
    "unbounded",
    "union",
    "unique",
    "update",
    "user",
    "using",
    "vacuum",
    "values",
    "variadic",
    "verbose",
    "view",
    "virtual",
    "when",
    "where",
    "window",
    "with",
    "without",
};

// Whether every channel's key is one an archive can name a column by unquoted in either
// engine and that no other channel has: a lower-case letter, then lower-case letters, digits
// and underscores, no SQL keyword, and short enough that "total_" before it stays within
// PostgreSQL's 63 bytes. Throws while compiling, saying which rule a key breaks.
template <typename Channels>
consteval bool ChannelKeysAreSqlNames(const Channels& channels) {
    constexpr std::size_t kLongest = 48;
    for (std::size_t channel = 0; channel < channels.size(); ++channel) {
        const std::string_view key = channels[channel].key;
        if (key.empty() || key.size() > kLongest) {
            throw "a channel key is empty or too long";
        }
        if (key[0] < 'a' || key[0] > 'z') {
            throw "a channel key does not begin with a lower-case letter";
        }
        for (const char c : key) {
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
                throw "a channel key has a character other than a-z, 0-9 and _";
            }
        }
        for (const std::string_view word : kSqlKeywords) {
            if (word == key) {
                throw "a channel key is an SQL keyword";
            }
        }
        for (std::size_t other = 0; other < channel; ++other) {
            if (channels[other].key == key) {
                throw "two channels have the same key";
            }
        }
    }
    return true;
}

}  // namespace hk
