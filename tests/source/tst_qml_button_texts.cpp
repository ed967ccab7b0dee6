#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The app speaks French, its dialogs and pickers too. A button's text
// written as one of Qt's English button words ("Cancel", "Close"…), or
// buttons left to Qt (`standardButtons`, which the app shows untranslated,
// in English), put English under French screens: the date and time pickers
// once said "Cancel" beside "Annuler" everywhere else.

namespace {
// Where one QML source gives a text property an English button word, or
// hands a dialog's buttons to Qt: the line numbers.
QList<int> englishButtons(const QString &source) {
    static const QRegularExpression word(
        QStringLiteral("\\b\\w*(text|Text)\\s*:\\s*\"(Cancel|Close|Apply|Save|Save All|Discard|Reset|"
                       "Restore Defaults|Yes|Yes to All|No|No to All|Done|Abort|Retry|Ignore|Help|Open)\""));
    static const QRegularExpression standard(QStringLiteral("\\bstandardButtons\\s*:"));
    QList<int> lines;
    const QStringList sourceLines = source.split(u'\n');
    for (int i = 0; i < sourceLines.size(); ++i) {
        const QString &line = sourceLines.at(i);
        const qsizetype comment = line.indexOf(QStringLiteral("//"));
        const QString code = comment < 0 ? line : line.left(comment);
        if (word.match(code).hasMatch() || standard.match(code).hasMatch())
            lines.append(i + 1);
    }
    return lines;
}
} // namespace

class TestQmlButtonTexts : public QObject {
    Q_OBJECT

  private slots:
    void theReaderFindsEnglishButtons_data() {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("a button's text") << "AppButton {\n    text: \"Cancel\"\n}" << QList<int>{2};
        QTest::newRow("a picker's default")
            << "Popup {\n    property string cancelText: \"Cancel\"\n    property string okText: \"OK\"\n}"
            << QList<int>{2};
        QTest::newRow("on one line") << "AppButton { objectName: \"x\"; variant: \"text\"; text: \"Close\" }"
                                     << QList<int>{1};
        QTest::newRow("Qt's own buttons")
            << "Dialog {\n    standardButtons: Dialog.Ok | Dialog.Cancel\n}" << QList<int>{2};
        QTest::newRow("French") << "AppButton { text: \"Annuler\" }\nAppButton { text: \"OK\" }"
                                << QList<int>();
        QTest::newRow("a sentence that starts with the word")
            << "Label { text: \"Cancel the sale\" }" << QList<int>();
        QTest::newRow("in a comment") << "// Qt would say text: \"Cancel\"\nItem {}" << QList<int>();
    }

    void theReaderFindsEnglishButtons() {
        QFETCH(QString, qml);
        QTEST(englishButtons(qml), "lines");
    }

    void noButtonOfTheAppSpeaksEnglish() {
        QStringList faults;
        int files = 0;
        for (const char *folder : {"/app", "/host"}) {
            const QString root = QStringLiteral(ZELKA_SOURCE_DIR) + QLatin1String(folder);
            QDirIterator it(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                ++files;
                for (int line : englishButtons(QString::fromUtf8(file.readAll())))
                    faults.append(QStringLiteral("%1:%2")
                                      .arg(path.mid(root.size() - int(qstrlen(folder)) + 1))
                                      .arg(line));
            }
        }
        QVERIFY2(files > 100, qPrintable(QString::number(files)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestQmlButtonTexts)
#include "tst_qml_button_texts.moc"
