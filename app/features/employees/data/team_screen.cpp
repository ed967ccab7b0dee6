/*
 * Turns the shared team list into what the screen shows, and the screen's actions into back-end
 * calls. state(), members() and split() read the watched equipeProvider entry afresh on each call,
 * so the changed signal is enough to keep the view current. A role change or a removal goes
 * through EquipeApi, then either reload() invalidates the provider or reportFailure() shows the
 * reason. InviteForm creates an invitation and emits it as a map in the shape invitationCreated()
 * reads.
 */
#include "team_screen.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/ui/saisie_unique.h"
#include "invitation_message.h"

namespace {
// Initialised for its side effect, the registration, before any function here is used; the
// constructor mentions the value only to mark it as used.
const bool registered = Navigator::registerScreen(
    QStringLiteral("TeamScreen"), QStringLiteral("features/employees/presentation/TeamScreen.qml"));

// 30 days, or 2,592,000 seconds, which still fits the int arithmetic of the product.
constexpr qint64 kInvitationLifetimeSecs = 30 * 24 * 3600;

QString roleText(EmployeeRole role) {
    return Roles::emoji(role) + u' ' + Roles::label(role);
}

EmployeeRole roleOf(const QVariantMap &member) {
    return Roles::fromName(member.value(QStringLiteral("role")).toString(), EmployeeRole::serveur);
}

// A missing value and an empty text both become nullopt, so the "" that invitationToMap() writes
// for an absent telephone comes back as absent.
std::optional<QString> optionalText(const QVariant &value) {
    const QString text = value.toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Gaps are filled here so that QML needs no checks: an empty name gets "?" as its initial, and a
// member without "actif" counts as active.
QVariantMap displayRecord(const QVariantMap &member) {
    const QString nom = member.value(QStringLiteral("nom")).toString();
    const QString code = member.value(QStringLiteral("code")).toString();
    const EmployeeRole role = roleOf(member);
    return {{QStringLiteral("id"), member.value(QStringLiteral("id"))},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("initial"), nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper()},
            {QStringLiteral("roleName"), Roles::name(role)},
            {QStringLiteral("roleText"), roleText(role)},
            {QStringLiteral("actif"), member.value(QStringLiteral("actif"), true).toBool()},
            {QStringLiteral("code"), code},
            {QStringLiteral("detail"), Roles::label(role) + QStringLiteral(" · Code : ") + code}};
}
} // namespace

QVariantList TeamUi::roles() {
    QVariantList out;
    for (EmployeeRole role : Roles::all())
        out.append(QVariantMap{{QStringLiteral("key"), Roles::name(role)},
                               {QStringLiteral("label"), roleText(role)}});
    return out;
}

TeamScreenModel::TeamScreenModel(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()) {
    Q_UNUSED(registered);
    // Without a container the model stays inert: state() answers "loading", the lists are empty
    // and reload() does nothing.
    if (!m_container)
        return;
    m_team = m_container->watch(equipeProvider, {}, this);
    connect(m_team->entry(), &ProviderEntry::changed, this, &TeamScreenModel::changed);
    // Each opening reads the list again, even while another view (the page
    // just left, the wide layout's pane) still holds the last one.
    if (m_team->entry()->hasValue() && !m_team->entry()->loading())
        reload();
}

