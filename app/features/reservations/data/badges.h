#pragma once

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "core/ui/saisie_unique.h"

// A reservation's guest badges by reservation id: the back end's list, its
// objects only, in its order, read fresh each time (never from the cache:
// a revoked badge must not come back as active).
APP_EXPORT extern const ProviderDef badgesProvider;

// Creating and revoking a guest badge, one creation at a time. Each reports
// back (signals) only while this object lives, which is while the tab that
// owns it is shown; the list reloads in any case.
class APP_EXPORT BadgeActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
  public:
    explicit BadgeActions(QObject *parent = nullptr) : QObject(parent) {}
    bool creating() const { return m_creating; }

    // Nothing at all for a blank name; a second call while one runs is
    // ignored. Each badge goes under an Idempotency-Key of its own, the
    // same when the same badge is asked again after an answer that never
    // came.
    Q_INVOKABLE void create(const QString &reservationId, const QString &nomInvite, const QString &telephone,
                            const QString &typeBadge, const QString &tableAssignee);
    Q_INVOKABLE void revoke(const QString &reservationId, const QString &badgeId);

    // What a creation posts: trimmed texts, empty options left out.
    static QJsonObject creationBody(const QString &reservationId, const QString &nomInvite,
                                    const QString &telephone, const QString &typeBadge,
                                    const QString &tableAssignee);
    // The image of a "data:image/png;base64,…" address (the text after the
    // last comma); a null image when it does not decode.
    static QImage imageOf(const QString &dataUrl);

    void setCreating(bool creating);
    void report(const QString &failure);
    void accept();
    // The badge asked for was made: the next one is asked afresh.
    void suivant();
    void show(const QVariantMap &badge, const QString &imageSource);

  signals:
    void creatingChanged();
    // The back end took the badge: the fields may be emptied.
    void accepted();
    // The new badge and its QR image, for the dialog.
    void created(const QVariantMap &badge, const QString &imageSource);
    void failed(const QString &text);

  private:
    bool m_creating = false;
    // The badge being asked for: the fields' opening, new once one is made.
    SaisieUnique m_saisie{this};
};

// What the badges tab, its detail sheet and their WhatsApp text show of a
// badge, worked out here so the QML only lays it out.
class APP_EXPORT BadgesUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    explicit BadgesUi(QObject *parent = nullptr) : QObject(parent) {}

    // [{value, label, tone}] in the order of the type chips; `tone` names
    // a theme colour (AppColors[tone]).
    Q_INVOKABLE static QVariantList types();
    Q_INVOKABLE static QString typeLabel(const QString &type);
    Q_INVOKABLE static QString typeTone(const QString &type);
    // {total, entered, rate}: every badge counts, revoked ones included.
    Q_INVOKABLE static QVariantMap figures(const QVariantList &badges);
    // {name, revoked, state ("revoked", "entered", "waiting"), stateLabel,
    //  stateIcon, stateTone, typeLabel, typeTone, table, hasTable,
    //  tableLine}.
    Q_INVOKABLE static QVariantMap row(const QVariantMap &badge);
    // How a badge names its table: "Table 12", "Table VIP"; a name that
    // already says it is a table ("Table d'honneur") as it was typed.
    static QString tableLine(const QString &table);
    // The detail sheet: {name, type, typeLabel, header (colour), code,
    //  revoked, lines: [{icon, label, value}]}.
    Q_INVOKABLE static QVariantMap detail(const QVariantMap &badge, const QVariantMap &reservation);
    Q_INVOKABLE static QString whatsAppText(const QVariantMap &badge, const QVariantMap &reservation);
    Q_INVOKABLE static QString whatsAppUrl(const QVariantMap &badge, const QVariantMap &reservation);
    // "badge_<name with spaces as _, lower-case>.pdf", made safe as a file name.
    Q_INVOKABLE static QString singleFileName(const QVariantMap &badge);
    // "badges_<first 8 characters of the id>.pdf"; a shorter id is taken whole.
    Q_INVOKABLE static QString allFileName(const QString &reservationId);
    static QColor headerColor(const QString &type);
    Q_INVOKABLE static void reload(const QString &reservationId);
};
