#pragma once

// For a test that reads or sets what it looked up on the same line:
//
//     QVERIFY(ui->found(QStringLiteral("saveButton"))->isEnabled());
//
// When the lookup found nothing, the test fails at that line, naming what
// was missing, and the line goes on with an empty stand-in rather than read
// through a null pointer: the run reports the missing item instead of
// crashing. A test that keeps what it found in a variable checks it with
// QVERIFY2 instead, before its first use.

#include <QtQuick/qquickitem.h>
#include <QtTest/qtestcase.h>

#include <source_location>

namespace MustFind {
// The stand-in's properties are empty; writes to it go nowhere that matters,
// since the test has already failed.
inline QQuickItem *standIn() {
    static QQuickItem *const item = new QQuickItem; // lives as long as the process
    return item;
}

template <typename T> T *orFail(T *found, const QString &objectName, const std::source_location &asked) {
    if (found)
        return found;
    QTest::qFail(qPrintable(QStringLiteral("no item ") + objectName), asked.file_name(), int(asked.line()));
    return standIn();
}
} // namespace MustFind
