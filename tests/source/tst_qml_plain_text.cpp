#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// Every Text and Label of the app's screens and UI kit says how it reads
// its text. Left out, Qt guesses: a text that looks like markup (a member's
// name, a product or a guest typed as `<img src="https://…">`, a message
// from the back end) is drawn as rich text, and its pictures are fetched.
// Plain text is the rule; a screen that builds markup of its own says
// StyledText or RichText and escapes what it puts in.

namespace {
struct Element {
    int line = 0;
    QString type;
    QString format; // empty when the element does not say
};

// The Text and Label elements of one QML source, each with the textFormat
// set at its own level (a nested element's does not count for it).
QList<Element> textElements(const QString &source) {
    static const QRegularExpression opener(QStringLiteral("(^|[\\s:;{])(Text|Label)\\s*\\{"),
                                           QRegularExpression::MultilineOption);
    QList<Element> found;
    QRegularExpressionMatchIterator it = opener.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype lineStart = source.lastIndexOf(u'\n', match.capturedStart(2)) + 1;
        if (source.mid(lineStart, match.capturedStart(2) - lineStart).contains(u"//"))
            continue;
        Element element;
        element.type = match.captured(2);
        element.line = int(source.left(match.capturedStart(2)).count(u'\n')) + 1;
        int depth = 0;
        for (qsizetype i = match.capturedEnd() - 1; i < source.size(); ++i) {
            const QChar c = source[i];
            if (c == u'{')
                ++depth;
            else if (c == u'}' && --depth == 0)
                break;
            else if (depth == 1 && source.mid(i, 10) == u"textFormat" &&
                     (i == 0 || !source[i - 1].isLetter())) {
                const qsizetype colon = source.indexOf(u':', i);
                const qsizetype end = source.indexOf(QRegularExpression(QStringLiteral("[;\\n}]")), colon);
                element.format = source.mid(colon + 1, end - colon - 1).trimmed();
            }
        }
        found.append(element);
    }
    return found;
}
} // namespace

class TestQmlPlainText : public QObject {
    Q_OBJECT

  private slots:
    void theReaderFindsEachElementsFormat_data() {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QStringList>("formats");
        QTest::newRow("said") << "Label {\n    text: name\n    textFormat: Text.PlainText\n}"
                              << QStringList{"Text.PlainText"};
        QTest::newRow("not said") << "Text {\n    text: name\n}" << QStringList{""};
        QTest::newRow("one line") << "Label { textFormat: Text.PlainText; text: name }"
                                  << QStringList{"Text.PlainText"};
        QTest::newRow("nested element's format is its own")
            << "Label {\n    Text {\n        textFormat: Text.StyledText\n    }\n}"
            << QStringList{"", "Text.StyledText"};
        QTest::newRow("delegate and content item")
            << "delegate: Text { text: modelData }\ncontentItem: Label {\n    textFormat: Text.PlainText\n}"
            << QStringList{"", "Text.PlainText"};
        QTest::newRow("other types") << "TextField { text: name }\nAppLabel { }\nRichText { }"
                                     << QStringList();
    }

    void theReaderFindsEachElementsFormat() {
        QFETCH(QString, qml);
        QFETCH(QStringList, formats);
        QStringList got;
        for (const Element &element : textElements(qml))
            got.append(element.format);
        QCOMPARE(got, formats);
    }

    void everyTextOfTheAppReadsPlainText() {
        // Markup the screen builds itself, from escaped text.
        const QStringList styledOnPurpose{QStringLiteral("features/academie/presentation/SujetTile.qml")};
        const QString root = QStringLiteral(ZELKA_SOURCE_DIR "/app");
        QStringList faults;
        int checked = 0;
        QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = path.mid(root.size() + 1);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            for (const Element &element : textElements(QString::fromUtf8(file.readAll()))) {
                ++checked;
                const bool plain = element.format == u"Text.PlainText";
                if (!plain && !(styledOnPurpose.contains(relative) && element.format == u"Text.StyledText"))
                    faults.append(QStringLiteral("%1:%2 %3 %4")
                                      .arg(relative)
                                      .arg(element.line)
                                      .arg(element.type, element.format.isEmpty()
                                                             ? QStringLiteral("sans textFormat")
                                                             : element.format));
            }
        }
        QVERIFY2(checked > 400, qPrintable(QString::number(checked)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestQmlPlainText)
#include "tst_qml_plain_text.moc"
