// The SQLite database of one back-end instance: opening, schema steps, and a
// small helper that runs one statement with bound values and throws on error.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>
#include <stdexcept>

namespace zelka::server {

class DbError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Database {
  public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the file (WAL journal) or, for an empty path, a private in-memory
    // database, then brings the schema up to date, or up to `upToVersion`
    // (tests build a database as an older server left it). Returns false and
    // sets errorString() on failure.
    bool open(const QString &path, std::optional<int> upToVersion = std::nullopt);
    QString errorString() const { return m_error; }

    // The schema version this build writes (PRAGMA user_version).
    static int schemaVersion();
    int currentVersion();

    // Runs one statement; every value goes through a bound parameter.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    QSqlDatabase &handle() { return m_db; }

  private:
    bool migrate(int target);

    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_error;
    bool m_inTransaction = false;
};

// Commits at the end of the scope unless commit() was called or an exception
// unwinds it (then it rolls back).
class Transaction {
  public:
    explicit Transaction(Database &db) : m_db(db) { m_db.begin(); }
    ~Transaction() {
        if (!m_done)
            m_db.rollback();
    }
    void commit() {
        m_db.commit();
        m_done = true;
    }

  private:
    Database &m_db;
    bool m_done = false;
};

} // namespace zelka::server
