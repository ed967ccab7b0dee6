/*
 * Reads and changes the team through the back end, and keeps the account's invitations on the
 * device. EquipeApi makes the requests, and equipeProvider turns its member list into maps that
 * etatMembre() can read. InvitationsNotifier creates an invitation on the server first, then adds
 * it to the stored list and to its copy in memory. Stored records are read strictly, so a damaged
 * list raises FormatError instead of coming back shorter, while members sent by the server get
 * defaults for missing fields. Work that waits checks afterwards that the notifier still exists
 * and that the session is the same.
 */
#include "equipe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include "core/api/api_client.h"
#include "core/edition/creations_en_suspens.h"
#include "core/json/json_numbers.h"
#include "core/session/session_stamp.h"
#include "core/storage/preferences.h"
#include "core/time/instant_text.h"

namespace {
const QString kInvitations = QStringLiteral("emp_invitations");
// Declared while the program's globals are initialised. The key must stay defined above it, as
// globals in one source file are initialised from top to bottom.
const bool kInvitationsDeclared = KeyLifetimes::declare(
    kInvitations, KeyLifetime::Account, "the codes sent to invitees: the back end never lists them again");
const QString kEmployees = QStringLiteral("emp_employees");
const bool kEmployeesDeclared =
    KeyLifetimes::declare(kEmployees, KeyLifetime::Session, "a copy of the team, which the back end holds");
// 30 days, or 2,592,000 seconds. creer() adds them to the device's clock; the expiry is not read
// from the server's answer.
constexpr qint64 kInvitationLifetimeSecs = 30 * 24 * 3600;

[[noreturn]] void unreadable(const char *key) {
    throw FormatError(QStringLiteral("Enregistrement illisible (%1)").arg(QLatin1String(key)));
}

// The field must exist and be text; an empty string is accepted.
QString requiredText(const QJsonObject &o, const char *key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        unreadable(key);
    return v.toString();
}

// Written back in local time: only an instant that writes back is taken.
QDateTime requiredDate(const QJsonObject &o, const char *key) {
    const std::optional<QDateTime> d = InstantText::read(requiredText(o, key));
    if (!d)
        unreadable(key);
    return *d;
}

// Missing and null both mean no value, but another type is an error: a number stored as a phone is
// refused, not dropped.
std::optional<QString> optionalText(const QJsonObject &o, const char *key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        unreadable(key);
    return v.toString();
}

bool optionalBool(const QJsonObject &o, const char *key, bool fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isBool())
        unreadable(key);
    return v.toBool();
}

// Local date and time with fractional seconds and no zone.
QString localIso(const QDateTime &d) {
    return d.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// An absent value leaves the key out altogether; optionalText() reads that back as no value.
void putOptional(QJsonObject &o, const char *key, const std::optional<QString> &v) {
    if (v)
        o.insert(QLatin1String(key), *v);
}

// Nothing stored is an empty list, but a stored empty string is not valid JSON and throws. One bad
// record fails the whole list, so a caller cannot take a partial list for the full one and save it
// over the rest.
template <typename T> QList<T> parseList(const std::optional<QString> &stored) {
    QList<T> out;
    if (!stored)
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isArray())
        throw FormatError(QStringLiteral("Liste enregistrée illisible"));
    for (const QJsonValue &v : doc.array()) {
        if (!v.isObject())
            throw FormatError(QStringLiteral("Liste enregistrée illisible"));
        out.append(T::fromJson(v.toObject()));
    }
    return out;
}
} // namespace

// The role is the one lenient field among those required: text that is missing or not recognised
// falls back to caissier, where a missing id or date throws.
Employee Employee::fromJson(const QJsonObject &o) {
    Employee e;
    e.id = requiredText(o, "id");
    e.nom = requiredText(o, "nom");
    e.role = Roles::fromName(o.value(QStringLiteral("role")).toString(), EmployeeRole::caissier);
    e.espaceId = optionalText(o, "espaceId");
    e.espaceNom = optionalText(o, "espaceNom");
    e.email = requiredText(o, "email");
    e.actif = optionalBool(o, "actif", true);
    e.createdAt = requiredDate(o, "createdAt");
    e.invitationCode = optionalText(o, "invitationCode");
    return e;
}

