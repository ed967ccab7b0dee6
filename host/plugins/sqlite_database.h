#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

// What SQLite answered when a call failed: its result code and its own text.
struct SqliteError {
    int code = 0;
    QString message;

    bool isBusy() const;
};

// One connection to an SQLite file, closed with its owner.
//
// A connection belongs to the thread that uses it: it is opened without
// SQLite's own locking, so it must never be shared between threads.
class SqliteDatabase {
  public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Opens the file, creating it if needed; calls meeting a lock held by
    // another connection wait up to `busyTimeoutMs` for it.
    bool open(const QString &path, int busyTimeoutMs);
    bool isOpen() const { return m_handle != nullptr; }

    // Runs one statement without parameters; its rows, if any, are dropped.
    bool execute(const char *sql);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    qint64 changes() const;

    const SqliteError &lastError() const { return m_lastError; }

  private:
    friend class SqliteStatement;
    void noteError(int code);
    // Statements are compiled once per connection: compiling one costs more
    // than running it (a sale's commit runs a dozen), so a statement let go
    // waits here, reset, for the next one with the same text.
    sqlite3_stmt *takePrepared(const QByteArray &sql);
    void keepPrepared(const QByteArray &sql, sqlite3_stmt *statement);

    sqlite3 *m_handle = nullptr;
    SqliteError m_lastError;
    QHash<QByteArray, sqlite3_stmt *> m_prepared;
};

// One prepared statement, finalized with its owner. Parameters are numbered
// from 1, columns from 0. Binding after a step starts the statement over.
class SqliteStatement {
  public:
    SqliteStatement(SqliteDatabase &db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // A null text is bound as NULL, an empty one as ''.
    void bind(int index, const QString &text);
    void bind(int index, qint64 number);
    void bindNull(int index);

    // Runs a statement whose rows are not read: true once it completed.
    bool run();
    // Moves to the next row: false at the end or on failure (see failed()).
    bool next();
    bool failed() const { return m_error.code != 0; }
    const SqliteError &error() const { return m_error; }

    QString text(int column) const;
    qint64 integer(int column) const;

  private:
    void startOver();
    void noteBindResult(int code);
    void fail(int code);

    SqliteDatabase &m_db;
    QByteArray m_sql;
    sqlite3_stmt *m_statement = nullptr;
    bool m_stepped = false;
    SqliteError m_error;
};
