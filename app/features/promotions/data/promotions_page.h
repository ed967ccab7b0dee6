#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "core/ui/saisie_unique.h"

// The answer of "/host/promotions" for this app ({items, targets, titles}).
// The profile counts live promotions from it; the promotions page keeps its
// own copy and invalidates this one after every change.
APP_EXPORT extern const ProviderDef hostPromotionsProvider;

// What the promotions page and its sheet show, worked out in C++.
class APP_EXPORT PromotionsUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    explicit PromotionsUi(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE static QVariantMap row(const QVariantMap &item);
    Q_INVOKABLE static QVariantList targetOptions(const QVariantList &targets);
    Q_INVOKABLE static QStringList titleOptions(const QStringList &titles);
    Q_INVOKABLE static QString initialTitle(const QStringList &titles);
    Q_INVOKABLE static QString preview(const QString &discount, const QString &title,
                                       const QString &conditions);
    // "samedi 20 mars 2026".
    Q_INVOKABLE static QString longDate(const QDateTime &day);
};

// The promotions page: its lists, the load state and the row actions.
class APP_EXPORT PromotionsPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(QVariantList targets READ targets NOTIFY changed)
    Q_PROPERTY(QStringList titles READ titles NOTIFY changed)
  public:
    explicit PromotionsPage(QObject *parent = nullptr) : QObject(parent) {}
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QVariantList items() const { return m_items; }
    QVariantList targets() const { return m_targets; }
    QStringList titles() const { return m_titles; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void setActive(const QString &id, bool active);
    Q_INVOKABLE void remove(const QString &id);
    // After a creation: the snack, a fresh list and the other readers told.
    Q_INVOKABLE void published();

    void applyAnswer(const QVariantMap &answer);
    void applyFailure(const QString &error);
    void changeDone(const QString &snack, const QString &failure);

  signals:
    void changed();
    void snack(const QString &text, bool isError);

  private:
    bool m_loading = true;
    QString m_error;
    QVariantList m_items;
    QVariantList m_targets;
    QStringList m_titles;
};

// The creation sheet's request: one at a time, one promotion per opening of
// the sheet (`ouvrir`) under that opening's Idempotency-Key, its failure
// shown above the button while the sheet keeps its fields.
class APP_EXPORT PromotionForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Why the discount typed does not read, under its field.
    Q_PROPERTY(QString discountErreur READ discountErreur NOTIFY changed)
  public:
    explicit PromotionForm(QObject *parent = nullptr) : QObject(parent) {}
    bool running() const { return m_running; }
    QString error() const { return m_error; }
    QString discountErreur() const { return m_discountErreur; }
    Q_INVOKABLE void ouvrir() { m_saisie.ouvrir(); }
    // {target: "type:id", title, discount, conditions}; `endDay` a QML date.
    Q_INVOKABLE void submit(const QVariantMap &fields, const QDateTime &endDay);
    void finish(const QString &failure);

  signals:
    void changed();
    void created();

  private:
    bool m_running = false;
    QString m_error;
    QString m_discountErreur;
    SaisieUnique m_saisie{this};
};

// What a failed promotion call tells the user: the back end's own message,
// or a plain connection message for anything else.
APP_EXPORT QString promotionFailure(std::exception_ptr error);