// Must write the keys fromJson() reads, with dates in a form that requiredDate() takes back.
QJsonObject Employee::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("nom"), nom},
                  {QStringLiteral("role"), Roles::name(role)}};
    putOptional(o, "espaceId", espaceId);
    putOptional(o, "espaceNom", espaceNom);
    o.insert(QStringLiteral("email"), email);
    o.insert(QStringLiteral("actif"), actif);
    o.insert(QStringLiteral("createdAt"), localIso(createdAt));
    putOptional(o, "invitationCode", invitationCode);
    return o;
}

Invitation Invitation::fromJson(const QJsonObject &o) {
    Invitation i;
    i.code = requiredText(o, "code");
    i.nom = requiredText(o, "nom");
    i.role = Roles::fromName(o.value(QStringLiteral("role")).toString(), EmployeeRole::caissier);
    i.telephone = optionalText(o, "telephone");
    i.espaceId = optionalText(o, "espaceId");
    i.espaceNom = optionalText(o, "espaceNom");
    i.expiresAt = requiredDate(o, "expiresAt");
    // Invitations stored without this field are read as not used yet.
    i.used = optionalBool(o, "used", false);
    i.createdAt = requiredDate(o, "createdAt");
    return i;
}

QJsonObject Invitation::toJson() const {
    QJsonObject o{{QStringLiteral("code"), code},
                  {QStringLiteral("nom"), nom},
                  {QStringLiteral("role"), Roles::name(role)}};
    putOptional(o, "telephone", telephone);
    putOptional(o, "espaceId", espaceId);
    putOptional(o, "espaceNom", espaceNom);
    o.insert(QStringLiteral("expiresAt"), localIso(expiresAt));
    o.insert(QStringLiteral("used"), used);
    o.insert(QStringLiteral("createdAt"), localIso(createdAt));
    return o;
}

// Lenient where the two readers above are strict: missing text becomes empty, a missing status
// becomes PENDING and an unknown role falls back to serveur, so one incomplete member does not
// fail the whole team.
EquipeMembre EquipeMembre::fromJson(const QJsonObject &o) {
    EquipeMembre m;
    const QJsonValue id = o.value(QStringLiteral("id"));
    // A number is an id only when whole, within the integers a double holds.
    const JsonNumbers::Whole number = JsonNumbers::whole(id, -JsonNumbers::kExactMax, JsonNumbers::kExactMax);
    // The server may send the id as a number or as text: 42 and "42" both give "42". A number such
    // as 4.5 is not whole and is not text either, so the id is left empty.
    m.id = number ? QString::number(*number) : id.toString();
    m.nom = o.value(QStringLiteral("nom")).toString();
    m.code = o.value(QStringLiteral("code")).toString();
    m.statut = o.value(QStringLiteral("statut")).toString(QStringLiteral("PENDING"));
    m.role = Roles::fromName(o.value(QStringLiteral("role")).toString(), EmployeeRole::serveur);
    if (o.value(QStringLiteral("telephone")).isString())
        m.telephone = o.value(QStringLiteral("telephone")).toString();
    m.actif = o.value(QStringLiteral("actif")).toBool(true);
    return m;
}

// The status decides first, and `actif` counts only once it is ACTIVE: PENDING with actif true is
// still EnAttente, ACTIVE with actif false is Inactif. It reads the keys that equipeProvider
// writes.
EtatMembre etatMembre(const QVariantMap &member) {
    if (member.value(QStringLiteral("statut")).toString() != QLatin1String("ACTIVE"))
        return EtatMembre::EnAttente;
    return member.value(QStringLiteral("actif"), true).toBool() ? EtatMembre::Actif : EtatMembre::Inactif;
}

QCoro::Task<QList<Employee>> loadEmployees() {
    co_return parseList<Employee>(co_await Preferences::instance().getString(kEmployees));
}

QCoro::Task<QList<Invitation>> loadInvitations() {
    co_return parseList<Invitation>(co_await Preferences::instance().getString(kInvitations));
}

