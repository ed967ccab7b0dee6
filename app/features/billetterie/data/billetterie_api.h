#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "core/ui/saisie_unique.h"

class ApiClient;

// The client of the back end's online ticketing events ("/billetterie/events"),
// on the shared ApiClient: plain reads (a sale page's figures must never come
// from a cache) and writes sent at once, never queued. It catches nothing:
// every failure reaches the screen, which says what happened.
class APP_EXPORT BilletterieApi : public QObject {
    Q_OBJECT
  public:
    // As the container's state holder: on its shared ApiClient.
    explicit BilletterieApi(ProviderContainer *container);
    explicit BilletterieApi(ApiClient *api, QObject *parent = nullptr);
    // The container's one client, made on first use.
    static BilletterieApi *of(ProviderContainer *container);

    // The answer's "items"; none when it has no "items".
    QCoro::Task<QVariantList> listEvents();
    // One event with its "types" and "tickets".
    QCoro::Task<QVariantMap> getVovad(QString id);
    // The event after the change.
    QCoro::Task<QVariantMap> setActive(QString id, bool ouvert);

    // The creation request: "lieu" only when not empty, "dateVovad" only
    // when a date was chosen.
    static QJsonObject creationBody(const QString &titre, const QString &lieu,
                                    const std::optional<QString> &dateVovad, const QJsonArray &types);

  private:
    QPointer<ApiClient> m_api;
};

// The client, and the event list the screens watch and invalidate.
APP_EXPORT extern const ProviderDef billetterieApiProvider;
APP_EXPORT extern const ProviderDef billetterieEventsProvider;

// How the screens read one event of the back end.
namespace BilletterieRecord {
// A value as text, "—" when missing.
APP_EXPORT QString texte(const QVariant &value);
// Only false closes a sale; anything else, or nothing, leaves it open.
APP_EXPORT bool ouvert(const QVariantMap &event);
// The event's "url", else the public site origin, "/billet/" and its token.
APP_EXPORT QString lienPublic(const QVariantMap &event);
// "Achetez votre ticket pour « Gala » : <link>".
APP_EXPORT QString textePartage(const QVariantMap &event);
// "12 000 F": the ticketing screens write francs as "F".
APP_EXPORT QString montant(double amount);
} // namespace BilletterieRecord

// The types typed in the creation sheet, read as the back end takes them.
struct APP_EXPORT BilletterieTypesLus {
    QJsonArray types;
    QString erreur; // French; set when the sheet must not send
};
// Rows without a name are dropped. A price reads with its thousands spaces
// ("5 000"); a quota too ("1 000"), and an empty quota is 0, no limit. A
// price or a quota that does not read as a whole number ("5.000", "abc") is
// refused with a French message rather than sent as 0 (a free ticket) or as
// no limit.
APP_EXPORT BilletterieTypesLus lireTypesBilletterie(const QVariantList &rows);

// What the ticketing screens show, worked out in C++.
class APP_EXPORT BilletterieUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    explicit BilletterieUi(QObject *parent = nullptr) : QObject(parent) {}
    // {id, titre, lieu, ouvert, vendus, revenu, lien, partage} of a card.
    Q_INVOKABLE static QVariantMap carte(const QVariantMap &event);
    // [{nom, vendus, prix}] of the event screen: "12 / 50" only with a quota.
    Q_INVOKABLE static QVariantList types(const QVariantMap &event);
    // [{nom, code, entre, prix}].
    Q_INVOKABLE static QVariantList tickets(const QVariantMap &event);
    // "samedi 14 mars 2026".
    Q_INVOKABLE static QString dateLongue(const QDate &day);
    // The date picker's bounds: a day before now, 730 days after.
    Q_INVOKABLE static QDate premierJour();
    Q_INVOKABLE static QDate dernierJour();
};

// The creation sheet's request: one at a time (the button is disabled while
// it runs), one event per opening of the sheet (`ouvrir`), its failure kept
// above the button while the sheet keeps its fields.
class APP_EXPORT BilletterieCreation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
  public:
    explicit BilletterieCreation(QObject *parent = nullptr) : QObject(parent) {}
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    Q_INVOKABLE void ouvrir() { m_saisie.ouvrir(); }
    // rows: [{nom, prix, quota}] as typed; `date` invalid when none was chosen.
    Q_INVOKABLE void save(const QString &titre, const QString &lieu, const QDate &date,
                          const QVariantList &rows);

  signals:
    void changed();
    void created();

  private:
    QCoro::Task<void> send(SaisieUnique::Envoi envoi);
    bool m_busy = false;
    QString m_error;
    SaisieUnique m_saisie{this};
};

// The event screen: the event read once when it opens, and again only by the
// switch of its sale. An answer that comes after the screen closed is dropped.
class APP_EXPORT BilletterieEvenement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantMap event READ event NOTIFY changed)
    Q_PROPERTY(bool ouvert READ ouvert NOTIFY changed)
  public:
    explicit BilletterieEvenement(QObject *parent = nullptr) : QObject(parent) {}
    QString eventId() const { return m_id; }
    void setEventId(const QString &id);
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QVariantMap event() const { return m_event; }
    bool ouvert() const { return BilletterieRecord::ouvert(m_event); }
    // Opens or closes the sale; a failure changes nothing and says nothing.
    Q_INVOKABLE void basculer(bool ouvrir);

  signals:
    void changed();

  private:
    QCoro::Task<void> load();
    QCoro::Task<void> toggle(bool ouvrir);
    QString m_id;
    bool m_loading = true;
    QString m_error;
    QVariantMap m_event;
};
