/*
 * Opens libpq.so.5 while the program runs, and fills a LibPq table with the library's functions,
 * each found by its symbol name. LoadLibPq builds this once, on its first call, and afterwards
 * hands out the same table. It gives nullptr instead when the library could not be loaded, and can
 * report the stored reason.
 */
#include "libpq.h"

#include "loaded_library.h"

namespace hk::archive {

namespace {

struct LoadedPq {
    // Declared before `functions`, so the library is open before the constructor body looks up any
    // symbol.
    LoadedLibrary library{"libpq.so.5"};
    LibPq functions;

    LoadedPq() {
        library.Find("PQcancel", functions.cancel);
        library.Find("PQclear", functions.clear);
        library.Find("PQconnectdb", functions.connectdb);
        library.Find("PQconninfoFree", functions.conninfoFree);
        library.Find("PQconninfoParse", functions.conninfoParse);
        library.Find("PQerrorMessage", functions.errorMessage);
        library.Find("PQescapeIdentifier", functions.escapeIdentifier);
        library.Find("PQexec", functions.exec);
        library.Find("PQexecParams", functions.execParams);
        library.Find("PQfformat", functions.fformat);
        library.Find("PQfinish", functions.finish);
        library.Find("PQfreeCancel", functions.freeCancel);
        library.Find("PQfreemem", functions.freemem);
        library.Find("PQgetCancel", functions.getCancel);
        library.Find("PQgetResult", functions.getResult);
        library.Find("PQgetisnull", functions.getisnull);
        library.Find("PQgetlength", functions.getlength);
        library.Find("PQgetvalue", functions.getvalue);
        library.Find("PQnfields", functions.nfields);
        library.Find("PQntuples", functions.ntuples);
        library.Find("PQputCopyData", functions.putCopyData);
        library.Find("PQputCopyEnd", functions.putCopyEnd);
        library.Find("PQreset", functions.reset);
        library.Find("PQresultErrorField", functions.resultErrorField);
        library.Find("PQresultErrorMessage", functions.resultErrorMessage);
        library.Find("PQresultStatus", functions.resultStatus);
        library.Find("PQstatus", functions.status);
        library.Find("PQunescapeBytea", functions.unescapeBytea);
    }
};

}  // namespace

const LibPq* LoadLibPq(std::optional<Failure>* failure) {
    // Built on the first call only. Later calls reuse it, and a failed load is not tried again.
    static const LoadedPq loaded;
    // A null `failure` lets a caller ask only for the table.
    if (loaded.library.failure() && failure != nullptr) {
        *failure = loaded.library.failure();
    }
    // The same stored failure decides each call, so the answer never changes during a run.
    return loaded.library.failure() ? nullptr : &loaded.functions;
}

}  // namespace hk::archive
