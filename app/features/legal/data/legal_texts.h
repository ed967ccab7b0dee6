#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include "app_export.h"

// The app's two legal texts, as numbered sections ("1. Objet", ...).
class APP_EXPORT LegalTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString updatedLine READ updatedLine CONSTANT)
    Q_PROPERTY(QVariantList privacy READ privacy CONSTANT)
    Q_PROPERTY(QVariantList terms READ terms CONSTANT)
    Q_PROPERTY(QString contactEmail READ contactEmail CONSTANT)
  public:
    using QObject::QObject;
    // The organisation's contact address: a setting (ZELKA_CONTACT_EMAIL).
    static QString contactEmail();
    static QString updatedLine() { return QStringLiteral("Dernière mise à jour : juillet 2026"); }
    // [{title: "1. Responsable du traitement", body: "..."}, ...]
    static QVariantList privacy();
    static QVariantList terms();
};
