/*
 * Turns the back end's wallet and deposits into display-ready maps, and carries out what the
 * payout screens ask for: saving the receiving account, withdrawing, and adding a test credit. The
 * form and the wallet actions meet in walletProvider: a saved account invalidates it, and each
 * withdrawal or credit has it read again. Money requests go through CreationsEnSuspens under a key
 * per account and kind, so a repeat after a lost answer is recognised. The actions are coroutines
 * that can outlive their object, so once an answer is in they touch members only after a QPointer
 * check.
 */
#include "payout_screens.h"

#include <QPointer>
#include <functional>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/edition/creations_en_suspens.h"
#include "core/money/money_api.h"
#include "core/money/money_readers.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"

namespace {
const bool registeredCompte =
    Navigator::registerScreen(QStringLiteral("CompteReceptionScreen"),
                              QStringLiteral("features/payout/presentation/CompteReceptionScreen.qml"));
const bool registeredWallet = Navigator::registerScreen(
    QStringLiteral("WalletScreen"), QStringLiteral("features/payout/presentation/WalletScreen.qml"));
const bool registeredMontants =
    Navigator::registerScreen(QStringLiteral("MesMontantsScreen"),
                              QStringLiteral("features/payout/presentation/MesMontantsScreen.qml"));

const QString kCash = QStringLiteral("CASH");

// The failure's text without its first "Exception: ".
QString actionFailure(std::exception_ptr error) {
    QString text = failureText(error);
    // Only the first occurrence goes, and 11 is the length of "Exception: ", space included:
    // "Exception: solde insuffisant" becomes "solde insuffisant". Changing the searched text means
    // changing the count.
    const qsizetype at = text.indexOf(QStringLiteral("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}
// A withdrawal's key is kept while its answer is unknown
// (CreationsEnSuspens), so asking again, from the wallet opened again too,
// cannot withdraw twice; so is a test credit's.
const QString kRetrait = QStringLiteral("retrait");
const QString kCreditTest = QStringLiteral("credit_test");

// The body is ignored because a withdrawal carries no amount; only the key and the account are
// passed on.
QCoro::Task<QJsonValue> posterRetrait(QJsonValue, QString cle, QString compte) {
    const QJsonObject answer =
        co_await ProviderContainer::current()->notifier<WalletApi>()->demanderRetrait(cle, compte);
    co_return answer;
}

QCoro::Task<QJsonValue> posterCredit(QJsonValue corps, QString cle, QString compte) {
    // The amount comes back out of the body crediterNow built, so "montant" must be spelled the
    // same in both places: a missing key would read as 0.
    const double montant = corps.toObject().value(QStringLiteral("montant")).toDouble();
    const QJsonObject answer =
        co_await ProviderContainer::current()->notifier<WalletApi>()->simulerCredit(montant, cle, compte);
    co_return answer;
}

// The returned lambda captures nothing and moves its arguments into the coroutine's own by-value
// parameters, so they stay alive while the request is suspended, whatever becomes of the caller's
// copies.
CreationsEnSuspens::Poste posteRetrait() {
    return [](QJsonValue corps, QString cle, QString compte) {
        return posterRetrait(std::move(corps), std::move(cle), std::move(compte));
    };
}

CreationsEnSuspens::Poste posteCredit() {
    return [](QJsonValue corps, QString cle, QString compte) {
        return posterCredit(std::move(corps), std::move(cle), std::move(compte));
    };
}
} // namespace

QVariantMap PayoutUi::wallet(const QVariant &value) {
    // The registrations happen when these constants are initialised; naming them here only keeps
    // the compiler from reporting them as unused.
    Q_UNUSED(registeredCompte);
    Q_UNUSED(registeredWallet);
    Q_UNUSED(registeredMontants);
    const QVariantMap wallet = MoneyRead::plain(value).toMap();
    const double disponible = MoneyRead::amount(wallet, QStringLiteral("soldeDisponible"));
    const double enAttente = MoneyRead::amount(wallet, QStringLiteral("soldeEnAttente"));
    const QVariantMap compte = MoneyRead::object(wallet, QStringLiteral("compteReception"));
    const QString method = MoneyRead::text(compte, QStringLiteral("method"));
    const QString number = MoneyRead::text(compte, QStringLiteral("number"));
    // The type of the number decides, not its content: a missing number means no account is set,
    // while an empty string still counts as one.
    const bool compteSet = compte.value(QStringLiteral("number")).typeId() == QMetaType::QString;
    const bool peutRetirer = MoneyRead::isTrue(wallet, QStringLiteral("peutRetirer"));
    QVariantList entries;
    for (const QVariant &element : MoneyRead::objects(wallet, QStringLiteral("entries"))) {
        const QVariantMap entry = element.toMap();
        // Zero counts as money in and gets a "+"; for a negative net nothing is put in front here,
        // and the text is what Formats::money gives.
        const double net = MoneyRead::amount(entry, QStringLiteral("net"));
        entries.append(QVariantMap{
            {QStringLiteral("libelle"), MoneyRead::text(entry, QStringLiteral("libelle"))},
            {QStringLiteral("date"), MoneyRead::dateTimeAsWritten(entry.value(QStringLiteral("createdAt")))},
            {QStringLiteral("enAttente"),
             MoneyRead::text(entry, QStringLiteral("statut")) == QStringLiteral("EN_ATTENTE")},
            {QStringLiteral("entree"), net >= 0},
            {QStringLiteral("montant"), (net >= 0 ? QStringLiteral("+") : QString()) + Formats::money(net)}});
    }
    // The confirmation needs a destination even without an account: with no method or no number it
    // reads "votre compte" in place of the method's code.
    const QString methodText = method.isEmpty() || !compteSet ? QStringLiteral("votre compte") : method;
    // The texts with several places use the arg() overload that takes all strings at once. It
    // fills them in a single pass, so a "%2" inside a method or number is not mistaken for a
    // place.
    return QVariantMap{
        {QStringLiteral("disponible"), Formats::money(disponible)},
        {QStringLiteral("enAttente"),
         enAttente > 0 ? Formats::money(enAttente) + QStringLiteral(" en attente (gel)") : QString()},
        {QStringLiteral("peutRetirer"), peutRetirer},
        {QStringLiteral("retraitLabel"), peutRetirer ? QStringLiteral("Retirer ") + Formats::money(disponible)
                                                     : QStringLiteral("Retrait indisponible")},
        {QStringLiteral("confirmText"),
         QStringLiteral("Retirer %1 vers %2 %3 ?\n\nLe virement est traité par Zelka puis marqué payé.")
             .arg(Formats::money(disponible), methodText, compteSet ? number : QString())},
        {QStringLiteral("compteSet"), compteSet},
        {QStringLiteral("compteText"), compteSet ? QStringLiteral("Reçu sur %1 %2").arg(method, number)
                                                 : QStringLiteral("Renseignez votre compte de réception")},
        {QStringLiteral("entries"), entries}};
}

// Sorts the deposits into three groups and totals each. With 5000 released and not paid out, 2000
// held, and 3000 released and paid out, "aRecevoir" shows 5000 and "recu" 3000, while the 2000
// appears only in the rows of "en_attente".
QVariantMap PayoutUi::deposits(const QVariant &value) {
    const QVariantList all = MoneyRead::objectsOf(value);
    struct Group {
        QString key, heading, label, tone;
        std::function<bool(const QVariantMap &)> test;
        QVariantList rows;
        double total = 0;
    };
    // The order is both the display order and what the totals below rely on: index 0 is the money
    // to receive and index 2 the money received. A new group placed before either shifts those
    // indexes.
    QList<Group> groups{
        {QStringLiteral("a_recevoir"), QStringLiteral("À RECEVOIR"), QStringLiteral("À recevoir"),
         QStringLiteral("gold"),
         [](const QVariantMap &d) {
             return MoneyRead::text(d, QStringLiteral("status")) == QStringLiteral("RELEASED") &&
                    !MoneyRead::isTrue(d, QStringLiteral("paidOut"));
         }},
        {QStringLiteral("en_attente"), QStringLiteral("EN ATTENTE D'ÉVÉNEMENT"), QStringLiteral("En attente"),
         QStringLiteral("warning"),
         [](const QVariantMap &d) {
             // Held deposits are listed with their amounts, but their total goes into neither of
             // the two sums returned.
             return MoneyRead::text(d, QStringLiteral("status")) == QStringLiteral("HELD");
         }},
        {QStringLiteral("recus"), QStringLiteral("REÇUS"), QStringLiteral("Reçu"), QStringLiteral("success"),
         [](const QVariantMap &d) { return MoneyRead::isTrue(d, QStringLiteral("paidOut")); }},
    };
    for (const QVariant &element : all) {
        const QVariantMap deposit = element.toMap();
        const double amount = MoneyRead::amount(deposit, QStringLiteral("amount"));
        const QString client = MoneyRead::text(deposit, QStringLiteral("clientNom"));
        const QString date = MoneyRead::dateAsWritten(deposit.value(QStringLiteral("createdAt")));
        // The separator comes with the date, so a deposit without a readable date shows its
        // reference alone.
        const QString sub = MoneyRead::text(deposit, QStringLiteral("reference")) +
                            (date.isEmpty() ? QString() : QStringLiteral(" · ") + date);
        for (Group &group : groups) {
            if (!group.test(deposit))
                continue;
            group.total += amount;
            group.rows.append(
                QVariantMap{{QStringLiteral("client"), client.isEmpty() ? QStringLiteral("—") : client},
                            {QStringLiteral("sub"), sub},
                            {QStringLiteral("montant"), Formats::money(amount)},
                            {QStringLiteral("label"), group.label},
                            {QStringLiteral("tone"), group.tone}});
        }
    }
    QVariantList shown;
    for (const Group &group : groups)
        if (!group.rows.isEmpty())
            shown.append(QVariantMap{{QStringLiteral("key"), group.key},
                                     {QStringLiteral("heading"), group.heading},
                                     {QStringLiteral("rows"), group.rows}});
    // The sums are taken from `groups`, not `shown`: empty groups are left out of `shown`, so its
    // indexes vary. "empty" looks at the list received, before any sorting into groups.
    return QVariantMap{
        {QStringLiteral("aRecevoir"), Formats::money(groups.at(0).total)},
        {QStringLiteral("recu"), QStringLiteral("Déjà reçu : ") + Formats::money(groups.at(2).total)},
        {QStringLiteral("empty"), all.isEmpty()},
        {QStringLiteral("groups"), shown}};
}

QVariantList PayoutUi::methods() {
    // The code for cash has to stay equal to kCash, since canSave and saveNow compare against it
    // to do without a number.
    return {QVariantMap{{"code", "WAVE"}, {"label", "Wave"}},
            QVariantMap{{"code", "ORANGE_MONEY"}, {"label", "Orange Money"}},
            QVariantMap{{"code", "MTN_MOMO"}, {"label", "MTN Money"}},
            QVariantMap{{"code", "MOOV_MONEY"}, {"label", "Moov Money"}},
            QVariantMap{{"code", "CASH"}, {"label", "Espèces (en personne)"}}};
}

bool PayoutUi::canSave(const QString &method, const QString &number, bool saving) {
    // Cash needs no number. For the others the length is counted after trimming: " 0701020 " has 7
    // characters left and is refused, "07010203" has 8 and passes.
    return !method.isEmpty() && !saving && (method == kCash || number.trimmed().size() >= 8);
}

CompteReceptionForm::CompteReceptionForm(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()) {
    // Not awaited: the form exists at once and is filled when the answer comes. Without a
    // container nothing suspends, so the error is already set when the constructor returns.
    load();
}

void CompteReceptionForm::setMethod(const QString &method) {
    m_method = method;
    emit changed();
}

QCoro::Task<void> CompteReceptionForm::load() {
    // The screen may be closed while the request runs; the answer is then dropped at the check
    // below.
    QPointer<CompteReceptionForm> self(this);
    QVariantMap account;
    QString error;
    try {
        if (!m_container)
            throw std::runtime_error("Aucun client");
        ApiClient *api = m_container->notifier<ApiClient>();
        const QJsonValue answer = co_await api->get(QStringLiteral("/organization/payout"));
        account = moneyObjectOf(answer, QStringLiteral("Compte de réception"));
    } catch (...) {
        error = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    // An empty text means success, and also clears the error of an earlier attempt. On failure the
    // method is left alone and loaded() is not emitted, so nothing already entered is overwritten.
    self->m_loadError = error;
    if (error.isEmpty()) {
        self->m_method = MoneyRead::text(account, QStringLiteral("payoutMethod"));
        // Number and name are handed over by signal because the form object keeps only the method;
        // they come back as the arguments of saveNow.
        emit self->loaded(MoneyRead::text(account, QStringLiteral("payoutNumber")),
                          MoneyRead::text(account, QStringLiteral("payoutName")));
    }
    self->m_loading = false;
    emit self->changed();
}

QCoro::Task<void> CompteReceptionForm::saveNow(QString number, QString name) {
    // The same rule is applied again at the moment of saving, with m_saving in it, so a second
    // press during a save does nothing.
    if (!PayoutUi::canSave(m_method, number, m_saving) || !m_container)
        co_return;
    QPointer<CompteReceptionForm> self(this);
    // After the co_await the form may be gone, and m_container with it. The local pointer lets the
    // invalidations run even then, so other screens still get the new account.
    ProviderContainer *container = m_container;
    m_saving = true;
    emit changed();
    // For cash, a number still sitting in the field is not sent: the method decides, not what was
    // typed. A name made only of spaces counts as no name.
    const std::optional<QString> sentNumber =
        m_method == kCash ? std::nullopt : std::optional<QString>(number.trimmed());
    const std::optional<QString> sentName =
        name.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(name.trimmed());
    QString failure;
    try {
        PayoutApi *payout = container->notifier<PayoutApi>();
        co_await payout->save(m_method, sentName, sentNumber);
        container->invalidate(compteReceptionProvider);
        // The wallet carries the account too, and whether a withdrawal may
        // go to it: the wallet behind this form shows the new one.
        container->invalidate(walletProvider);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        // Only a failure lifts m_saving, so the user can try again. After a success it stays set
        // here, and canSave refuses another save from this object.
        self->m_saving = false;
        emit self->changed();
        Shell::instance()->showSnack(QStringLiteral("Échec de l'enregistrement : ") + failure, 4000, true);
        co_return;
    }
    Shell::instance()->showSnackTone(QStringLiteral("Compte de réception enregistré ✅"),
                                     QStringLiteral("success"), 4000);
    emit self->saved();
}

WalletActions::WalletActions(QObject *parent) : QObject(parent), m_container(ProviderContainer::current()) {
    // Watching ties the wallet entry to this object, which gives disponible() a balance to read
    // and relire() an entry whose settling it can wait for.
    if (m_container)
        m_wallet = m_container->watch(walletProvider, {}, this);
}

double WalletActions::disponible() const {
    // -1 stands for "balance not known" and cannot be confused with an empty wallet, which gives
    // 0.
    if (!m_wallet || !m_wallet->entry()->hasValue())
        return -1;
    return MoneyRead::amount(MoneyRead::plain(m_wallet->entry()->value()).toMap(),
                             QStringLiteral("soldeDisponible"));
}

// A withdrawal takes the whole available balance: read again lower than it
// was, the one whose answer was lost went through, and the next press is a
// new withdrawal under a new key.
void WalletActions::oublierCleSiPris(const QString &compte, double avant) {
    if (!m_wallet)
        return;
    // Must be called before relire(), whose reload is the settling awaited here. It fires once,
    // and goes away with this object.
    connect(
        m_wallet->entry(), &ProviderEntry::settled, this,
        [this, compte, avant] {
            const double apres = disponible();
            // From 50000 before to 0 after, the key is forgotten; still at 50000, it is kept and
            // the next press repeats the same request. An unknown balance on either side keeps the
            // key too: with `avant` at -1, no value can be both at least 0 and below it.
            if (apres >= 0 && apres < avant)
                CreationsEnSuspens::oublier(compte, kRetrait);
        },
        Qt::SingleShotConnection);
}

void WalletActions::relire() {
    if (!m_container || !m_wallet)
        return;
    m_verification = true;
    emit changed();
    // Connected before the invalidation, so that the end of the reload cannot be missed and leave
    // m_verification raised.
    connect(
        m_wallet->entry(), &ProviderEntry::settled, this,
        [this] {
            m_verification = false;
            emit changed();
        },
        Qt::SingleShotConnection);
    m_container->invalidate(walletProvider);
}

QCoro::Task<void> WalletActions::retirerNow() {
    if (busy() || !m_container)
        co_return;
    QPointer<WalletActions> self(this);
    m_busy = true;
    emit changed();
    // Read before waiting: the key is filed, and later forgotten, under the account that asked,
    // even if another one is signed in by the time the answer comes.
    const QString compte = Preferences::instance().account();
    const QJsonObject corps;
    const CreationsEnSuspens::Poste poste = posteRetrait();
    const CreationsEnSuspens::SiAutreCorps siAutre;
    // Taken before the request, as the point of comparison for oublierCleSiPris; after the reload
    // the old balance is no longer there to read.
    const double avant = disponible();
    std::exception_ptr failure;
    try {
        co_await CreationsEnSuspens::envoyer(compte, kRetrait, corps, poste, siAutre);
    } catch (...) {
        // The exception itself is kept, not its text, because outcomeUnknown has to examine it
        // before a message is chosen.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Without an answer the withdrawal may have been taken: asking again
    // sends the same key, which the back end answers without a second one.
    const bool inconnu = failure && outcomeUnknown(failure);
    if (inconnu)
        self->oublierCleSiPris(compte, avant);
    self->m_busy = false;
    // Read again after a refusal too, not just after a success, so the balance on screen is the
    // back end's and not one worked out here.
    self->relire();
    emit self->changed();
    if (inconnu)
        Shell::instance()->showSnack(QStringLiteral("Résultat inconnu : le retrait a peut-être été "
                                                    "pris en compte. Vérification du solde…"),
                                     6000, true);
    else if (failure)
        Shell::instance()->showSnack(actionFailure(failure), 4000, true);
    else
        Shell::instance()->showSnack(QStringLiteral("Demande de retrait envoyée"));
}

QCoro::Task<void> WalletActions::crediterNow(QString montant) {
    const NombreSaisi lu = lireMontantSaisi(montant.trimmed());
    // Text that cannot be read as a number becomes 0 and is turned away with zero and negative
    // amounts by the next test, without a message or a request.
    const double amount = lu.valeur ? double(*lu.valeur) : 0.0;
    if (amount <= 0 || busy() || !m_container)
        co_return;
    QPointer<WalletActions> self(this);
    m_busy = true;
    emit changed();
    QString failure;
    const QString compte = Preferences::instance().account();
    const QJsonObject corps{{QStringLiteral("montant"), amount}};
    const CreationsEnSuspens::Poste poste = posteCredit();
    const CreationsEnSuspens::SiAutreCorps siAutre;
    try {
        co_await CreationsEnSuspens::envoyer(compte, kCreditTest, corps, poste, siAutre);
    } catch (...) {
        // Only the text is needed here: a credit has no separate branch for an unknown outcome,
        // and no balance is compared to decide about its key.
        failure = actionFailure(std::current_exception());
    }
    if (!self)
        co_return;
    self->m_busy = false;
    self->relire();
    emit self->changed();
    if (!failure.isEmpty())
        Shell::instance()->showSnack(failure, 4000, true);
    else
        Shell::instance()->showSnack(QStringLiteral("Crédit test de ") + Formats::money(amount) +
                                     QStringLiteral(" ajouté"));
}
