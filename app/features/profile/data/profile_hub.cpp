/*
 * Feeds the profile screen: it watches a set of providers, turns their states into texts and tile
 * lists through ProfileRules, and carries out the account edits, uploads and sign-out asked for
 * from QML. An entry changes, the model emits changed, and the getters read the entries afresh,
 * since the model keeps no copy of the values. A profile edit does not touch what is shown: it
 * sends the request, then invalidates the provider so that the new reading arrives by that same
 * path. The edit coroutines can outlive the screen, so they hold a QPointer to the model and test
 * it before showing a message.
 */
#include "profile_hub.h"

#include <QJsonArray>
#include <algorithm>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/token_storage.h"
#include "core/features/module_flags.h"
#include "core/navigation/destinations.h"
#include "core/navigation/navigator.h"
#include "core/permissions/roles.h"
#include "core/services/image_upload/image_upload_service.h"
#include "core/session/sign_outs.h"
#include "core/session/session_stamp.h"
#include "core/shell.h"
#include "core/theme/theme_mode_notifier.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "features/employees/data/equipe.h"
#include "features/payout/data/org_branding_provider.h"
#include "features/pos/data/pos_sessions.h"
#include "features/promotions/data/promotions_page.h"
#include "profile_rules.h"

namespace {
// The registration is a side effect of initialising this constant; its value is not used, which is
// why the constructor names it in Q_UNUSED.
const bool registered = Navigator::registerScreen(
    QStringLiteral("ProfileScreen"), QStringLiteral("features/profile/presentation/ProfileScreen.qml"));

QCoro::Task<QVariant> loadProfile(ProviderRef &ref) {
    // The last account read stands in while the back end cannot be reached:
    // a session resumed offline still shows whose it is.
    const QJsonValue answer = co_await ref.container()->notifier<ApiClient>()->getCached(
        QStringLiteral("/auth/me"), QueryParams(), QJsonValue::Object);
    // toObject() of anything but an object is an empty object, so an odd answer reads here as a
    // "user" that is absent.
    const QJsonValue user = answer.toObject().value(QStringLiteral("user"));
    // Absent and null both pass and end as an empty map. Another type, such as a string or an
    // array, ends the load with an error, where toObject() would have turned it into an empty
    // account without a word.
    if (!user.isUndefined() && !user.isNull() && !user.isObject())
        throw FormatError(QStringLiteral("« user » de /auth/me n'est pas un objet"));
    co_return user.toObject().toVariantMap();
}

// Read with get, not getCached as the account is: no stored count is asked for when the request
// fails.
QCoro::Task<QVariant> loadEspacesCount(ProviderRef &ref) {
    const QJsonValue answer =
        co_await ref.container()->notifier<ApiClient>()->get(QStringLiteral("/vovad/espaces"));
    // Tested before the count, because toArray() of another type is an empty array and would show
    // "0 espaces" as if it were true.
    if (!answer.isArray())
        throw FormatError(QStringLiteral("la liste des espaces n'est pas une liste"));
    co_return int(answer.toArray().size());
}

void snack(const QString &text, const QString &tone) {
    Shell::instance()->showSnackTone(text, tone, 4000);
}

// Loading, failed and empty all give nullopt, so the caller can tell "no role known yet" from a
// role that was read.
std::optional<EmployeeRole> roleOf(const LoadState &role) {
    if (role.kind != LoadState::Loaded || role.value.toString().isEmpty())
        return std::nullopt;
    return Roles::fromName(role.value.toString(), EmployeeRole::caissier);
}
} // namespace

const ProviderDef profileProvider(QStringLiteral("profileProvider"), loadProfile);
const ProviderDef espacesCountProvider(QStringLiteral("espacesCountProvider"), loadEspacesCount);

// Both parameters are taken by value because the coroutine uses them after its first suspension,
// when a caller's temporary would be gone. stillShown is asked only after the last wait, so its
// answer is that of the moment of navigating.
QCoro::Task<void> signOut(ProviderContainer *container, std::function<bool()> stillShown) {
    // 1. The back end ends this session, however its access token stands; one
    // that cannot be told now is told at the next connection. The sign-out
    // goes on whatever it says.
    co_await container->notifier<SignOuts>()->endStoredSession();
    // 2. The tokens and the session's preferences. The tokens are forgotten in
    // memory first, so even a store that fails leaves no session behind.
    try {
        // A failure here is swallowed so that the registers are still closed and the sign-in
        // screen still comes up.
        co_await TokenStorage::clear();
    } catch (...) {
    }
    // 3. No register stays open for the next person at this device; the
    // open orders stay stored with the account for its next sign-in.
    co_await PosSessions::instance()->fermerTout();
    // 4. Nothing of the old session can be reached with "back".
    if (stillShown())
        Navigator::instance()->replaceAll(QStringLiteral("LoginScreen"));
}

