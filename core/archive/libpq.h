#pragma once

#include <libpq-fe.h>

#include <optional>

#include "failure.h"

namespace hk::archive {

// The functions of libpq this program calls. libpq and the libraries it pulls in (Kerberos,
// LDAP, TLS) are loaded the first time an archive on PostgreSQL is named, not when a program
// starts: a batch run without such an archive never loads them.
struct LibPq {
    decltype(&::PQcancel) cancel = nullptr;
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQconnectdb) connectdb = nullptr;
    decltype(&::PQconninfoFree) conninfoFree = nullptr;
    decltype(&::PQconninfoParse) conninfoParse = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQescapeIdentifier) escapeIdentifier = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQexecParams) execParams = nullptr;
    decltype(&::PQfformat) fformat = nullptr;
    decltype(&::PQfinish) finish = nullptr;
    decltype(&::PQfreeCancel) freeCancel = nullptr;
    decltype(&::PQfreemem) freemem = nullptr;
    decltype(&::PQgetCancel) getCancel = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQgetisnull) getisnull = nullptr;
    decltype(&::PQgetlength) getlength = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQnfields) nfields = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQputCopyData) putCopyData = nullptr;
    decltype(&::PQputCopyEnd) putCopyEnd = nullptr;
    decltype(&::PQreset) reset = nullptr;
    decltype(&::PQresultErrorField) resultErrorField = nullptr;
    decltype(&::PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQunescapeBytea) unescapeBytea = nullptr;
};

// libpq, loaded on the first call; nullptr when it cannot be, and why in failure (the same
// answer every time).
const LibPq* LoadLibPq(std::optional<Failure>* failure = nullptr);

}  // namespace hk::archive
