/*
 * Reads the rows of several queries in slices and hands them over together through one future.
 * readSliced creates a reader that a zero-delay timer drives: each timeout reads one slice, and
 * the timer is armed again while rows remain. Between two slices the reader keeps the key of the
 * last row read, from which the next SELECT goes on. It deletes itself once the promise is
 * finished.
 */
#include "http/slicedread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <memory>

namespace zelka::server {

namespace {

constexpr int kRowsPerSlice = 500;
constexpr qint64 kBytesPerSlice = 1024 * 1024;

// One read in progress: reads a slice, then gives the event loop a turn.
class SlicedReader : public QObject {
  public:
    SlicedReader(Database &db, QObject *context, QList<SliceQuery> queries)
        : QObject(context), m_db(db), m_queries(std::move(queries)) {
        m_promise.start();
        m_next.setSingleShot(true);
        connect(&m_next, &QTimer::timeout, this, &SlicedReader::readSlice);
    }

    QFuture<QList<Rows>> start() {
        // The first slice waits for a turn of the event loop, so the caller holds the future
        // before the reader can finish and delete itself.
        m_next.start(0);
        return m_promise.future();
    }

  private:
    void readSlice() {
        try {
            if (readOneSlice()) {
                m_next.start(0);
                return;
            }
            m_promise.addResult(m_results);
        } catch (...) {
            // A failure drops the rows read so far: the future carries the exception instead.
            m_promise.setException(std::current_exception());
        }
        m_promise.finish();
        deleteLater();
    }

    // True while rows remain.
    bool readOneSlice() {
        if (m_current >= m_queries.size())
            return false;
        const SliceQuery &query = m_queries[m_current];
        // Added even when the query turns out to have no rows, so that results keep the index of
        // their query.
        if (m_results.size() <= m_current)
            m_results.append(Rows());
        const bool costed = !query.cost.isEmpty();
        // The row's cost, when given, comes third and is not part of the row.
        QString sql = QStringLiteral("SELECT %1, rowid, %2%3 FROM %4 WHERE (%5)")
                          .arg(query.order, costed ? query.cost + QStringLiteral(", ") : QString(),
                               query.columns, query.table, query.where);
        QVariantList values = query.values;
        if (m_afterRowid) {
            // Written so that the index on the order's column bounds the scan.
            sql += QStringLiteral(" AND %1 >= ? AND (%1 > ? OR rowid > ?)").arg(query.order);
            // After key 1000 and rowid 7, the slice takes rowids from 8 on at key 1000, then the
            // greater keys.
            values << m_afterKey << m_afterKey << *m_afterRowid;
        }
        sql += QStringLiteral(" ORDER BY %1, rowid LIMIT %2").arg(query.order).arg(kRowsPerSlice);
        QSqlQuery q = m_db.exec(sql, values);
        const int columns = q.record().count();
        int rows = 0;
        qint64 bytes = 0;
        while (q.next()) {
            ++rows;
            m_afterKey = q.value(0);
            m_afterRowid = q.value(1).toLongLong();
            QVariantList row;
            if (costed)
                bytes += q.value(2).toLongLong();
            for (int c = costed ? 3 : 2; c < columns; ++c) {
                row.append(q.value(c));
                if (!costed)
                    bytes += q.value(c).toString().size();
            }
            m_results[m_current].append(row);
            // Tested after the row is kept, so a single row over the limit still moves the read
            // forward.
            if (bytes >= kBytesPerSlice)
                return true; // the rest in the next slice, from this key on
        }
        // A full slice may have more behind it: 1200 small rows come as 500, 500 and 200, and
        // exactly 500 cost one more, empty slice.
        if (rows == kRowsPerSlice)
            return true;
        ++m_current;
        // Without this the next query would start after the previous one's last key.
        m_afterRowid.reset();
        return m_current < m_queries.size();
    }

    Database &m_db;
    QList<SliceQuery> m_queries;
    qsizetype m_current = 0;
    QVariant m_afterKey; // the order's column in the last row read
    std::optional<qint64> m_afterRowid;
    QList<Rows> m_results;
    QPromise<QList<Rows>> m_promise;
    QTimer m_next;
};

} // namespace

QFuture<QList<Rows>> readSliced(Database &db, QObject *context, const QList<SliceQuery> &queries) {
    return (new SlicedReader(db, context, queries))->start();
}

QJsonArray objectsOf(const Rows &rows, int column) {
    QJsonArray out;
    for (const QVariantList &row : rows)
        out.append(QJsonDocument::fromJson(row.value(column).toString().toUtf8()).object());
    return out;
}

} // namespace zelka::server