// Without a current container no watch is made: the getters then give their fallbacks, such as
// "Utilisateur" for the name, and the actions return at once.
ProfileHubModel::ProfileHubModel(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()) {
    Q_UNUSED(registered);
    if (!m_container)
        return;
    // The role watch must exist before followRole runs below, as both its test and its connection
    // use it.
    m_profile = watchOne(profileProvider);
    m_espaces = watchOne(espacesCountProvider);
    m_role = watchOne(currentRoleProvider);
    m_admin = watchOne(isPlatformAdminProvider);
    m_branding = watchOne(orgBrandingProvider);
    m_promotions = watchOne(hostPromotionsProvider);
    // The dispute counts belong to the disputes feature; until it is part of
    // the build their tile reads as unavailable.
    m_disputes = watchIfExists("hostDisputeCountProvider");
    connect(m_container->notifier<ThemeModeNotifier>(), &ThemeModeNotifier::darkChanged, this,
            &ProfileHubModel::changed);
    // The staff preview is read only for those who see it.
    auto followRole = [this] {
        // managerView() is also true while the role is unknown, so the team is usually watched
        // from the start and let go if the role turns out to be another one.
        const bool wanted = managerView();
        if (wanted && !m_team)
            m_team = watchOne(equipeProvider);
        else if (!wanted && m_team)
            delete m_team.data();
    };
    connect(m_role->entry(), &ProviderEntry::changed, this, followRole);
    // Called once by hand: a role that is already loaded may send no change signal.
    followRole();
}

// Every watched entry is relayed to the single changed signal, so one answer makes QML read all
// the properties again. The result is a QPointer because a watch can be deleted while the model
// lives, as the team's is.
QPointer<ProviderWatch> ProfileHubModel::watchOne(const ProviderDef &def) {
    ProviderWatch *watch = m_container->watch(def, {}, this);
    connect(watch->entry(), &ProviderEntry::changed, this, &ProfileHubModel::changed);
    return watch;
}

// A name that is not found gives a null watch, which stateOf reads as a failure.
QPointer<ProviderWatch> ProfileHubModel::watchIfExists(const char *providerName) {
    const ProviderDef *def = ProviderDef::byName(QString::fromLatin1(providerName));
    if (!def)
        return {};
    return watchOne(*def);
}

// A reload after an invalidation keeps the last value on screen.
LoadState ProfileHubModel::stateOf(const QPointer<ProviderWatch> &watch) const {
    // Failed rather than loading: nothing will ever arrive without a watch, and the tile would
    // keep its "…" for good.
    if (!watch)
        return LoadState::failed();
    const ProviderEntry *entry = watch->entry();
    // The value is tested before the error, so an entry that holds both still shows its value.
    if (entry->hasValue())
        return LoadState::loaded(entry->value());
    if (entry->hasError())
        return LoadState::failed();
    // Neither value nor error: the default state, for an entry still waiting for its first answer.
    return {};
}

// Empty while loading and after a failure, so the getters built on it need not look at the state
// themselves.
QVariantMap ProfileHubModel::profile() const {
    const LoadState state = stateOf(m_profile);
    return state.kind == LoadState::Loaded ? state.value.toMap() : QVariantMap();
}

QString ProfileHubModel::initials() const {
    return ProfileRules::initials(profile());
}
QString ProfileHubModel::displayName() const {
    const QString name = ProfileRules::fullName(profile());
    return name.isEmpty() ? QStringLiteral("Utilisateur") : name;
}
QString ProfileHubModel::email() const {
    return ProfileRules::text(profile(), "email");
}
QString ProfileHubModel::avatarSource() const {
    return ProfileRules::avatarSource(profile());
}
QString ProfileHubModel::firstName() const {
    return ProfileRules::text(profile(), "firstName");
}
QString ProfileHubModel::lastName() const {
    return ProfileRules::text(profile(), "lastName");
}
QString ProfileHubModel::phone() const {
    return ProfileRules::text(profile(), "phone");
}

// Also decides, through followRole, whether the team is watched at all; a change to this rule
// changes what is loaded as well as what is shown.
bool ProfileHubModel::managerView() const {
    return ProfileRules::managerView(stateOf(m_role));
}
bool ProfileHubModel::platformAdmin() const {
    return ProfileRules::platformAdmin(stateOf(m_admin));
}
bool ProfileHubModel::dark() const {
    return m_container && m_container->notifier<ThemeModeNotifier>()->isDark();
}

