// The bounds the forms read (TextBounds::of) and the fitting of a text the
// app composes from typed ones (TextBounds::fitted).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "bounds/text_bounds.h"
#include "core/api/text_bounds.h"

namespace {
// Whether every surrogate of the text is half of a pair.
bool wholeUnicode(const QString &text) {
    // Walks UTF-16 units. A high surrogate followed by a low one is stepped over as a pair, so a
    // surrogate that reaches the second branch stands alone: D83D DE00 passes, D800 before a space
    // fails.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return false;
    }
    return true;
}
} // namespace

// Checks the bounds table from three sides (looked up by a form's route and field, scanned for
// duplicates, compared with what the QML sources ask for), then the shortening of composed texts
// to such a bound. Slots ending in _data feed their rows to the slot of the same name.
class TextBoundsTest : public QObject {
    Q_OBJECT
  private slots:
    void aFormReadsItsFieldsBound_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("bound");
        QTest::newRow("a profile's first name") << "PUT /users/me/profile" << "firstName" << 80;
        QTest::newRow("the gate's agent") << "POST /vovad/qr/scanner" << "agentNom" << 120;
        QTest::newRow("a courier's plate") << "PATCH /vovad/menu/commandes/{id}/livraison" << "livreurPlaque" << 120;
        // A key spells its place in the request body: [] stands for the elements of a list, a dot
        // leads into a nested object.
        QTest::newRow("a pick-up zone in a list") << "PUT /vovad/menu/retrait-config" << "zones[].nom" << 80;
        QTest::newRow("a document's phone, nested") << "POST /documents" << "details.telephone" << 30;
        QTest::newRow("a note keeps its lines") << "POST /vovad/finance/transactions" << "notes" << 10000;
        QTest::newRow("a menu product's description")
            << "PATCH /vovad/menu/produits/{id}" << "description" << 2000;
        // From here on the lookups must miss, written as a bound of 0. The field names do have a
        // bound elsewhere in these rows, so a match on the field alone would show up as 80 or 120.
        QTest::newRow("another route's field") << "POST /vovad/reservations" << "firstName" << 0;
        QTest::newRow("another method") << "GET /vovad/qr/scanner" << "agentNom" << 0;
        QTest::newRow("no method") << "/vovad/qr/scanner" << "agentNom" << 0;
    }

    void aFormReadsItsFieldsBound() {
        QFETCH(QString, route);
        QFETCH(QString, field);
        QFETCH(int, bound);
        // Has to come before the call that warns. QtTest also fails the test if the announced
        // message never arrives, so a miss must be reported as well as return 0.
        if (bound == 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no bound for")));
        QCOMPARE(TextBounds::of(route, field), bound);
    }

    // Two rows for one field would leave the forms and the back end to
    // pick different ones.
    void eachFieldHasOneRow() {
        using namespace zelka::textbounds;
        // Shared by both loops below, so a field listed once in each table is caught too.
        QSet<QString> seen;
        // The views are passed with their sizes, since a string_view need not end in a null. A
        // failed check returns from this lambda alone; the loops go on and the test is still
        // marked as failed.
        const auto note = [&](const OneLineText &text) {
            const QString name = QStringLiteral("%1 %2 %3")
                                     .arg(QLatin1String(text.method.data(), text.method.size()),
                                          QLatin1String(text.route.data(), text.route.size()),
                                          QLatin1String(text.field.data(), text.field.size()));
            QVERIFY2(!seen.contains(name), qPrintable(name));
            QVERIFY2(text.maxLength > 0, qPrintable(name));
            seen.insert(name);
        };
        for (const OneLineText &text : kOneLineTexts)
            note(text);
        for (const OneLineText &text : kTextsOnSeveralLines)
            note(text);
    }

    // Every bound a screen asks for by name is one of the table's: a
    // misspelt route or key would leave its field unbounded.
    void everyBoundAScreenAsksForIsInTheTable() {
        // Captures the route with its method, then the key; \s* lets the key sit on the next line.
        // Only calls with two literal strings match. The re delimiter is needed because the
        // pattern itself contains )" and would end a plain raw string.
        static const QRegularExpression asked(QStringLiteral(R"re(TextBounds\.of\("([A-Z]+ [^"]+)",\s*"([^"]+)"\))re"));
        int found = 0;
        QDirIterator files(QStringLiteral(APP_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = asked.globalMatch(text); match.hasNext();) {
                const QRegularExpressionMatch one = match.next();
                ++found;
                const QString route = one.captured(1);
                // Splits at the first space: "PUT /users/me/profile" gives "PUT" and
                // "/users/me/profile". The byte arrays are named because the string views below
                // only point into them.
                const QByteArray method = route.section(u' ', 0, 0).toLatin1();
                const QByteArray path = route.section(u' ', 1).toLatin1();
                const QByteArray key = one.captured(2).toLatin1();
                QVERIFY2(zelka::textbounds::textBound(std::string_view(method.constData(), method.size()),
                                                      std::string_view(path.constData(), path.size()),
                                                      std::string_view(key.constData(), key.size())) > 0,
                         qPrintable(file.fileName() + QStringLiteral(": ") + one.captured(0)));
            }
        }
        // The forms' fields were read (a pattern that matches nothing passes nothing).
        QVERIFY2(found > 50, qPrintable(QString::number(found)));
    }

    void aComposedTextIsFitted_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bound");
        QTest::addColumn<QString>("fitted");
        const QString ellipsis = QStringLiteral("…");
        QTest::newRow("short enough") << "Vente POS · Awa" << 200 << "Vente POS · Awa";
        QTest::newRow("exactly the bound") << QString(20, u'a') << 20 << QString(20, u'a');
        // The ellipsis counts towards the bound: 19 letters and "…" make 20.
        QTest::newRow("one too many") << QString(21, u'a') << 20 << QString(19, u'a') + ellipsis;
        QTest::newRow("line breaks and tabs become one space")
            << "Vente POS · Awa\r\n\tKoné" << 200 << "Vente POS · Awa Koné";
        QTest::newRow("Unicode's line separators too") << QStringLiteral("Awa\u2028Koné\u2029") << 200
                                                       << "Awa Koné";
        QTest::newRow("other controls") << QStringLiteral("Awa\x01\x7F\u0085Koné") << 200 << "Awa Koné";
        QTest::newRow("blanks at the ends") << "  Awa  " << 200 << "Awa";
        // The lone half is replaced, not dropped, so the blanks on either side stay separate.
        QTest::newRow("a lone half of a pair") << QStringLiteral("Awa ") + QChar(0xD800) + QStringLiteral(" Koné")
                                              << 200 << QStringLiteral("Awa \uFFFD Koné");
        // "abc" then an emoji of two units: four units and "…" would split it.
        QTest::newRow("never inside a pair") << QStringLiteral("abc\U0001F600def") << 5 << "abc" + ellipsis;
        // Three letters, the emoji's two units and the ellipsis make exactly 6.
        QTest::newRow("a pair kept whole when it fits")
            << QStringLiteral("abc\U0001F600def") << 6 << QStringLiteral("abc\U0001F600") + ellipsis;
        // A bound of 4 leaves three units, which would keep the second e without its accent; the
        // cut moves back to two.
        QTest::newRow("never between a letter and its accent")
            << QStringLiteral("e\u0301e\u0301e\u0301") << 4 << QStringLiteral("e\u0301") + ellipsis;
        // Four units would keep "Awa " with its blank, which goes, so the result is shorter than
        // the bound.
        QTest::newRow("no blank before the ellipsis") << "Awa Koné Traoré" << 5 << "Awa" + ellipsis;
        QTest::newRow("a bound of one") << "Awa" << 1 << ellipsis;
        // The prefix takes 12 units and the ellipsis 1, which leaves 187 for the name.
        QTest::newRow("a long waiter's name in the sale's label")
            << QStringLiteral("Vente POS · ") + QString(300, u'w') << 200
            << QStringLiteral("Vente POS · ") + QString(200 - 12 - 1, u'w') + ellipsis;
    }

    void aComposedTextIsFitted() {
        QFETCH(QString, text);
        QFETCH(int, bound);
        QFETCH(QString, fitted);
        const QString out = TextBounds::fitted(text, bound);
        QCOMPARE(out, fitted);
        // The result already equals the row's text here, so these two checks also guard the table:
        // a row that expects too long a text or a split pair fails.
        QVERIFY(out.size() <= bound);
        QVERIFY(wholeUnicode(out));
    }
};

QTEST_GUILESS_MAIN(TextBoundsTest)
#include "tst_text_bounds.moc"
