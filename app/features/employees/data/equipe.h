#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/permissions/roles.h"
#include "core/providers/provider_container.h"

class ApiClient;

// A team member kept on the device ("emp_employees").
struct APP_EXPORT Employee {
    QString id;
    QString nom;
    EmployeeRole role = EmployeeRole::caissier;
    std::optional<QString> espaceId;
    std::optional<QString> espaceNom;
    QString email;
    bool actif = true;
    QDateTime createdAt;
    std::optional<QString> invitationCode;

    static Employee fromJson(const QJsonObject &o); // throws FormatError
    QJsonObject toJson() const;
};

// An invitation kept on the device ("emp_invitations").
struct APP_EXPORT Invitation {
    QString code;
    QString nom;
    EmployeeRole role = EmployeeRole::caissier;
    std::optional<QString> telephone;
    std::optional<QString> espaceId;
    std::optional<QString> espaceNom;
    QDateTime expiresAt;
    bool used = false;
    QDateTime createdAt;

    static Invitation fromJson(const QJsonObject &o); // throws FormatError
    QJsonObject toJson() const;
};

// A member as the back end lists it.
struct APP_EXPORT EquipeMembre {
    QString id;
    QString nom;
    QString code;
    QString statut;
    EmployeeRole role = EmployeeRole::serveur;
    std::optional<QString> telephone;
    bool actif = true;
    bool estActif() const { return statut == QLatin1String("ACTIVE"); }

    static EquipeMembre fromJson(const QJsonObject &o);
};

// A member of equipeProvider's list, as every screen reads it: only the
// exact "ACTIVE" has joined; one who joined may then be switched off.
enum class EtatMembre { EnAttente, Actif, Inactif };
APP_EXPORT EtatMembre etatMembre(const QVariantMap &member);

APP_EXPORT QCoro::Task<QList<Employee>> loadEmployees();
APP_EXPORT QCoro::Task<QList<Invitation>> loadInvitations();
APP_EXPORT QCoro::Task<void> saveInvitations(QList<Invitation> list);

class APP_EXPORT EquipeApi {
  public:
    explicit EquipeApi(ApiClient *api) : m_api(api) {}
    QCoro::Task<void> modifierRole(QString id, EmployeeRole role);
    QCoro::Task<void> supprimer(QString id);
    QCoro::Task<QList<EquipeMembre>> liste();

  private:
    ApiClient *m_api;
};

// The back end's team list, as a list of maps (auto-disposed).
APP_EXPORT extern const ProviderDef equipeProvider;

// The invitations made from this device. `creer` asks the back end for a
// code and appends the invitation to the stored list.
//
// Once the back end has answered with a code the invitation exists, so
// `creer` succeeds even when the device copy cannot be written (nothing
// shows that copy; the team list is the back end's).
//
// Each request carries an Idempotency-Key. When its answer never came (no
// network, the time limit, a 5xx that may come from a relay), the key is
// kept for that very invitation: asking again for the same one reuses it,
// and the back end hands back the invitation it may already have made
// instead of making a second one.
class APP_EXPORT InvitationsNotifier : public QObject {
    Q_OBJECT
  public:
    explicit InvitationsNotifier(QObject *parent = nullptr);
    QCoro::Task<QList<Invitation>> current();
    QCoro::Task<Invitation> creer(QString nom, EmployeeRole role,
                                  std::optional<QString> espaceId = std::nullopt,
                                  std::optional<QString> espaceNom = std::nullopt,
                                  std::optional<QString> telephone = std::nullopt);

    // Whether a failure of `creer` leaves it unknown if the back end made the
    // invitation (its answer was lost), as opposed to a refusal.
    static bool outcomeUnknown(std::exception_ptr failure);

  signals:
    void changed();

  private:
    QCoro::Task<void> keepOnDevice(Invitation invitation);
    std::optional<QList<Invitation>> m_list;
};

// The device's team list (read only here).
class APP_EXPORT EmployeesNotifier : public QObject {
    Q_OBJECT
  public:
    explicit EmployeesNotifier(QObject *parent = nullptr) : QObject(parent) {}
    QCoro::Task<QList<Employee>> current() { co_return co_await loadEmployees(); }
};
