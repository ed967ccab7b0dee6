#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "core/app_export.h"

// The user's choice between the dark and the light theme. It starts dark at
// once, so the first frame never waits for storage, then takes the stored
// choice when it arrives. The choice belongs to the device: a sign-out keeps
// it.
class APP_EXPORT ThemeModeNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Le thème est fourni par l'application.")
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY darkChanged)

  public:
    static inline const QString kPreferenceKey = QStringLiteral("app_theme_dark");

    explicit ThemeModeNotifier(QObject *parent = nullptr);

    bool isDark() const { return m_dark; }

    // Switches the theme now and remembers the choice in the background.
    Q_INVOKABLE void setDark(bool dark);
    // The same, finished once the choice is stored (or failed to be: the
    // theme stays switched for this session either way).
    QCoro::Task<void> switchTo(bool dark);

  signals:
    void darkChanged();

  private:
    QCoro::Task<void> loadStoredChoice();
    void apply(bool dark);

    bool m_dark = true;
    // Set once the user chose: a stored value read afterwards is older than
    // the choice and must not undo it.
    bool m_chosen = false;
};
