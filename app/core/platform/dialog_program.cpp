#include "dialog_program.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <QCoro/QCoroTask>

#include <coroutine>

namespace {
const QString kProgramName = QStringLiteral("zelka-dialogs");

// The program's answer, or what went wrong in French.
struct Answer {
    QJsonObject value;
    QString error;
};

bool g_dialogOpen = false;

// Hands the keyboard back to `owner`, asking again a few times until it has
// it. Under X11 without a window manager the first ask can be refused: it
// carries the time of the app's last event, older than the dialog's own
// taking of the keyboard, and the server keeps the later one. Each ask
// brings the app a newer time, so the next one holds. Stops as soon as the
// window has the keyboard, is hidden, or another dialog has opened.
void giveKeyboardBack(const QPointer<QWindow> &owner, int asksLeft) {
    if (!owner || !owner->isVisible() || owner->isActive() || g_dialogOpen || asksLeft <= 0)
        return;
    owner->requestActivate();
    QTimer::singleShot(150, owner.data(), [owner, asksLeft] { giveKeyboardBack(owner, asksLeft - 1); });
}

// Resumes the awaiting coroutine once the process has ended, or failed to
// start (which ends without "finished"). QProcess tells both only through
// stateChanged, a signal with a private tag argument: a queued slot of it,
// as QCoro's signal awaiter makes, gets that argument through a null
// pointer. The state is read here in a direct slot instead, and only the
// resumption is queued, so the process is never destroyed inside its own
// signal.
class ProcessEnd {
  public:
    explicit ProcessEnd(QProcess &process) : m_process(process) {}
    ~ProcessEnd() { QObject::disconnect(m_connection); }

    bool await_ready() const { return m_process.state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        m_connection = QObject::connect(&m_process, &QProcess::stateChanged, &m_process,
                                        [this, awaiting](QProcess::ProcessState state) {
                                            if (state == QProcess::NotRunning)
                                                resumeLater(awaiting);
                                        });
    }
    void await_resume() const {}

  private:
    void resumeLater(std::coroutine_handle<> awaiting) {
        QObject::disconnect(m_connection);
        QMetaObject::invokeMethod(
            &m_process, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
    }

    QProcess &m_process;
    QMetaObject::Connection m_connection;
};

// The window the dialog stays above: the one the user works in, else the
// app's first shown window.
QWindow *appWindow() {
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && !window->transientParent())
            return window;
    return nullptr;
}

QJsonObject withParentWindow(QJsonObject request) {
    if (QWindow *window = appWindow())
        request.insert(QStringLiteral("parentWindow"), QString::number(window->winId()));
    return request;
}

// Reads the program's end: `key` must be in an answer, else the answer is
// not the program's (a different program, a broken one).
Answer readAnswer(QProcess &process, const QString &key) {
    if (process.exitStatus() == QProcess::CrashExit)
        return {{}, QStringLiteral("La fenêtre de dialogue s'est arrêtée sur une erreur")};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput().trimmed(), &parseError);
    const QJsonObject answer = document.object();
    if (const QString error = answer.value(QStringLiteral("error")).toString(); !error.isEmpty())
        return {{}, error};
    if (process.exitCode() != 0)
        return {{}, QStringLiteral("La fenêtre de dialogue s'est arrêtée sur une erreur")};
    if (parseError.error != QJsonParseError::NoError || !answer.contains(key))
        return {{}, QStringLiteral("Réponse illisible de la fenêtre de dialogue")};
    return {answer, QString()};
}