// Built anew at each read. The keys of texts must be those ProfileRules::sections looks up, since
// a missing one gives an empty subtitle and no error. Missing account fields get their placeholder
// here, not in the rules.
QVariantList ProfileHubModel::sections() const {
    const QString name = ProfileRules::fullName(profile());
    const QVariantMap texts{
        {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("—") : name},
        {QStringLiteral("phone"), phone().isEmpty() ? QStringLiteral("Non renseigné") : phone()},
        {QStringLiteral("email"), email().isEmpty() ? QStringLiteral("—") : email()},
        {QStringLiteral("logo"), ProfileRules::logoText(stateOf(m_branding))},
        {QStringLiteral("espaces"), ProfileRules::spacesText(stateOf(m_espaces))},
        {QStringLiteral("promotions"), ProfileRules::promotionsText(stateOf(m_promotions))},
        {QStringLiteral("disputes"), ProfileRules::disputesText(stateOf(m_disputes))},
    };
    return ProfileRules::sections(managerView(), platformAdmin(), texts);
}

QVariantMap ProfileHubModel::team() const {
    return ProfileRules::teamPreview(stateOf(m_team));
}

// The returned task is dropped and the coroutine goes on alone. That loses no failure, because
// putProfile catches them all and reports them itself.
void ProfileHubModel::saveName(const QString &firstName, const QString &lastName) {
    putProfile(ProfileRules::nameBody(firstName, lastName), {}, QStringLiteral("ApiException"));
}

void ProfileHubModel::saveField(const QString &key, const QString &value) {
    // The key becomes the name of the JSON field sent, so this test decides which fields QML can
    // write here. Any other key is ignored without a message.
    if (key != u"phone" && key != u"email")
        return;
    putProfile(ProfileRules::fieldBody(key, value), {}, QStringLiteral("ApiException"));
}

// An empty successSnack means that success stays silent, as in the two saves above; cut is the
// text taken out of a failure before it is shown. The parameters are copies, as they must last
// across the wait.
QCoro::Task<void> ProfileHubModel::putProfile(QJsonObject body, QString successSnack, QString cut) {
    QPointer<ProfileHubModel> self(this);
    ProviderContainer *container = m_container;
    if (!container)
        co_return;
    try {
        co_await container->notifier<ApiClient>()->put(QStringLiteral("/users/me/profile"), body);
        // The screen closed during the request: the reload and the message are both skipped.
        if (!self)
            co_return;
        // The stored account has changed, so it is read again; the new values reach the screen
        // through the watch.
        container->invalidate(profileProvider);
        if (!successSnack.isEmpty())
            snack(successSnack, QStringLiteral("success"));
    } catch (...) {
        if (self)
            snack(ProfileRules::errorMessage(failureText(std::current_exception()), cut),
                  QStringLiteral("error"));
    }
}

void ProfileHubModel::changePassword(const QString &current, const QString &next,
                                     const QString &confirmation) {
    submitPassword(current, next, confirmation);
}

QCoro::Task<void> ProfileHubModel::submitPassword(QString current, QString next, QString confirmation) {
    QPointer<ProfileHubModel> self(this);
    ProviderContainer *container = m_container;
    if (!container)
        co_return;
    // Compared exactly and before any request: "abc" and "abc " differ, and a mismatch sends
    // nothing.
    if (next != confirmation) {
        snack(QStringLiteral("Les mots de passe ne correspondent pas"), QStringLiteral("error"));
        co_return;
    }
    try {
        // An "/auth/" path: a refusal is shown, never taken for an expired session.
        co_await container->notifier<ApiClient>()->post(QStringLiteral("/auth/change-password"),
                                                        ProfileRules::passwordBody(current, next));
        if (self)
            snack(QStringLiteral("Mot de passe modifié avec succès"), QStringLiteral("success"));
    } catch (...) {
        if (self)
            snack(ProfileRules::errorMessage(failureText(std::current_exception()),
                                             QStringLiteral("ApiException")),
                  QStringLiteral("error"));
    }
}

void ProfileHubModel::changePhoto() {
    uploadThen(false);
}

void ProfileHubModel::changeLogo() {
    uploadThen(true);
}

