// Reading many rows without holding the event loop. The rows of a query are
// read a slice at a time (a few hundred rows, a megabyte at most), one slice
// per turn of the event loop, so that the requests arriving meanwhile are
// answered between two slices; the answer is then built from the rows on a
// worker thread (parsing, adding up, writing the JSON), which is where the
// time of a large answer goes. The database stays on the event loop's thread.
//
// Rows come in the order the lists have always had, oldest first (created_at,
// then rowid; another column when a query names one), read by key from one
// slice to the next: a row written while a list is being read shows in it if
// it comes after the slices already read.
#pragma once

#include "core/database.h"
#include "http/deferred.h"
#include "http/http.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariant>

namespace zelka::server {

struct SliceQuery {
    QString table;   // a constant of the caller, never user input; has created_at
    QString columns; // what each row gives, e.g. "data"
    QString where;   // e.g. "organization_id = ? AND statut = ?"
    QVariantList values;
    // What reading a row costs, in bytes, when more than the columns it gives:
    // a few fields taken out of a record are paid for with the whole record
    // SQLite parses, e.g. "length(data)". Empty: the size of the columns.
    QString cost;
    // The column rows come in the order of (then rowid), from one slice to the
    // next. A read whose order does not matter names the column of the index
    // its where clause ranges over, so that each slice goes on along that
    // index instead of sorting the range again.
    QString order = QStringLiteral("created_at");
};

using Rows = QList<QVariantList>;

// The rows of each query, one query after the other. Runs on context's thread.
QFuture<QList<Rows>> readSliced(Database &db, QObject *context, const QList<SliceQuery> &queries);

// The answer built by build(rows of each query) on a worker thread.
template <typename Build>
QFuture<HttpResponse> answerFromRows(Database &db, QObject *context, const QList<SliceQuery> &queries,
                                     Build build) {
    return continueOffLoop(context, QThreadPool::globalInstance(), readSliced(db, context, queries),
                           std::move(build));
}

// The JSON objects of a text column (a record's "data"); a row that does not
// read as an object gives {}, as a list has always shown it.
QJsonArray objectsOf(const Rows &rows, int column = 0);

} // namespace zelka::server
