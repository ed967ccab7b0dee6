#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "pos_records.h"

class ApiClient;

// Copies the completed sales into the back end's finance ledger: each sale
// becomes one transaction, and a sale cancelled after it was pushed gets its
// reversal. A post carries an Idempotency-Key derived from the sale's
// reference, so a post whose answer was lost and that goes again creates one
// transaction only.
class APP_EXPORT PosSyncService : public QObject {
    Q_OBJECT
  public:
    // One per provider container, with the container's shared client.
    explicit PosSyncService(QObject *container);
    ~PosSyncService() override;

    // Pushes what waits of the signed-in account, register after register;
    // answers the number of transactions posted. A run belongs to the
    // account it started under: it reads, sends (with that account's token)
    // and marks only that account's sales, and stops when the account
    // changes. One run at a time: a call made under the same account while
    // a run is under way waits for it and answers its number; one made
    // under another account waits for it to stop, then runs its own.
    QCoro::Task<int> synchroniser();
    QCoro::Task<int> nombreNonSynchronisees();
    // Marks the sales stored before the push existed as pushed, once per
    // device: a device mark, set too where no such sale was found, keeps it
    // from ever running again over sales that wait.
    QCoro::Task<void> migrerHistoriqueSiNecessaire();

    static bool enAttente(const Vente &vente);
    static QString cleIdempotence(const QJsonObject &transaction);
    // The key of a post sent again by the user after a refusal (`essai`
    // times): one of its own, the back end keeping its refusal under the first.
    static QString cleIdempotence(const QJsonObject &transaction, int essai);

    // Whether the last run stopped at a post the back end did not answer, or
    // answered with a failure of its own (5xx): the sales left wait for it
    // to be back, not for a change of theirs.
    bool arreteeSansReponse() const { return m_etat->sansReponse; }

  signals:
    void runFinished(int posted);

  private:
    // What a run reads as it goes, shared with it rather than read from the
    // service: a run started in the background (a retry) may still be on
    // its way when its container ends, and then stops at its next step.
    struct Etat {
        bool vivant = true;
        // Moves on at every change of the signed-in account.
        quint64 epoque = 0;
        bool sansReponse = false;
        ApiClient *api = nullptr;
    };
    using EtatPartage = std::shared_ptr<Etat>;
    // The run goes on: its service lives and its account is still signed in.
    static bool inchange(const Etat &etat, quint64 epoque) { return etat.vivant && etat.epoque == epoque; }

    static QCoro::Task<int> pousser(EtatPartage etat, QString compte, quint64 epoque);
    static QCoro::Task<int> pousserCaisse(EtatPartage etat, QString compte, quint64 epoque, QString caisseId);
    // False when the account changed meanwhile (nothing more is done then).
    static QCoro::Task<bool> migrer(EtatPartage etat, QString compte, quint64 epoque);
    // Posts one transaction with `compte`'s token: taken, refused for good
    // (with why), or neither (no answer, the session, a wait asked for).
    struct Envoi {
        bool poste = false;
        std::optional<Vente::RefusPoussee> refus;
    };
    static QCoro::Task<Envoi> poster(EtatPartage etat, QString compte, QJsonObject body, int essai);
    void annoncerFin(quint64 run, int posted);

    EtatPartage m_etat;
    bool m_running = false;
    QString m_runAccount;
    // The runs started, and the last one whose end was told.
    quint64 m_run = 0;
    quint64 m_lastFinished = 0;
};

// The count of sales waiting for the push, for the badge, and the push on
// request. Lives as long as its container.
//
// Sales wait for the back end, not for a screen: once a push has stopped
// for want of an answer, the next one starts when the back end answers any
// request, when the device comes back online, and otherwise after a delay
// that doubles after each try left unanswered (kFirstRetryDelay up to
// kLongestRetryDelay).
class APP_EXPORT VentesNonSyncNotifier : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kFirstRetryDelay{5000};
    static constexpr std::chrono::milliseconds kLongestRetryDelay{120000};

    explicit VentesNonSyncNotifier(QObject *container);
    // Recomputes the count (the provider loads again).
    void rafraichir();
    // Runs the push, then refreshes the count; answers the number posted.
    QCoro::Task<int> synchroniser();
    // The same, for callers that do not wait (failures are left for the next run).
    void lancer();
    // A push now when the device is online; offline, once it is back (a
    // push then could only fail). At a sign-in, and for each later try.
    void relancer();

    // The wait before the next try; 0 when none is planned.
    std::chrono::milliseconds prochainEssaiDans() const;
    // Tests shorten the delays; the defaults are the constants above.
    static void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);

  private:
    void apresPoussee(bool sansReponse);
    QTimer m_retry;
    std::chrono::milliseconds m_delay;
    bool m_enRetard = false;
};

// The number of stored sales waiting for the push (an integer).
APP_EXPORT extern const ProviderDef ventesNonSyncProvider;
// The takings of the point of sale linked to a reservation (its id as the
// argument): the totals of its sales not cancelled, on every register. Read
// by name by the reservation's profitability tab.
APP_EXPORT extern const ProviderDef ventesPosReservationProvider;
