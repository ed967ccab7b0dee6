#include "sqlite_database.h"

#include <QByteArray>

#include <sqlite3.h>

namespace {

QString messageOf(sqlite3 *handle, int code) {
    // Without a connection (out of memory at open) only the code is known.
    return QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code));
}

} // namespace

bool SqliteError::isBusy() const {
    return (code & 0xff) == SQLITE_BUSY;
}

SqliteDatabase::~SqliteDatabase() {
    // Every statement in use is given back by its owner before this runs.
    for (sqlite3_stmt *statement : std::as_const(m_prepared))
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_handle);
}

// One thread uses the connection, so SQLite's own mutex is left out; its
// page cache is its own (the file is shared with other processes through
// SQLite's file locks, never through a shared cache).
bool SqliteDatabase::open(const QString &path, int busyTimeoutMs) {
    constexpr int kFlags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    sqlite3 *handle = nullptr;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &handle, kFlags, nullptr);
    if (code != SQLITE_OK) {
        m_lastError = {code, messageOf(handle, code)};
        // A handle is given back even when opening fails; it must be closed.
        sqlite3_close_v2(handle);
        return false;
    }
    m_handle = handle;
    sqlite3_busy_timeout(m_handle, busyTimeoutMs);
    return true;
}

bool SqliteDatabase::execute(const char *sql) {
    SqliteStatement statement(*this, sql);
    return statement.run();
}

qint64 SqliteDatabase::changes() const {
    return m_handle ? sqlite3_changes64(m_handle) : 0;
}

void SqliteDatabase::noteError(int code) {
    m_lastError = {code, messageOf(m_handle, code)};
}

sqlite3_stmt *SqliteDatabase::takePrepared(const QByteArray &sql) {
    return m_prepared.take(sql);
}

// One waiting statement per text: one in use twice at once (a read inside a
// loop over another) is compiled again and finalized when let go. Texts
// built at run time are few (a filter's states, a sum's path); the bound
// keeps an unforeseen variety from growing without end.
void SqliteDatabase::keepPrepared(const QByteArray &sql, sqlite3_stmt *statement) {
    constexpr qsizetype kKept = 64;
    if (!statement)
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (m_prepared.contains(sql) || m_prepared.size() >= kKept) {
        sqlite3_finalize(statement);
        return;
    }
    m_prepared.insert(sql, statement);
}

SqliteStatement::SqliteStatement(SqliteDatabase &db, const char *sql) : m_db(db), m_sql(sql) {
    if (!db.m_handle) {
        fail(SQLITE_MISUSE);
        return;
    }
    m_statement = db.takePrepared(m_sql);
    if (m_statement)
        return;
    const int code = sqlite3_prepare_v2(db.m_handle, sql, -1, &m_statement, nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

SqliteStatement::~SqliteStatement() {
    m_db.keepPrepared(m_sql, m_statement);
}

void SqliteStatement::startOver() {
    if (!m_stepped)
        return;
    sqlite3_reset(m_statement);
    m_stepped = false;
    m_error = {};
}

void SqliteStatement::noteBindResult(int code) {
    if (code != SQLITE_OK && !failed())
        fail(code);
}

// Bound as UTF-8, the file's own encoding, with its length: NUL characters
// stay. Not as UTF-16: SQLite takes a UTF-16 text starting with U+FEFF for a
// byte order mark, drops it, and reads the rest byte-swapped after a U+FFFE.
void SqliteStatement::bind(int index, const QString &text) {
    if (text.isNull()) {
        bindNull(index);
        return;
    }
    startOver();
    if (!m_statement)
        return;
    const QByteArray utf8 = text.toUtf8();
    noteBindResult(sqlite3_bind_text64(m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8));
}

void SqliteStatement::bind(int index, qint64 number) {
    startOver();
    if (m_statement)
        noteBindResult(sqlite3_bind_int64(m_statement, index, number));
}

void SqliteStatement::bindNull(int index) {
    startOver();
    if (m_statement)
        noteBindResult(sqlite3_bind_null(m_statement, index));
}

bool SqliteStatement::run() {
    while (next()) {
    }
    return !failed();
}

bool SqliteStatement::next() {
    if (failed())
        return false;
    m_stepped = true;
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE)
        fail(code);
    return false;
}

void SqliteStatement::fail(int code) {
    m_db.noteError(code);
    m_error = m_db.lastError();
}

// Read as UTF-16, converted by SQLite: a leading U+FEFF stays (Qt's own
// UTF-8 decoding would drop it).
QString SqliteStatement::text(int column) const {
    const auto *characters = static_cast<const QChar *>(sqlite3_column_text16(m_statement, column));
    if (!characters)
        return {};
    return QString(characters, sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar)));
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}
