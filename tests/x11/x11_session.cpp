/*
 * Drives the X server by starting one xdotool process per request, and takes pictures through a
 * shell pipeline around xwd. Window ids travel as plain text: a title search yields them, and the
 * calls that focus a window before typing take them back. Nothing is kept here between calls; the
 * keyboard focus lives in the X server, so keys sent without naming a window depend on where
 * earlier steps left it.
 */
#include "x11_session.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include "deadline.h"

namespace {
// xdotool's output, or nothing when it failed.
QByteArray xdotool(const QStringList &arguments, bool *ok = nullptr) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // Blocks without running the event loop, so an app in this process handles the keys sent only
    // once its test waits afterwards.
    const bool finished = process.waitForFinished(deadline(20000));
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}
} // namespace

bool X11Session::active(QString *why) {
    // `why` must not be null: it is written on either failure and left alone on success.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != u"xcb" || qEnvironmentVariableIsEmpty("DISPLAY")) {
        *why = QStringLiteral("not on an X server: run under scripts/with-xvfb.sh");
        return false;
    }
    bool ok = false;
    // The geometry itself is dropped; only the exit code matters, as the query needs a working
    // connection to the server.
    xdotool({QStringLiteral("getdisplaygeometry")}, &ok);
    if (!ok)
        *why = QStringLiteral("xdotool cannot reach the X server");
    return ok;
}

QStringList X11Session::windowsTitled(const QString &title) {
    // xdotool matches a regular expression; the title is matched as it is.
    const QString pattern = u'^' + QRegularExpression::escape(title) + u'$';
    // One id per line. A failed search and one without a match both give an empty list.
    return QString::fromUtf8(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), pattern}))
        .split(u'\n', Qt::SkipEmptyParts);
}

QString X11Session::waitForWindow(const QString &title, int timeoutMs, const QProcess *owner) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < deadline(timeoutMs)) {
        // Looked at once more after the owner ends: its window may have come
        // and gone, but a window never shown will not come now.
        const bool ownerGone = owner && owner->state() == QProcess::NotRunning;
        if (const QStringList found = windowsTitled(title); !found.isEmpty())
            return found.constFirst();
        if (ownerGone)
            return QString();
        // The awaited window may belong to this very process, which can show it only if its events
        // run.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(100);
    }
    return QString();
}

// With no keys it only moves the focus. A failing key stops the rest, but those before it stay
// pressed.
bool X11Session::pressKeys(const QString &window, const QStringList &keys) {
    bool ok = false;
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, &ok);
    if (!ok)
        return false;
    for (const QString &key : keys) {
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}, &ok);
        if (!ok)
            return false;
    }
    return true;
}

bool X11Session::pressKeysAsTyped(const QStringList &keys) {
    bool ok = true;
    for (const QString &key : keys) {
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}, &ok);
        if (!ok)
            return false;
    }
    return ok;
}

bool X11Session::clickTwice(const QPoint &at, int delayMs) {
    QProcess process;
    // One xdotool run does both clicks, so the gap is its own delay and not the start time of a
    // second process.
    process.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                   QString::number(at.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                   QStringLiteral("2"), QStringLiteral("--delay"), QString::number(delayMs),
                   QStringLiteral("1")});
    // Not waitForFinished: the first click must be handled before the second.
    const bool finished =
        QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, deadline(20000));
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool X11Session::typeText(const QString &window, const QString &text) {
    bool ok = false;
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, &ok);
    if (!ok)
        return false;
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}, &ok);
    return ok;
}

void X11Session::shoot(const QString &name, const QRect &area) {
    const QString folder = qEnvironmentVariable("ZELKA_X11_SHOTS");
    if (folder.isEmpty())
        return;
    QString crop;
    // The default QRect() is not valid, so the crop stays empty and the whole screen is kept.
    if (area.isValid())
        crop = QStringLiteral(" | pnmcut -left %1 -top %2 -width %3 -height %4")
                   .arg(area.x())
                   .arg(area.y())
                   .arg(area.width())
                   .arg(area.height());
    QProcess shell;
    // The argument after the script becomes $0, so a name with spaces, such as "x11-hub_Ventes
    // additionnelles-1280-dark", stays one path.
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("xwd -root -silent | xwdtopnm 2>/dev/null%1 | pnmtopng > \"$0\"").arg(crop),
                 folder + u'/' + name + QStringLiteral(".png")});
    shell.waitForFinished(deadline(30000));
}
