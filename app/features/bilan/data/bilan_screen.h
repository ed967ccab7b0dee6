#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include "app_export.h"
#include "bilan_data.h"

// The report screen's state: the period and its label, the source chosen,
// and which provider serves it (the back end's only while online).
class APP_EXPORT BilanScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool allRegisters READ allRegisters WRITE setAllRegisters NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(QString provider READ provider NOTIFY changed)
    Q_PROPERTY(QString periodArg READ periodArg NOTIFY changed)
    Q_PROPERTY(QDate rangeStart READ rangeStart NOTIFY changed)
    Q_PROPERTY(QDate firstDay READ firstDay CONSTANT)
  public:
    explicit BilanScreenModel(QObject *parent = nullptr);

    QString label() const { return m_label; }
    bool allRegisters() const { return m_allRegisters; }
    void setAllRegisters(bool all);
    bool offline() const;
    QString provider() const;
    QString periodArg() const { return m_period.toArg().toString(); }
    BilanPeriod period() const { return m_period; }
    QDate rangeStart() const { return m_period.start.date(); }
    QDate firstDay() const;

    // "Aujourd'hui", "7 jours", "30 jours", "Ce mois", at the moment of the tap.
    Q_INVOKABLE void choose(const QString &chip);
    // "Personnalisé": whole days from `first` to `last`, both included.
    Q_INVOKABLE void chooseRange(const QDate &first, const QDate &last);
    // Which chip reads as selected.
    Q_INVOKABLE bool isSelected(const QString &chip) const;
    // Computes the shown report again for the same window.
    Q_INVOKABLE void refresh();
    // Opens the WhatsApp message of the report shown.
    Q_INVOKABLE void partager(const QVariant &bilan);

    // The periods, from `now`.
    static BilanPeriod periodFor(const QString &chip, const QDateTime &now);
    static BilanPeriod rangeFor(const QDate &first, const QDate &last);
    static QString rangeLabel(const QDate &first, const QDate &last);

  signals:
    void changed();

  private:
    QString m_label = QStringLiteral("Aujourd'hui");
    bool m_allRegisters = true;
    BilanPeriod m_period;
};

// The report written out for QML: {total, nbVentes, panier, variation,
// hausse, serveurs: [{initiale, nom, ventes, total, part}], produits: [{qte,
// nom, total}], modes: [{label, montant}], aDesVentes}.
class APP_EXPORT BilanUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;
    Q_INVOKABLE static QVariantMap view(const QVariant &bilan);
};
