#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The access gate's state and decisions, for QrGateScreen. Each code read
// is checked once, one at a time: a staff code ("PERS_") records the
// member's arrival, then departure; a provider code ("PREST_") the
// provider's arrival; both on this device's lists of the reservation named
// in the code. Every other text goes to the back end ("/vovad/qr/scanner"),
// which admits or refuses its own badges and tickets. The verdict shows
// until 3 s after its check ended; the counters last as long as the screen.
class APP_EXPORT QrGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(bool processing READ processing NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString agentNom READ agentNom NOTIFY changed)
    Q_PROPERTY(int nbAutorises READ nbAutorises NOTIFY changed)
    Q_PROPERTY(int nbRefuses READ nbRefuses NOTIFY changed)
    Q_PROPERTY(int nbPersonnel READ nbPersonnel NOTIFY changed)
    Q_PROPERTY(int nbPrestataires READ nbPrestataires NOTIFY changed)
    // {autorise, nom, details, type, typeLabel, chipTone, chipColor,
    //  pointagePersonnel, title}; empty while no verdict shows.
    Q_PROPERTY(QVariantMap result READ result NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(QString lastCode READ lastCode NOTIFY changed)
    // Why a typed code must wait before it can be checked; empty when it
    // can be now.
    Q_PROPERTY(QString typedWait READ typedWait NOTIFY changed)
  public:
    static constexpr int kClearMs = 3000;

    explicit QrGate(QObject *parent = nullptr);
    ~QrGate() override;

    struct Verdict {
        bool autorise = false;
        QString nom;
        std::optional<QString> type;
        std::optional<QString> details;
        bool pointagePersonnel = false;
        // What it adds to the staff and provider arrival counters.
        int personnel = 0;
        int prestataires = 0;
    };
    // The whole decision on one code, stored check-in included. Never
    // throws: a failure is a refusal that says what went wrong.
    static QCoro::Task<Verdict> decide(QString code, QString agentNom, QDateTime now);
    static QVariantMap viewOf(const Verdict &verdict);

    bool scanning() const { return m_scanning; }
    bool processing() const { return m_processing; }
    bool paused() const { return m_paused; }
    QString agentNom() const { return m_agentNom; }
    int nbAutorises() const { return m_nbAutorises; }
    int nbRefuses() const { return m_nbRefuses; }
    int nbPersonnel() const { return m_nbPersonnel; }
    int nbPrestataires() const { return m_nbPrestataires; }
    QVariantMap result() const { return m_result; }
    bool hasResult() const { return !m_result.isEmpty(); }
    QString lastCode() const { return m_lastCode; }
    QString typedWait() const;

    // One detection of the scanner: its codes, each a text or null.
    Q_INVOKABLE void onDetect(const QVariantList &codes);
    // A code the agent typed or pasted: checked now, even the code whose
    // verdict shows (a deliberate entry, not the camera's next frame of the
    // same badge; a retry after "Erreur réseau"). False when it must wait
    // (`typedWait` says why): the code then stays where it was typed.
    Q_INVOKABLE bool submitTyped(const QString &text);
    Q_INVOKABLE void startScanning();
    Q_INVOKABLE void stopScanning();
    Q_INVOKABLE void togglePause();
    // The agent-name dialog's "Valider": an empty field changes nothing.
    Q_INVOKABLE void setAgent(const QString &field);

    // Runs `step` after `ms` unless the gate is gone (tests play the clock).
    using Scheduler = std::function<void(int ms, std::function<void()> step)>;
    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }
    // The time check-ins are recorded at (tests fix it).
    using Clock = std::function<QDateTime()>;
    static void setClock(Clock clock);

    QCoro::Task<void> check(QString code);

  signals:
    void changed();

  private:
    static QCoro::Task<Verdict> judge(QString code, QString agentNom, QDateTime now);
    void show(const Verdict &verdict);

    Scheduler m_schedule;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_scanning = false;
    bool m_processing = false;
    bool m_paused = false;
    QString m_agentNom = QStringLiteral("Agent");
    int m_nbAutorises = 0;
    int m_nbRefuses = 0;
    int m_nbPersonnel = 0;
    int m_nbPrestataires = 0;
    QVariantMap m_result;
    QString m_lastCode;
};