// Picks and uploads first, then stores the address received, as the organisation's logo or the
// user's avatar. Only the messages depend on the screen being open: the container is held in a
// local, so the address is stored even if the model has gone.
QCoro::Task<void> ProfileHubModel::uploadThen(bool logo) {
    QPointer<ProfileHubModel> self(this);
    ProviderContainer *container = m_container;
    if (!container)
        co_return;
    // The picture is this session's: an upload that ends after a sign-out
    // or another sign-in goes on nobody's account, least of all the next one's.
    const SessionStamp seance = SessionStamp::now();
    try {
        ImageUploadService uploader;
        const std::optional<QString> url = co_await uploader.pickAndUpload();
        // No address means there is nothing to store, and the action ends without a message.
        if (!url)
            co_return;
        // Placed after the long wait and right before the write: a session that changed in the
        // meantime throws here, and the first catch below ends the action silently.
        seance.ensureCurrent();
        if (logo) {
            co_await saveOrgLogo(container, *url);
        } else {
            co_await container->notifier<ApiClient>()->put(QStringLiteral("/users/me/profile"),
                                                           ProfileRules::avatarBody(*url));
            container->invalidate(profileProvider);
        }
        if (self)
            snack(logo ? QStringLiteral("Logo enregistré") : QStringLiteral("Photo mise à jour"),
                  QStringLiteral("success"));
    } catch (const SessionEndedError &) {
        // Whoever is signed in now did not ask for it: nothing to tell.
    } catch (...) {
        if (self)
            snack(ProfileRules::errorMessage(failureText(std::current_exception()),
                                             QStringLiteral("Exception: ")),
                  QStringLiteral("error"));
    }
}

// Nothing is emitted here: the notifier's darkChanged, connected in the constructor, brings the
// change back to QML.
void ProfileHubModel::setDark(bool dark) {
    if (m_container)
        m_container->notifier<ThemeModeNotifier>()->setDark(dark);
}

void ProfileHubModel::reafficherPremiersPas() {
    if (!m_container)
        return;
    // The notifier is passed as a parameter, not captured: the lambda is a temporary that dies at
    // the end of this statement, and captures would die with it while the coroutine is still
    // waiting. Parameters are copied into the coroutine's own frame. No model is tested, so the
    // message appears even if the profile has closed.
    [](PremiersPasNotifier *premiersPas) -> QCoro::Task<void> {
        try {
            co_await premiersPas->reafficher();
            Shell::instance()->showSnack(QStringLiteral("« Premiers pas » réaffiché sur l'accueil"), 4000,
                                         false);
        } catch (...) {
            snack(ProfileRules::errorMessage(failureText(std::current_exception()),
                                             QStringLiteral("Exception: ")),
                  QStringLiteral("error"));
        }
    }(m_container->notifier<PremiersPasNotifier>());
}

void ProfileHubModel::voirEspaces(bool isPage) {
    if (!m_container)
        return;
    const ProviderEntry *flags = m_container->existing(featuresProvider);
    // An unknown role and features without a value are passed on as such, not replaced by a guess.
    const QList<Destination> list =
        destinationsPour(roleOf(stateOf(m_role)), flags && flags->hasValue() ? flags->value() : QVariant());
    // Found by its label, which must stay the same text as the one given to selectDestination
    // below.
    const bool hasEspaces = std::any_of(
        list.begin(), list.end(), [](const Destination &d) { return d.label == QLatin1String("Espaces"); });
    // Without an "Espaces" destination, the list opens as a page of its own.
    if (!hasEspaces) {
        Navigator::instance()->push(QStringLiteral("EspacesScreen"),
                                    {{QStringLiteral("title"), QStringLiteral("Espaces")}});
        return;
    }
    if (isPage)
        Navigator::instance()->pop();
    m_container->notifier<MainTabNotifier>()->setHubScreen(QString());
    selectDestination(m_container, QStringLiteral("Espaces"));
}

void ProfileHubModel::returnedFrom(const QString &tileKey) {
    if (!m_container)
        return;
    // Only these two tiles have a count to read again; other keys do nothing. The disputes
    // provider was found by name, so its definition is taken back from the watched entry.
    if (tileKey == u"promotions")
        m_container->invalidate(hostPromotionsProvider);
    else if (tileKey == u"disputes" && m_disputes)
        m_container->invalidate(m_disputes->entry()->def());
}

void ProfileHubModel::signOut() {
    runSignOut();
}

QCoro::Task<void> ProfileHubModel::runSignOut() {
    // A second tap while the first sign-out runs ends here. The flag is set before the first wait,
    // so the two cannot overlap.
    if (m_signingOut || !m_container)
        co_return;
    setSigningOut(true);
    QPointer<ProfileHubModel> self(this);
    // The screen counts as shown for as long as its model exists.
    const std::function<bool()> stillShown = [self] { return !self.isNull(); };
    // The leading :: reaches the free function, which the member of the same name hides here.
    co_await ::signOut(m_container, stillShown);
    // The navigation was replaced just before, so the model may already be gone.
    if (self)
        self->setSigningOut(false);
}

void ProfileHubModel::setSigningOut(bool on) {
    if (on == m_signingOut)
        return;
    m_signingOut = on;
    emit changed();
}
