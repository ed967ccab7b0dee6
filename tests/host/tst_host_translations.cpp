/*
 * Compares the text of Qt dialogs before and after installQtTranslations. shownText builds a fresh
 * dialog on each call, so its labels reflect the translators installed at that moment. Translators
 * belong to the whole application, so cleanup has to remove them between data rows for the next
 * English check to hold.
 */
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "qt_translations.h"

// Qt's own dialogs (file, print, standard buttons) speak French once the
// host has loaded Qt's catalogues.
class TestTranslations : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();
    void qtDialogsSpeakFrench_data();
    void qtDialogsSpeakFrench();
    void missingCataloguesLeaveQtInEnglish();

  private:
    static QString shownText(const QString &where);
};

void TestTranslations::cleanup() {
    // Finds the translators that are children of the application object. findChildren returns a
    // separate list, so deleting them inside the loop does not disturb the iteration.
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// The text a user sees at one place of a Qt dialog, built the way the app
// opens it.
QString TestTranslations::shownText(const QString &where) {
    if (where == QLatin1String("file dialog buttons")) {
        QFileDialog dialog;
        // A native dialog would have no Qt button box to search for.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        // If no button box is found the result is an empty text, so the comparison fails with a
        // readable message instead of a null dereference.
        const QList<QAbstractButton *> shown = buttons ? buttons->buttons() : QList<QAbstractButton *>();
        QStringList texts;
        for (QAbstractButton *button : shown)
            texts << button->text();
        return texts.join(QLatin1Char('|'));
    }
    if (where == QLatin1String("print dialog title")) {
        QPrinter printer;
        QPrintDialog dialog(&printer);
        return dialog.windowTitle();
    }
    // Reached for any other name, including "standard buttons". Cancel and Yes are fetched by role
    // and joined in a fixed order, because the box's own layout order depends on the platform
    // style.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    return box.button(QDialogButtonBox::Cancel)->text() + QLatin1Char('|') +
           box.button(QDialogButtonBox::Yes)->text();
}

void TestTranslations::qtDialogsSpeakFrench_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("french");

    // The ampersand marks the keyboard shortcut letter and is part of the button text, so the
    // expected strings must contain it.
    QTest::newRow("file dialog buttons") << "file dialog buttons" << "&Save|Cancel" << "&Enregistrer|Annuler";
    QTest::newRow("print dialog title") << "print dialog title" << "Print" << "Imprimer";
    QTest::newRow("standard buttons") << "standard buttons" << "Cancel|&Yes" << "Annuler|&Oui";
}

void TestTranslations::qtDialogsSpeakFrench() {
    QFETCH(QString, where);
    QFETCH(QString, english);
    QFETCH(QString, french);
    // Checking the English first proves that the French below comes from the call in between, not
    // from a translator already present.
    QCOMPARE(shownText(where), english);
    QVERIFY(installQtTranslations());
    QCOMPARE(shownText(where), french);
}

void TestTranslations::missingCataloguesLeaveQtInEnglish() {
    QTemporaryDir empty;
    // Must precede the call that warns. The test also fails if the announced warning never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Traductions françaises de Qt introuvables")));
    QVERIFY(!installQtTranslations(empty.path()));
    QCOMPARE(shownText(QStringLiteral("standard buttons")), QStringLiteral("Cancel|&Yes"));
}

// Widgets need a QApplication, which the guiless variant does not create.
QTEST_MAIN(TestTranslations)
#include "tst_host_translations.moc"