// Replaces the whole stored list, so it must be given every invitation to keep. To add a single
// one, keepOnDevice() updates the list in place.
QCoro::Task<void> saveInvitations(QList<Invitation> list) {
    QJsonArray array;
    for (const Invitation &i : list)
        array.append(i.toJson());
    co_await Preferences::instance().setString(
        kInvitations, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

// Sends the role alone, leaving the member's other fields out of the request. Neither this nor
// supprimer() refreshes the list equipeProvider has already given out.
QCoro::Task<void> EquipeApi::modifierRole(QString id, EmployeeRole role) {
    const QJsonObject body{{QStringLiteral("role"), Roles::name(role)}};
    const QString path = apiPath({"/vovad/equipe/", pathId(id)});
    co_await m_api->patch(path, body);
}

QCoro::Task<void> EquipeApi::supprimer(QString id) {
    const QString path = apiPath({"/vovad/equipe/", pathId(id)});
    co_await m_api->del(path);
}

// An answer that is not a list, or an entry that is not an object, fails the whole call; fields
// missing inside an entry are left to EquipeMembre::fromJson().
QCoro::Task<QList<EquipeMembre>> EquipeApi::liste() {
    const QJsonValue answer = co_await m_api->get(QStringLiteral("/vovad/equipe"));
    if (!answer.isArray())
        throw FormatError(QStringLiteral("Réponse inattendue du serveur"));
    QList<EquipeMembre> members;
    for (const QJsonValue &v : answer.toArray()) {
        if (!v.isObject())
            throw FormatError(QStringLiteral("Réponse inattendue du serveur"));
        members.append(EquipeMembre::fromJson(v.toObject()));
    }
    co_return members;
}

const ProviderDef
    equipeProvider(QStringLiteral("equipeProvider"), [](ProviderRef &ref) -> QCoro::Task<QVariant> {
        EquipeApi api(ref.container()->notifier<ApiClient>());
        QVariantList out;
        // Roles are written by name and a missing phone becomes empty text, so readers of these
        // maps cannot tell a missing phone from an empty one.
        for (const EquipeMembre &m : co_await api.liste())
            out.append(QVariantMap{{QStringLiteral("id"), m.id},
                                   {QStringLiteral("nom"), m.nom},
                                   {QStringLiteral("code"), m.code},
                                   {QStringLiteral("statut"), m.statut},
                                   {QStringLiteral("role"), Roles::name(m.role)},
                                   {QStringLiteral("telephone"), m.telephone.value_or(QString())},
                                   {QStringLiteral("actif"), m.actif},
                                   {QStringLiteral("estActif"), m.estActif()}});
        co_return out;
    });

InvitationsNotifier::InvitationsNotifier(QObject *parent) : QObject(parent) {
    // The invitations are the account's own: the next account reads its own.
    connect(&Preferences::instance(), &Preferences::accountChanged, this, [this] {
        m_list.reset();
        emit changed();
    });
}

// Reads the device once, then answers from memory until the account changes. A failed read leaves
// nothing in memory, so the next call tries again.
QCoro::Task<QList<Invitation>> InvitationsNotifier::current() {
    if (!m_list) {
        QPointer<InvitationsNotifier> self(this);
        // Taken before the read and checked before the list is kept: the account may change during
        // the wait, and the reset made then would be undone by storing the old account's list
        // afterwards.
        const SessionStamp stamp = SessionStamp::now();
        const QList<Invitation> read = co_await loadInvitations();
        stamp.ensureCurrent();
        // The notifier may be destroyed during the wait; the caller still gets the list that was
        // read.
        if (self)
            self->m_list = read;
        co_return read;
    }
    co_return QList<Invitation>(*m_list);
}

// The parameters are taken by value because the name, the role and the others are used again after
// the wait for the server, when the caller's own may be gone.
QCoro::Task<Invitation> InvitationsNotifier::creer(QString nom, EmployeeRole role,
                                                   std::optional<QString> espaceId,
                                                   std::optional<QString> espaceNom,
                                                   std::optional<QString> telephone) {
    // A phone made only of spaces counts as none and is left out of the request.
    if (telephone) {
        *telephone = telephone->trimmed();
        if (telephone->isEmpty())
            telephone.reset();
    }
    QJsonObject body{{QStringLiteral("nom"), nom}, {QStringLiteral("role"), Roles::name(role)}};
    putOptional(body, "telephone", telephone);
    // Only the space's id is sent. Its name is kept in the invitation stored on the device.
    putOptional(body, "espaceId", espaceId);

    // An invitation whose answer was lost goes again under its key, also
    // from the form opened again or after a restart (CreationsEnSuspens).
    QPointer<InvitationsNotifier> self(this);
    // The scope includes the space, so pending invitations for two spaces are kept apart:
    // "invitation_equipe/12" for space 12, "invitation_equipe" without one.
    const QString portee = QStringLiteral("invitation_equipe") + (espaceId ? u'/' + *espaceId : QString());
    const CreationsEnSuspens::Poste poste =
        CreationsEnSuspens::posterA(QStringLiteral("/vovad/equipe/invitations"));
    const CreationsEnSuspens::SiAutreCorps siAutre;
    const QJsonValue answer =
        co_await CreationsEnSuspens::envoyer(Preferences::instance().account(), portee, body, poste, siAutre);
    // An answer that is not an object is read as an empty one, so it ends in the same error as a
    // missing code.
    const QJsonValue code = answer.toObject().value(QStringLiteral("code"));
    if (!code.isString())
        throw FormatError(QStringLiteral("Le serveur n'a pas renvoyé de code d'invitation"));

    Invitation invitation;
    // Brought to one form before it is stored: " ab12 " becomes "AB12".
    invitation.code = code.toString().trimmed().toUpper();
    invitation.nom = nom;
    invitation.role = role;
    invitation.telephone = telephone;
    invitation.espaceId = espaceId;
    invitation.espaceNom = espaceNom;
    // Read once for both dates, so the expiry falls exactly 30 days after the creation.
    const QDateTime now = QDateTime::currentDateTime();
    invitation.expiresAt = now.addSecs(kInvitationLifetimeSecs);
    invitation.createdAt = now;

    // keepOnDevice() logs a storage failure instead of passing it on, so an invitation the server
    // has already made still reaches the caller with its code.
    if (self)
        co_await self->keepOnDevice(invitation);
    co_return invitation;
}

// Tells whether the server may have made the invitation despite the failure. A 409 is a clear
// refusal and gives false, a 503 gives true, and so does a failure of any type not named here. The
// pointer must not be null, as std::rethrow_exception requires.
bool InvitationsNotifier::outcomeUnknown(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return e.statusCode >= 500;
    } catch (const FormatError &) {
        // An answer did arrive and could not be used, so the outcome does not count as unknown.
        return false;
    } catch (...) {
        return true;
    }
}

// Appended through an atomic update so a second writer never undoes it. A
// stored list that cannot be read is left as it is.
QCoro::Task<void> InvitationsNotifier::keepOnDevice(Invitation invitation) {
    QPointer<InvitationsNotifier> self(this);
    const SessionStamp stamp = SessionStamp::now();
    QList<Invitation> list;
    bool unreadable = false;
    try {
        // Runs inside the update on the value stored at that moment. It captures local variables
        // by reference, which stay alive because this coroutine waits for the update to end. The
        // list is assigned afresh from what is stored, so invitations added by another writer are
        // included.
        const auto addInvitation = [&](const QVariant &stored) -> QVariant {
            try {
                list = parseList<Invitation>(stored.isValid() ? std::optional<QString>(stored.toString())
                                                              : std::nullopt);
            } catch (...) {
                unreadable = true;
                // Handing back the same value keeps the unreadable text as it was; the flag tells
                // the code after the update that nothing was added.
                return stored;
            }
            list.append(invitation);
            QJsonArray array;
            for (const Invitation &i : list)
                array.append(i.toJson());
            return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
        };
        // Names the account from the stamp, so a change of account during the wait does not send
        // the invitation to the next one's list.
        co_await Preferences::instance().updateFor(stamp.account(), kInvitations, addInvitation);
    } catch (const std::exception &e) {
        qWarning("Invitation %s not kept on the device: %s", qPrintable(invitation.code), e.what());
        co_return;
    }
    if (unreadable) {
        qWarning("Invitation %s not kept on the device: stored list unreadable", qPrintable(invitation.code));
        co_return;
    }
    if (!self || !stamp.isCurrent())
        co_return; // the list kept is the account's that made it, shown to no other
    // The list exactly as written, so current() shows the new invitation without reading the
    // device again. It is set before the signal, because listeners may ask for it at once.
    self->m_list = list;
    emit self->changed();
}
