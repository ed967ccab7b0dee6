#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/navigation/back_in_view.h"
#include "core/providers/provider_container.h"
#include "dashboard_data.h"

// Opens a screen over the main screen; a screen this version lacks shows as
// a placeholder titled `title`.
APP_EXPORT void openDashboardTarget(const QString &screen, const QString &title, QVariantMap properties = {});

// The dashboard screen's state and actions. It follows the dashboard's
// figures and, while the page shows, the sources of its cards (reservations
// to confirm, pending menu orders, today's sales).
class APP_EXPORT DashboardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "welcome" or "page".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY changed)
    Q_PROPERTY(bool reloading READ reloading NOTIFY changed)
    Q_PROPERTY(QString firstName READ firstName NOTIFY changed)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString welcome READ welcome NOTIFY changed)
    Q_PROPERTY(QString dayLine READ dayLine NOTIFY changed)
    Q_PROPERTY(QVariantList figures READ figures NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList prochaines READ prochaines NOTIFY prochainesChanged)
    Q_PROPERTY(bool premiersPas READ premiersPas NOTIFY changed)
    Q_PROPERTY(int toConfirm READ toConfirm NOTIFY changed)
    Q_PROPERTY(int pendingOrders READ pendingOrders NOTIFY changed)
    Q_PROPERTY(QString ordersPreview READ ordersPreview NOTIFY changed)
    Q_PROPERTY(QVariantList shortcuts READ shortcuts NOTIFY shortcutsChanged)
    // Today's sales, on the "Caisse" shortcut: apart from the list, so a
    // sale redraws the count and not every shortcut.
    Q_PROPERTY(int ventesDuJour READ ventesDuJour NOTIFY changed)
    Q_PROPERTY(bool evening READ evening NOTIFY changed)
    Q_PROPERTY(QUrl bellSource READ bellSource CONSTANT)
    // Whether the screen is on view: set by the screen. Coming back into
    // view reads the figures again (the screen stays built while hidden).
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
  public:
    explicit DashboardModel(QObject *parent = nullptr);

    QString view() const;
    QString errorTitle() const;
    bool reloading() const;
    DashboardData data() const;
    QString firstName() const { return data().firstName; }
    QString greeting() const;
    QString welcome() const;
    QString dayLine() const;
    QVariantList figures() const;
    QVariantList prochaines() const;
    bool premiersPas() const;
    int toConfirm() const;
    int pendingOrders() const;
    QString ordersPreview() const;
    QVariantList shortcuts() const;
    int ventesDuJour() const;
    // Read at each build: nothing redraws the page at 18:00.
    bool evening() const;
    QUrl bellSource() const;

    bool shown() const { return m_inView->shown(); }
    void setShown(bool shown) { m_inView->setShown(shown); }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void masquerPremiersPas();
    Q_INVOKABLE void selectDestination(const QString &label);
    Q_INVOKABLE void openPendingOrders();
    Q_INVOKABLE void openShortcut(const QString &id);
    Q_INVOKABLE void open(const QString &screen, const QString &title);
    Q_INVOKABLE void createFirstSpace();
    Q_INVOKABLE void openMenus();
    Q_INVOKABLE void openMenuHub(const QVariantMap &espace);

    // The menu opening flow: one space opens its menu hub, several ask
    // which one (chooseSpace), none or a failure say so in the snack bar.
    QCoro::Task<void> ouvrirMenus();

  signals:
    void changed();
    // The lists the page builds cards from say so only when they differ:
    // a repeater rebuilds every card of its list on each notification, and
    // a sale (today's count) or a reload starting would otherwise rebuild
    // the whole page.
    void figuresChanged();
    void prochainesChanged();
    void shortcutsChanged();
    void chooseSpace(const QVariantList &espaces);
    void shownChanged();

  private:
    // Everything the page shows from the back end, read again: after a
    // write, or when the page comes back into view.
    void readAgain();
    void afterWrite();
    QPointer<ProviderWatch> follow(const ProviderDef &def, const QVariant &arg = {});
    void followPageSources();
    QVariant valueOf(const QPointer<ProviderWatch> &watch) const;
    QVariantList pendingOrderList() const;
    void notifyChangedLists();

    ProviderContainer *m_container = nullptr;
    QPointer<ProviderWatch> m_dashboard;
    QPointer<ProviderWatch> m_flags;
    QPointer<ProviderWatch> m_premiersPas;
    // Held only while the page shows, so they reload when it comes back.
    QPointer<ProviderWatch> m_toConfirm;
    QPointer<ProviderWatch> m_orders;
    QPointer<ProviderWatch> m_posCount;
    QString m_lastView;
    BackInView *m_inView = nullptr;
    // A write the back end took since the figures last started loading;
    // writes in a row (a replay, a batch) give one reading, after the last.
    bool m_writtenSinceLoad = false;
    QTimer *m_afterWrites = nullptr;
    QVariantList m_figures;
    QVariantList m_prochaines;
    QVariantList m_shortcuts;
};
