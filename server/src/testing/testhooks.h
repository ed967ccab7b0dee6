// What the test routes drive: scripted answers that replace the normal
// handling of the next matching requests, and the log of received requests.
// Only created with --test-routes.
#pragma once

#include "http/http.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <functional>

#include <optional>

namespace zelka::server {

struct ScriptedAnswer {
    QString method; // upper case
    QString path;   // without the query
    HttpResponse response;
    int remaining = 1;
    // Matching requests handled as usual before the script applies: a run
    // of writes cut after the first few.
    int after = 0;
    int delayMs = 0;
    // The request is handled as usual (its write is kept) and the connection
    // is then cut in the middle of the answer's first line: a client that
    // never learns the outcome.
    bool loseAnswer = false;
    // The request is handled as usual (its write is kept at once) and its
    // own answer leaves `delayMs` late: a slow link.
    bool answerLate = false;
    // The answer (the canned one, or without "status" the one the request
    // gets as usual, its write kept) is held until the test releases it:
    // an answer that comes back only once the client has moved on.
    bool hold = false;
    bool handledAsUsual = false;
};

class TestHooks {
  public:
    void addScript(const ScriptedAnswer &script) { m_scripts.append(script); }

    // Takes one use of the first script that matches; scripts are used in the
    // order they were added.
    std::optional<ScriptedAnswer> take(const QString &method, const QString &path);

    void logRequest(const HttpRequest &request);
    QJsonArray requestLog() const { return m_log; }

    // An answer held back by a "hold" script: `send` delivers it, `cut`
    // drops its connection.
    void holdAnswer(const QString &method, const QString &path, std::function<void()> send,
                    std::function<void()> cut);
    // Delivers the held answers of method+path (all of them when both are
    // empty), oldest first; how many.
    int release(const QString &method, const QString &path);
    int heldCount() const { return int(m_held.size()); }

    // Forgets the scripts and the log; held answers are dropped unanswered.
    void reset();
    int scriptCount() const { return int(m_scripts.size()); }

    static bool isTestPath(const QString &path);

    // The log keeps the most recent requests only.
    static constexpr qsizetype kMaxLogEntries = 10000;

  private:
    struct Held {
        QString method;
        QString path;
        std::function<void()> send;
        std::function<void()> cut;
    };
    QList<ScriptedAnswer> m_scripts;
    QJsonArray m_log;
    QList<Held> m_held;
};

} // namespace zelka::server
