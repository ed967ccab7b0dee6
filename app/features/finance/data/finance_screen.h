#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_watcher.h"
#include "core/ui/saisie_unique.h"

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

// The month the ledger shows, from this month (the app's clock) back. Which
// month is "this month" is read again whenever the day changes
// (DayWatcher), so that a screen left open across the turn of a month lets
// the next one be shown.
class APP_EXPORT FinanceMonth : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int annee READ annee NOTIFY changed)
    Q_PROPERTY(int mois READ mois NOTIFY changed)
    // The month shown is this month: there is no next one to show yet.
    Q_PROPERTY(bool current READ current NOTIFY changed)
  public:
    explicit FinanceMonth(QObject *parent = nullptr);
    int annee() const { return m_annee; }
    int mois() const { return m_mois; }
    bool current() const { return FinanceUi::isCurrentMonth(m_annee, m_mois); }
    Q_INVOKABLE void previous();
    // Never past this month.
    Q_INVOKABLE void next();

  signals:
    void changed();

  private:
    void show(const QVariantMap &month);

    int m_annee = 0;
    int m_mois = 0;
};

// The month's transactions as the finance screen lists them, one row each,
// those of the filter only, grouped by local day (each day where its first
// transaction comes in the list): a list shows the day as its section and
// builds only the rows in view. A row's texts are written when it is first
// shown. The rows follow the watcher's value.
//
//   ProviderWatcher { id: transactions; provider: "financeTransactionsProvider"; arg: ... }
//   ListView {
//       model: FinanceTransactionsModel { source: transactions; filtre: page.filtre }
//       section.property: "day"
//   }
class APP_EXPORT FinanceTransactionsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProviderWatcher *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString filtre READ filtre WRITE setFiltre NOTIFY filtreChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
  public:
    enum Role {
        DayRole = Qt::UserRole + 1, // "05 mars 2026"
        LibelleRole,
        SousRole,    // "Acompte · Wave"
        MontantRole, // "+ 25 000 FCFA"
        EntreeRole,
        TransactionRole, // the record itself, for its detail
    };
    Q_ENUM(Role)

    explicit FinanceTransactionsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ProviderWatcher *source() const { return m_source; }
    void setSource(ProviderWatcher *source);
    QString filtre() const { return m_filtre; }
    void setFiltre(const QString &filtre);
    int count() const { return int(m_rows.size()); }

  signals:
    void sourceChanged();
    void filtreChanged();
    void countChanged();

  private:
    struct Row {
        QString day;
        QVariantMap transaction;
    };
    static QList<Row> rowsOf(const QVariantList &transactions, const QString &filtre);
    void rebuild();
    void regroup();
    void show(QList<Row> rows);

    QPointer<ProviderWatcher> m_source;
    QVariantList m_transactions;
    QMetaObject::Connection m_sourceConnection;
    QString m_filtre = QStringLiteral("TOUTES");
    QList<Row> m_rows;
    quint64 m_generation = 0;
    // Each row's tile ({libelle, sous, montant, entree}), written once it is asked for.
    mutable QHash<qsizetype, QVariantMap> m_tiles;
};

// The recording sheet: type, category, mode and payment date, and the save
// through the offline queue (sent at once when it can be, kept otherwise):
// one transaction per sheet, however often "Enregistrer" is pressed.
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
    SaisieUnique m_saisie{this};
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
