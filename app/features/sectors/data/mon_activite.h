#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderContainer;

// The organisation's trades ("Mon activité"): read from the back end when
// the screen opens, chosen on the cards, saved back; a save reloads the
// module flags so every screen follows without a restart.
class APP_EXPORT MonActiviteModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // In the order chosen; keys this version does not know stay in it.
    Q_PROPERTY(QStringList selection READ selection NOTIFY changed)
    // The five sectors: {key, label, icon, description, selected, exclusive}.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
  public:
    explicit MonActiviteModel(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString error() const { return m_error; }
    QStringList selection() const { return m_selection; }
    QVariantList cards() const;

    Q_INVOKABLE void toggle(const QString &key);
    Q_INVOKABLE void save() { saveNow(); }
    QCoro::Task<void> load();
    QCoro::Task<void> saveNow();

    // "general" stands alone: choosing it drops the others, choosing any
    // other drops it; another key comes and goes at the end.
    static QStringList toggled(QStringList selection, const QString &key);

  signals:
    void changed();
    // The choice is saved: the screen closes.
    void saved();

  private:
    ProviderContainer *m_container = nullptr;
    bool m_loading = true;
    bool m_saving = false;
    QString m_error;
    QStringList m_selection;
};
