#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderContainer;

// What the finance screen shows of the ledger's records, written out: the
// month's title, the tiles, the detail rows, the chart's scale. The screen
// watches the providers itself (ProviderWatcher); nothing is added up here,
// the back end's figures are shown as they come.
class APP_EXPORT FinanceUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;
    Q_INVOKABLE static QString monthArg(int annee, int mois);
    // "Mars 2026".
    Q_INVOKABLE static QString monthTitle(int annee, int mois);
    Q_INVOKABLE static bool isCurrentMonth(int annee, int mois);
    // {annee, mois} one month back, or on (never past the current month).
    Q_INVOKABLE static QVariantMap previousMonth(int annee, int mois);
    Q_INVOKABLE static QVariantMap nextMonth(int annee, int mois);
    Q_INVOKABLE static QVariantList grouped(const QVariant &transactions, const QString &filter);
    // {libelle, sous, montant, entree} of a list tile.
    Q_INVOKABLE static QVariantMap tile(const QVariantMap &transaction);
    // {montant, libelle, entree, rows: [{label, value, tone}]} of the detail sheet.
    Q_INVOKABLE static QVariantMap detail(const QVariantMap &transaction);
    Q_INVOKABLE static double figure(const QVariant &summary, const QString &key);
    Q_INVOKABLE static QString amount(double value); // "25 000", no currency sign
    Q_INVOKABLE static QString compact(double value);
    Q_INVOKABLE static double chartTop(const QVariant &months);
    Q_INVOKABLE static QString emptyText(const QString &filter);
    // Reloads the month shown and its year; returns at once.
    Q_INVOKABLE static void refresh(int annee, int mois);
};

// The recording sheet: type, category, mode and payment date, and the save
// through the offline queue (sent at once when it can be, kept otherwise).
class APP_EXPORT AddTransactionForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QString categorie READ categorie WRITE setCategorie NOTIFY changed)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(QDateTime datePaiement READ datePaiement NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
    Q_PROPERTY(QVariantList modes READ modes CONSTANT)
    Q_PROPERTY(QDate lastDay READ lastDay CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
  public:
    explicit AddTransactionForm(QObject *parent = nullptr);
    QString type() const { return m_type; }
    QString categorie() const;
    void setCategorie(const QString &categorie);
    QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    QDateTime datePaiement() const { return m_date; }
    QString dateText() const;
    QVariantList categories() const;
    static QVariantList modes();
    QDate lastDay() const;
    bool saving() const { return m_saving; }

    // Selects the type and its default category, even when already selected.
    Q_INVOKABLE void setType(const QString &type);
    // The picked day at local midnight.
    Q_INVOKABLE void pickDay(const QDate &day);
    // `notes` absent (undefined) when the field was left empty.
    Q_INVOKABLE void save(const QString &libelle, const QString &montant, const QVariant &notes) {
        saveNow(libelle, montant, notes);
    }
    QCoro::Task<void> saveNow(QString libelle, QString montant, QVariant notes);

  signals:
    void changed();
    // The write is sent or queued: the sheet closes, the screen refreshes.
    void saved();

  private:
    ProviderContainer *m_container = nullptr;
    QString m_type = QStringLiteral("ENTREE");
    QString m_categorie = QStringLiteral("acompte");
    QString m_mode = QStringLiteral("wave");
    QDateTime m_date = QDateTime::currentDateTime();
    bool m_saving = false;
};

// The detail sheet's deletion: one DELETE at a time, never queued.
class APP_EXPORT TransactionDeleter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
  public:
    explicit TransactionDeleter(QObject *parent = nullptr);
    bool deleting() const { return m_deleting; }
    Q_INVOKABLE void remove(const QString &id) { removeNow(id); }
    QCoro::Task<void> removeNow(QString id);

  signals:
    void changed();
    void deleted();

  private:
    ProviderContainer *m_container = nullptr;
    bool m_deleting = false;
};