// Starts the program and waits for its end without blocking; `unavailable`
// is the error when it cannot be started. The request goes on the program's
// standard input, never on its command line: the window system's platform
// plug-in reads options of its own there (X11 takes -title), and a title or
// a file name must not be taken for one.
QCoro::Task<Answer> run(QJsonObject request, QString key, QString unavailable) {
    const QString path = DialogProgram::program();
    if (!QFileInfo(path).isExecutable())
        co_return Answer{{}, unavailable};
    if (g_dialogOpen)
        co_return Answer{{}, QStringLiteral("Une fenêtre de dialogue est déjà ouverte")};
    g_dialogOpen = true;
    // The window the keyboard goes back to once the dialog has gone.
    const QPointer<QWindow> owner = appWindow();
    QProcess process;
    // Qt's warnings from the dialogs stay visible in the app's own log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(path, QStringList(), QIODevice::ReadWrite);
    const QByteArray requestBytes =
        QJsonDocument(withParentWindow(std::move(request))).toJson(QJsonDocument::Compact);
    process.write(requestBytes);
    process.closeWriteChannel();
    co_await ProcessEnd(process);
    g_dialogOpen = false;
    // The dialog's window had the keyboard; when it goes, a window manager
    // hands it back to its parent, but without one nobody has it, and
    // Escape or Alt+Left would do nothing until a click.
    giveKeyboardBack(owner, 8);
    if (process.error() == QProcess::FailedToStart)
        co_return Answer{{}, unavailable};
    co_return readAnswer(process, key);
}

QStringList pathsIn(const QJsonObject &answer, const QString &key) {
    const QJsonValue value = answer.value(key);
    if (value.isString())
        return value.toString().isEmpty() ? QStringList() : QStringList{value.toString()};
    QStringList paths;
    for (const QJsonValue &path : value.toArray())
        paths.append(path.toString());
    return paths;
}
} // namespace

QString DialogProgram::program() {
    if (qEnvironmentVariableIsSet(kProgramVariable))
        return qEnvironmentVariable(kProgramVariable);
    return QCoreApplication::applicationDirPath() + u'/' + kProgramName;
}

bool DialogProgram::available() {
    return QFileInfo(program()).isExecutable();
}

QCoro::Task<DialogProgram::Chosen> DialogProgram::openFiles(QString title, QStringList filters, bool multiple) {
    QJsonObject request;
    request.insert(QStringLiteral("mode"), QStringLiteral("open-files"));
    request.insert(QStringLiteral("title"), title);
    if (!filters.isEmpty())
        request.insert(QStringLiteral("filters"), QJsonArray::fromStringList(filters));
    if (multiple)
        request.insert(QStringLiteral("multiple"), true);
    const Answer answer =
        co_await run(request, QStringLiteral("paths"), QStringLiteral("Sélection de fichiers indisponible"));
    co_return Chosen{pathsIn(answer.value, QStringLiteral("paths")), answer.error};
}

QCoro::Task<DialogProgram::Chosen> DialogProgram::saveAs(QString proposed, QString filter) {
    QJsonObject request;
    request.insert(QStringLiteral("mode"), QStringLiteral("save-as"));
    request.insert(QStringLiteral("title"), QStringLiteral("Enregistrer sous…"));
    request.insert(QStringLiteral("path"), proposed);
    if (!filter.isEmpty())
        request.insert(QStringLiteral("filter"), filter);
    const Answer answer = co_await run(request, QStringLiteral("path"),
                                       QStringLiteral("L'enregistrement n'est pas disponible ici"));
    co_return Chosen{pathsIn(answer.value, QStringLiteral("path")), answer.error};
}

QCoro::Task<DialogProgram::Printed> DialogProgram::print(QString pdfPath, QString jobName, QPageSize paper) {
    QJsonObject request;
    request.insert(QStringLiteral("mode"), QStringLiteral("print"));
    request.insert(QStringLiteral("pdf"), pdfPath);
    request.insert(QStringLiteral("job"), jobName);
    if (paper.isValid())
        request.insert(QStringLiteral("paper"), QPageSize::key(paper.id()));
    const Answer answer = co_await run(request, QStringLiteral("printed"),
                                       QStringLiteral("L'impression n'est pas disponible ici"));
    co_return Printed{answer.value.value(QStringLiteral("printed")).toBool(), answer.error};
}
