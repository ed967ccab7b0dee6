#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <algorithm>
#include <functional>

// The floor the storage benchmarks are measured against, in the same run.

inline double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The floor's insert of one row, each exec committed durably (WAL,
// synchronous=FULL, as the preferences store runs), on the connection
// `connection` to the file at `path`; the caller removes the connection once
// the query is gone.
inline QSqlQuery durableInsert(const QString &path, const QString &connection) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.open();
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    query.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    query.exec(QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL)"));
    query.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?)"));
    return query;
}

// One row inserted and committed durably, nothing else: the median of
// `samples` inserts of `row(i)`.
inline double durableCommitMs(const QString &path, int samples, const std::function<QString(int)> &row) {
    QList<double> times;
    {
        QSqlQuery query = durableInsert(path, QStringLiteral("floor"));
        QElapsedTimer timer;
        for (int i = 0; i < samples; ++i) {
            timer.start();
            query.addBindValue(row(i));
            query.exec();
            times.append(timer.nsecsElapsed() / 1e6);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    return median(times);
}
