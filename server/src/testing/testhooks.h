// What the test routes drive: scripted answers that replace the normal
// handling of the next matching requests, and the log of received requests.
// Only created with --test-routes.
#pragma once

#include "http/http.h"

#include <QJsonArray>
#include <QList>
#include <QString>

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
};

class TestHooks {
  public:
    void addScript(const ScriptedAnswer &script) { m_scripts.append(script); }

    // Takes one use of the first script that matches; scripts are used in the
    // order they were added.
    std::optional<ScriptedAnswer> take(const QString &method, const QString &path);

    void logRequest(const HttpRequest &request);
    QJsonArray requestLog() const { return m_log; }

    void reset();
    int scriptCount() const { return int(m_scripts.size()); }

    static bool isTestPath(const QString &path);

    // The log keeps the most recent requests only.
    static constexpr qsizetype kMaxLogEntries = 10000;

  private:
    QList<ScriptedAnswer> m_scripts;
    QJsonArray m_log;
};

} // namespace zelka::server
