#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/event_day/event_day_records.h"

class ProviderWatch;

// What the Personnel and Prestataires tabs of a reservation show of its
// event-day lists, and the changes their sheets ask for. A change goes to
// the store as that one person's row (never the list read a moment ago, so
// an arrival the gate recorded meanwhile stays), then the list is read
// again. The sheets close at once; a change that fails afterwards is told
// in the snack bar, since no sheet is left to show it.
class APP_EXPORT EventDayTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString reservationId READ reservationId WRITE setReservationId NOTIFY reservationIdChanged)
    // "personnel" or "prestataires".
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY reservationIdChanged)
    // "loading", "error" or "list"; a reload keeps the list shown.
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // One view map per person, in list order (see personnelView / prestataireView).
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    // Staff: {total, presents, partis, attendus}. Providers: {totalDevis,
    // totalPaye, reste, hasDevis, unrated}.
    Q_PROPERTY(QVariantMap figures READ figures NOTIFY changed)
  public:
    explicit EventDayTabModel(QObject *parent = nullptr);

    QString reservationId() const { return m_reservationId; }
    void setReservationId(const QString &id);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString state() const;
    QString error() const;
    QVariantList items() const { return m_items; }
    QVariantMap figures() const { return m_figures; }

    // The add sheets' "Ajouter & générer QR": nothing for a blank name, nor
    // for a provider's name longer than its badge holds.
    Q_INVOKABLE void addMembre(const QString &nom, const QString &prenom, const QString &telephone,
                               const QString &poste, const QString &arrivee, const QString &depart);
    Q_INVOKABLE void addPrestataire(const QString &nom, const QString &type, const QString &telephone,
                                    const QString &email, const QString &montant, const QString &arrivee,
                                    const QString &statut, const QString &notes);
    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void markPaid(const QString &id);
    // `commentaire` blank: the earlier comment stays.
    Q_INVOKABLE void rate(const QString &id, int note, const QString &commentaire);
    // [{id, note, commentaire}] from the global rating sheet; 0 stars: no entry.
    Q_INVOKABLE void rateAll(const QVariantList &notes);

    // The new records as the sheets make them (tests read them).
    static PersonnelMembre newMembre(const QString &reservationId, const QString &nom, const QString &prenom,
                                     const QString &telephone, const QString &poste, const QString &arrivee,
                                     const QString &depart, const QString &memberId);
    static Prestataire newPrestataire(const QString &reservationId, const QString &nom, const QString &type,
                                      const QString &telephone, const QString &email, const QString &montant,
                                      const QString &arrivee, const QString &statut, const QString &notes,
                                      const QString &memberId);
    static QVariantMap personnelView(const PersonnelMembre &membre);
    static QVariantMap prestataireView(const Prestataire &prestataire);
    static QVariantMap personnelFigures(const QList<PersonnelMembre> &list);
    static QVariantMap prestatairesFigures(const QList<Prestataire> &list);

  signals:
    void reservationIdChanged();
    void changed();

  private:
    void rewatch();
    void derive();
    void store(QCoro::Task<void> change, QString failure);

    QString m_reservationId;
    QString m_kind = QStringLiteral("personnel");
    QPointer<ProviderWatch> m_watch;
    QVariantList m_items;
    QVariantMap m_figures;
};

// What the sheets of the two tabs show that is not a person's view.
class APP_EXPORT EventDayUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int longestProviderName READ longestProviderName CONSTANT)
  public:
    using QObject::QObject;
    // A provider's name prints whole on their badge up to this many
    // characters, in capitals too (as a guest's name, which the back end
    // holds to the same length).
    static constexpr int kLongestProviderName = 120;
    static int longestProviderName() { return kLongestProviderName; }
    // [{name, label, color}] of the staff roles, in chip order.
    Q_INVOKABLE static QVariantList roles();
    // [{name, label, icon, color}] of the provider types, in chip order.
    Q_INVOKABLE static QVariantList types();
    // [{name, label, icon, tone}] of the payment states.
    Q_INVOKABLE static QVariantList statuts();
    // "HH:mm" of a picked time.
    Q_INVOKABLE static QString hhmm(int hour, int minute);
    // A planned time as typed ("8:05", "08h05", "0805") in the lists' form,
    // "08:05"; "" for a blank and for what is no time of day.
    Q_INVOKABLE static QString typedTime(const QString &text);
    // Why a typed planned time does not do; "" when it does or is blank.
    Q_INVOKABLE static QString timeProblem(const QString &text);
    // The invitation sheet's space: {espaceId, espaceNom}, each "" when absent.
    Q_INVOKABLE static QVariantMap spaceOf(const QVariantMap &reservation);
    Q_INVOKABLE static bool isTermine(const QVariantMap &reservation);
    // The provider's badge for BadgePdfGenerator, and its file name.
    Q_INVOKABLE static QVariantMap providerBadge(const QVariantMap &view);
    Q_INVOKABLE static QString providerBadgeFileName(const QString &nom);
    Q_INVOKABLE static QString providerWhatsAppUrl(const QVariantMap &view, const QVariantMap &reservation);
    static QString providerWhatsAppText(const QVariantMap &view, const QVariantMap &reservation);
    Q_INVOKABLE static QString telUrl(const QString &telephone) { return QStringLiteral("tel:") + telephone; }
};

// The team invitation from a reservation's staff tab: one creation at a
// time through the team's invitations (the back end refuses a role above
// the inviter's), the code to the sheet that asked while it is open, and a
// failure in the snack bar even once it has closed.
class APP_EXPORT InviterMembreForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
  public:
    explicit InviterMembreForm(QObject *parent = nullptr) : QObject(parent) {}
    bool busy() const { return m_busy; }
    // [{name, label, emoji}] of the team roles, in chip order.
    Q_INVOKABLE static QVariantList roles();
    Q_INVOKABLE void generer(const QString &nom, const QString &role, const QString &espaceId,
                             const QString &espaceNom) {
        genererNow(nom, role, espaceId, espaceNom);
    }
    QCoro::Task<void> genererNow(QString nom, QString role, QString espaceId, QString espaceNom);
    // The sheet's view of an invitation: {code, nom, roleText, expiry,
    // whatsAppUrl}; and its WhatsApp message.
    static QVariantMap viewOf(const QString &code, const QString &nom, const QString &role,
                              const QDateTime &expiresAt);
    static QString message(const QString &code, const QString &nom, const QString &role,
                           const QDateTime &expiresAt);

  signals:
    void changed();
    void created(const QVariantMap &invitation);

  private:
    bool m_busy = false;
};
