#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString qtTranslationsDirectory() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installQtTranslations(const QString &directory) {
    auto *translator = new QTranslator(QCoreApplication::instance());
    // "qt_fr" gathers the catalogues of every Qt module (qtbase_fr,
    // qtdeclarative_fr, ...), which load with it from the same folder.
    if (!translator->load(QLocale(QLocale::French), QStringLiteral("qt"), QStringLiteral("_"), directory)) {
        delete translator;
        qWarning("Traductions françaises de Qt introuvables dans %s : ses fenêtres restent en anglais.",
                 qPrintable(directory));
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
