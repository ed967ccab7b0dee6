#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app_export.h"
#include "core/event_tickets/event_tickets.h"
#include "core/ui/saisie_unique.h"

class ProviderWatch;

// What a reservation's "Billetterie" tab shows of the tickets it sells on
// this device, and the sales and types its buttons ask for. Each change is
// stored first (one commit: see EventTickets), then both lists are read
// again. A type's sale runs once at a time; another type sells meanwhile.
class APP_EXPORT BilleterieTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString reservationId READ reservationId WRITE setReservationId NOTIFY reservationIdChanged)
    // "loading", "error" or "list" for each list; a reload keeps the list shown.
    Q_PROPERTY(QString typesState READ typesState NOTIFY changed)
    Q_PROPERTY(QString typesError READ typesError NOTIFY changed)
    Q_PROPERTY(QString ventesState READ ventesState NOTIFY changed)
    // One view per type (typeView) and per ticket (ticketView), in stored order.
    Q_PROPERTY(QVariantList types READ types NOTIFY changed)
    Q_PROPERTY(QVariantList tickets READ tickets NOTIFY changed)
    // {revenus, vendus, quota} as texts (resume).
    Q_PROPERTY(QVariantMap resume READ resume NOTIFY changed)
    // A type is being stored: the add sheet's "Créer" waits.
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QStringList suggestions READ suggestions CONSTANT)
  public:
    explicit BilleterieTabModel(QObject *parent = nullptr);

    QString reservationId() const { return m_reservationId; }
    void setReservationId(const QString &id);
    QString typesState() const;
    QString typesError() const;
    QString ventesState() const;
    QVariantList types() const { return m_types; }
    QVariantList tickets() const { return m_tickets; }
    QVariantMap resume() const { return m_resume; }
    bool creating() const { return m_creating; }
    static QStringList suggestions();

    // "Vendre": one ticket of the type; `sold` with the ticket once stored.
    Q_INVOKABLE void vendre(const QString &typeId);
    // The add sheet's "Créer": {ok, erreurPrix, erreurQuota}. Not ok, and
    // nothing stored, while the name or the price is empty (no message) or
    // a figure does not read (its message), and once the sheet's opening
    // `saisie` has stored its type; `created` once stored.
    Q_INVOKABLE QVariantMap creer(SaisieUnique *saisie, const QString &nom, const QString &prix,
                                  const QString &quota);
    // The ticket sheet's WhatsApp link, naming no recipient.
    Q_INVOKABLE static QString whatsAppUrl(const QVariantMap &ticket, const QVariantMap &reservation);

    // The add sheet's fields as read: `pret` when a type can be made of them.
    struct LectureType {
        bool pret = false;
        QString nom;
        double prix = 0;
        qint64 quota = EventTickets::kQuotaParDefaut;
        QString erreurPrix;
        QString erreurQuota;
    };
    static LectureType lire(const QString &nom, const QString &prix, const QString &quota);
    static QVariantMap typeView(const TypeTicket &type);
    static QVariantMap ticketView(const TicketVendu &ticket);
    static QVariantMap resumeOf(const QList<TypeTicket> &types);
    static QString whatsAppText(const QVariantMap &ticket, const QVariantMap &reservation);

  signals:
    void reservationIdChanged();
    void changed();
    void sold(const QVariantMap &ticket);
    void created();

  private:
    void rewatch();
    void derive();
    QCoro::Task<void> sell(QString typeId);
    QCoro::Task<void> create(LectureType saisie, SaisieUnique::Envoi envoi);

    QString m_reservationId;
    QPointer<ProviderWatch> m_typesWatch;
    QPointer<ProviderWatch> m_ventesWatch;
    QSet<QString> m_selling;
    bool m_creating = false;
    QVariantList m_types;
    QVariantList m_tickets;
    QVariantMap m_resume;
};