QString TeamScreenModel::state() const {
    ProviderEntry *entry = m_team ? m_team->entry() : nullptr;
    if (!entry)
        return QStringLiteral("loading");
    // The value is tested before loading and error, so the last list stays up through a reload,
    // and through a failed one too, for as long as the entry keeps its value.
    if (entry->hasValue())
        return members().isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    if (entry->loading())
        return QStringLiteral("loading");
    return entry->hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

QVariantList TeamScreenModel::members() const {
    if (!m_team || !m_team->entry() || !m_team->entry()->hasValue())
        return {};
    return m_team->entry()->value().toList();
}

// An unknown id gives an empty map, which changeRoleNow() and resendNow() take as a reason to do
// nothing.
QVariantMap TeamScreenModel::member(const QString &id) const {
    for (const QVariant &m : members())
        if (m.toMap().value(QStringLiteral("id")).toString() == id)
            return m.toMap();
    return {};
}

// Both groups keep the server's order; only the exact "ACTIVE" joins.
QVariantList TeamScreenModel::split(bool active) const {
    QVariantList out;
    for (const QVariant &m : members()) {
        const QVariantMap map = m.toMap();
        // Someone switched off has still joined: Inactif differs from EnAttente, so it goes with
        // the active group, where displayRecord() carries its "actif" flag. EnAttente gives false
        // and lands in the pending group.
        if ((etatMembre(map) != EtatMembre::EnAttente) == active)
            out.append(displayRecord(map));
    }
    return out;
}

// The provider is shared, so its other watchers get the fresh list as well.
void TeamScreenModel::reload() {
    if (m_container)
        m_container->invalidate(equipeProvider);
}

QCoro::Task<void> TeamScreenModel::changeRoleNow(QString id, QString roleName) {
    const QVariantMap current = member(id);
    const EmployeeRole role = Roles::fromName(roleName, EmployeeRole::serveur);
    // No request goes out for a member who is not on the list or who already has the role.
    if (!m_container || current.isEmpty() || Roles::name(roleOf(current)) == roleName)
        co_return;
    // The model can be destroyed while the request runs. After the co_await, members may be
    // touched only once this pointer has been checked.
    QPointer<TeamScreenModel> self(this);
    try {
        co_await EquipeApi(m_container->notifier<ApiClient>()).modifierRole(id, role);
    } catch (...) {
        if (self)
            self->reportFailure(std::current_exception());
        co_return;
    }
    if (self)
        self->reload();
}

QCoro::Task<void> TeamScreenModel::removeNow(QString id) {
    if (!m_container)
        co_return;
    QPointer<TeamScreenModel> self(this);
    try {
        // The temporary EquipeApi lives until the end of the full expression, so it outlasts the
        // awaited call.
        co_await EquipeApi(m_container->notifier<ApiClient>()).supprimer(id);
    } catch (...) {
        if (self)
            self->reportFailure(std::current_exception());
        co_return;
    }
    if (self)
        self->reload();
}

QCoro::Task<void> TeamScreenModel::resendNow(QString id, bool confirm) {
    // This is a copy, so the name is still there for the snack after the await, even if the list
    // was reloaded meanwhile. No reload follows, because resending changes nothing in the list.
    const QVariantMap current = member(id);
    if (current.isEmpty())
        co_return;
    QPointer<TeamScreenModel> self(this);
    co_await InvitationMessage::send(toInvitation(current));
    if (self && confirm)
        Shell::instance()->showSnackTone(QStringLiteral("Message renvoyé à ") +
                                             current.value(QStringLiteral("nom")).toString(),
                                         QStringLiteral("info"));
}

void TeamScreenModel::invitationCreated(const QVariantMap &map) {
    const Invitation invitation = invitationFromMap(map);
    reload();
    // Started but not awaited. The task runs at once up to its first suspension, and the clipboard
    // copy comes before that, so the code has been handed to the clipboard when the snack says
    // "copié".
    InvitationMessage::send(invitation);
    Shell::instance()->showSnackTone(QStringLiteral("Code %1 créé et copié !").arg(invitation.code),
                                     QStringLiteral("success"));
}

void TeamScreenModel::reportFailure(std::exception_ptr failure) {
    Shell::instance()->showSnack(QStringLiteral("Échec : ") + errorText(failure), 4000, true);
}

QString TeamScreenModel::errorText(std::exception_ptr failure) {
    QString text = failureText(failure);
    const qsizetype at = text.indexOf(QStringLiteral("Exception: "));
    // Removes the first "Exception: ", 11 characters long: "Exception: refusé" becomes "refusé".
    // Text without it is returned unchanged.
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

Employee TeamScreenModel::toEmployee(const QVariantMap &member) {
    Employee e;
    e.id = member.value(QStringLiteral("id")).toString();
    e.nom = member.value(QStringLiteral("nom")).toString();
    e.role = roleOf(member);
    e.actif = member.value(QStringLiteral("actif"), true).toBool();
    e.invitationCode = member.value(QStringLiteral("code")).toString();
    // The time of this conversion, not the date the member joined: the map is not read for one.
    e.createdAt = QDateTime::currentDateTime();
    return e;
}

// Reads four keys only, so it accepts a member of the list as well as the output of
// invitationToMap(). Both dates count from the moment of the call and do not come from the map.
Invitation TeamScreenModel::toInvitation(const QVariantMap &member) {
    Invitation i;
    i.code = member.value(QStringLiteral("code")).toString();
    i.nom = member.value(QStringLiteral("nom")).toString();
    i.role = roleOf(member);
    i.telephone = optionalText(member.value(QStringLiteral("telephone")));
    i.createdAt = QDateTime::currentDateTime();
    i.expiresAt = i.createdAt.addSecs(kInvitationLifetimeSecs);
    return i;
}

QVariantMap TeamScreenModel::invitationToMap(const Invitation &invitation) {
    return {{QStringLiteral("code"), invitation.code},
            {QStringLiteral("nom"), invitation.nom},
            {QStringLiteral("role"), Roles::name(invitation.role)},
            {QStringLiteral("telephone"), invitation.telephone.value_or(QString())}};
}

Invitation TeamScreenModel::invitationFromMap(const QVariantMap &map) {
    Invitation i = toInvitation(map);
    i.code = map.value(QStringLiteral("code")).toString();
    return i;
}

// ---- the invitation sheet ---------------------------------------------------

QCoro::Task<void> InviteForm::createNow(QString nom, QString telephone, QString role) {
    nom = nom.trimmed();
    ProviderContainer *container = ProviderContainer::current();
    // While m_creating is set, a second call returns here, so two quick clicks send one request.
    if (nom.isEmpty() || m_creating || !container)
        co_return;
    QPointer<InviteForm> self(this);
    setCreating(true);
    try {
        const Invitation invitation = co_await container->notifier<InvitationsNotifier>()->creer(
            nom, Roles::fromName(role, EmployeeRole::caissier), std::nullopt, std::nullopt, telephone);
        // The sheet closes on it: the rest of a double click on its button
        // lands on nothing under it.
        DoubleClickShield::instance().couvrir();
        // On success m_creating stays set, so this form takes no further creation; only a failure
        // releases it.
        if (self)
            emit self->created(TeamScreenModel::invitationToMap(invitation));
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        self->setCreating(false);
        // A lost answer gets a warning rather than "Échec", since the invitation may exist and
        // asking again is the right next move.
        if (InvitationsNotifier::outcomeUnknown(std::current_exception())) {
            // It may be on the list already: show the list as it is now.
            container->invalidate(equipeProvider);
            Shell::instance()->showSnackTone(kAnswerLost, QStringLiteral("warning"), 6000);
        } else {
            Shell::instance()->showSnack(QStringLiteral("Échec : ") +
                                             TeamScreenModel::errorText(std::current_exception()),
                                         4000, true);
        }
    }
}

// Signals only a real change, so bindings are not evaluated again for nothing.
void InviteForm::setCreating(bool creating) {
    if (creating == m_creating)
        return;
    m_creating = creating;
    emit changed();
}
