/*
 * Backs the finance screen: it prepares transactions for display, holds the month on show, feeds
 * the list and runs the two writes, adding and deleting. The watcher's value enters the model
 * through rebuild, is filtered and grouped by regroup, and reaches the view as one reset in show.
 * Both writes are coroutines that may outlive the object that started them, so they keep weak
 * pointers, refresh the ledger through the container first, and touch their own members again only
 * once they know they still exist. Each needs the container that was current when its object was
 * built and does nothing without it.
 */
#include "finance_screen.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/money/money_readers.h"
#include "core/navigation/navigator.h"
#include "core/offline/refused_writes.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_watcher.h"
#include "core/session/session_stamp.h"
#include "core/shell.h"
#include "core/theme/formats.h"
#include "core/time/app_clock.h"
#include "core/time/day_watcher.h"
#include "finance_data.h"

namespace {
// A transaction the back end refused once queued: what was typed may be
// corrected and sent again.
RefusedKind refusedTransaction() {
    using Type = RefusedField::Type;
    // The keys are those transactionBody writes into the body, and must change with them. Type,
    // category, payment mode and date are not offered for correction.
    return {QStringLiteral("Transaction"),
            {{QStringLiteral("libelle"), QStringLiteral("Libellé"), Type::Text},
             {QStringLiteral("montant"), QStringLiteral("Montant (FCFA)"), Type::Amount},
             {QStringLiteral("notes"), QStringLiteral("Notes"), Type::Note}}};
}
// Evaluated for its effect while static objects are initialised. The "finance" name must equal the
// one saveNow gives to sendOrQueue, as it ties a refused write to this description.
[[maybe_unused]] const bool transactionDescribed =
    RefusedWrites::describe(QStringLiteral("finance"), refusedTransaction());
} // namespace

namespace {
const bool registered = Navigator::registerScreen(
    QStringLiteral("FinanceScreen"), QStringLiteral("features/finance/presentation/FinanceScreen.qml"));

QVariantMap monthMap(int annee, int mois) {
    return QVariantMap{{QStringLiteral("annee"), annee}, {QStringLiteral("mois"), mois}};
}

// The sign comes from the transaction's type, not from the number: 5000 with type "SORTIE" is
// written with "- " in front. A missing amount, or one stored as text, reads as 0.
QString signedMoney(const QVariantMap &transaction) {
    const double montant = Finance::figure(transaction, QStringLiteral("montant"));
    return (Finance::isEntree(transaction) ? QStringLiteral("+ ") : QStringLiteral("- ")) +
           Formats::money(montant);
}

// The tone is optional: detail colours its Type row and leaves it blank for the others.
QVariantMap row(const QString &label, const QString &value, const QString &tone = {}) {
    return QVariantMap{
        {QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("tone"), tone}};
}

// Every month and year of the ledger on show is read again once a write
// went through: whichever sheet sent it may be gone by then (closed with
// Escape or a tap beside it while it ran), the screen under it still shows
// the month it changed.
void ledgerChanged(ProviderContainer *container) {
    // Callers pass a QPointer, which is null once the container has been destroyed during their
    // wait.
    if (!container)
        return;
    // Whole families are dropped, not one key, because the transaction written may be dated in
    // another month or year than the one on show.
    container->invalidateFamily(financeSummaryProvider);
    container->invalidateFamily(financeTransactionsProvider);
    container->invalidateFamily(annualSummaryProvider);
}
} // namespace

QString FinanceUi::monthArg(int annee, int mois) {
    // Marks the variable as used: it exists for the registration it triggers, and the compiler
    // would otherwise warn about it.
    Q_UNUSED(registered);
    return Finance::monthArg(annee, mois).toString();
}

QString FinanceUi::monthTitle(int annee, int mois) {
    // Noon exists on every calendar day, whereas midnight can be skipped in some time zones when
    // summer time begins.
    const QString text =
        Formats::formatDate(QDateTime(QDate(annee, mois, 1), QTime(12, 0)), QStringLiteral("MMMM yyyy"));
    // Only the first letter is raised, so "mars 2026" becomes "Mars 2026". The empty check comes
    // first because at(0) must not be called on an empty string.
    return text.isEmpty() ? text : text.at(0).toUpper() + text.mid(1);
}

bool FinanceUi::isCurrentMonth(int annee, int mois) {
    const QDate today = AppClock::now().date();
    return today.year() == annee && today.month() == mois;
}

QVariantMap FinanceUi::previousMonth(int annee, int mois) {
    // January steps back into the previous year: (2026, 1) gives (2025, 12). There is no lower
    // limit.
    return mois == 1 ? monthMap(annee - 1, 12) : monthMap(annee, mois - 1);
}

QVariantMap FinanceUi::nextMonth(int annee, int mois) {
    // The current month is the last one reachable: asking for the next one returns it unchanged.
    // Otherwise December 2025 leads to January 2026.
    if (isCurrentMonth(annee, mois))
        return monthMap(annee, mois);
    return mois == 12 ? monthMap(annee + 1, 1) : monthMap(annee, mois + 1);
}

// FinanceTransactionsModel::data reads these four keys back by name, so a key renamed here must be
// renamed in its table too.
QVariantMap FinanceUi::tile(const QVariantMap &transaction) {
    const QString libelle = transaction.value(QStringLiteral("libelle")).toString();
    return QVariantMap{
        {QStringLiteral("libelle"), libelle.isEmpty() ? QStringLiteral("—") : libelle},
        {QStringLiteral("sous"), Finance::categorieLabel(transaction.value(QStringLiteral("categorie"))) +
                                     QStringLiteral(" · ") +
                                     Finance::modeLabel(transaction.value(QStringLiteral("modePaiement")))},
        {QStringLiteral("montant"), signedMoney(transaction)},
        {QStringLiteral("entree"), Finance::isEntree(transaction)}};
}

QVariantMap FinanceUi::detail(const QVariantMap &transaction) {
    const bool entree = Finance::isEntree(transaction);
    const QString tone = entree ? QStringLiteral("success") : QStringLiteral("error");
    QVariantList rows;
    rows.append(
        row(QStringLiteral("Type"), entree ? QStringLiteral("Entrée") : QStringLiteral("Sortie"), tone));
    rows.append(row(QStringLiteral("Catégorie"),
                    Finance::categorieLabel(transaction.value(QStringLiteral("categorie")))));
    rows.append(
        row(QStringLiteral("Mode"), Finance::modeLabel(transaction.value(QStringLiteral("modePaiement")))));
    const std::optional<QDateTime> at = Finance::dateOf(transaction);
    rows.append(
        row(QStringLiteral("Date"),
            at ? Formats::formatDate(*at, QStringLiteral("dd MMMM yyyy · HH:mm")) : QStringLiteral("—")));
    const QString notes = transaction.value(QStringLiteral("notes")).toString();
    // Unlike the label and the date, which show a dash when missing, empty notes leave their row
    // out altogether.
    if (!notes.isEmpty())
        rows.append(row(QStringLiteral("Notes"), notes));
    const QString libelle = transaction.value(QStringLiteral("libelle")).toString();
    return QVariantMap{{QStringLiteral("montant"), signedMoney(transaction)},
                       {QStringLiteral("libelle"), libelle.isEmpty() ? QStringLiteral("—") : libelle},
                       {QStringLiteral("entree"), entree},
                       {QStringLiteral("rows"), rows}};
}

// A value that does not convert to a map becomes an empty one, so each figure reads as 0 while the
// summary is not there yet.
double FinanceUi::figure(const QVariant &summary, const QString &key) {
    return Finance::figure(MoneyRead::plain(summary).toMap(), key);
}

QString FinanceUi::amount(double value) {
    return Formats::number(value);
}

QString FinanceUi::compact(double value) {
    return Finance::compact(value);
}

// A value that does not convert to a list counts as no months, and the scale is then 1.3.
double FinanceUi::chartTop(const QVariant &months) {
    return Finance::chartTop(MoneyRead::plain(months).toList());
}

QString FinanceUi::emptyText(const QString &filter) {
    if (filter == QStringLiteral("ENTREE"))
        return QStringLiteral("Aucune entrée ce mois");
    if (filter == QStringLiteral("SORTIE"))
        return QStringLiteral("Aucune sortie ce mois");
    return QStringLiteral("Aucune transaction ce mois");
}

// Narrower than ledgerChanged: one month's summary and transactions, and the year that contains
// it. The keys must be built as the loaders read them, the month through monthArg and the year as
// a plain int.
void FinanceUi::refresh(int annee, int mois) {
    ProviderContainer *container = ProviderContainer::current();
    if (!container)
        return;
    container->invalidate(financeSummaryProvider, Finance::monthArg(annee, mois));
    container->invalidate(financeTransactionsProvider, Finance::monthArg(annee, mois));
    container->invalidate(annualSummaryProvider, annee);
}

FinanceMonth::FinanceMonth(QObject *parent) : QObject(parent) {
    const QDate today = AppClock::now().date();
    m_annee = today.year();
    m_mois = today.month();
    // A new day leaves the month on show as it is. The signal is passed on so that whatever
    // depends on today, such as isCurrentMonth, can be read again.
    if (ProviderContainer *container = ProviderContainer::current())
        connect(container->notifier<DayWatcher>(), &DayWatcher::changed, this, &FinanceMonth::changed);
}

void FinanceMonth::previous() {
    show(FinanceUi::previousMonth(m_annee, m_mois));
}

void FinanceMonth::next() {
    show(FinanceUi::nextMonth(m_annee, m_mois));
}

// Both fields are set before the one signal, so a listener cannot see the new year with the old
// month. The signal also goes out when the month is unchanged.
void FinanceMonth::show(const QVariantMap &month) {
    m_annee = month.value(QStringLiteral("annee")).toInt();
    m_mois = month.value(QStringLiteral("mois")).toInt();
    emit changed();
}

FinanceTransactionsModel::FinanceTransactionsModel(QObject *parent) : QAbstractListModel(parent) {}

int FinanceTransactionsModel::rowCount(const QModelIndex &parent) const {
    // A flat list: Qt's model contract asks for no children under a valid parent.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> FinanceTransactionsModel::roleNames() const {
    return {{DayRole, "day"},         {LibelleRole, "libelle"}, {SousRole, "sous"},
            {MontantRole, "montant"}, {EntreeRole, "entree"},   {TransactionRole, "transaction"}};
}

QVariant FinanceTransactionsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case DayRole:
        return row.day;
    case TransactionRole:
        return row.transaction;
    case LibelleRole:
    case SousRole:
    case MontantRole:
    case EntreeRole:
        break;
    default:
        return {};
    }
    // The display texts are built when a row is first asked for one and kept by row number, so a
    // long list formats only the rows the view requests. The day and the raw transaction were
    // answered above without them.
    auto tile = m_tiles.constFind(index.row());
    if (tile == m_tiles.cend())
        tile = m_tiles.insert(index.row(), FinanceUi::tile(row.transaction));
    static const QHash<int, QString> keys{{LibelleRole, QStringLiteral("libelle")},
                                          {SousRole, QStringLiteral("sous")},
                                          {MontantRole, QStringLiteral("montant")},
                                          {EntreeRole, QStringLiteral("entree")}};
    // The switch has already returned for other roles, so the role here is one of the four in the
    // table.
    return tile->value(keys.value(role));
}

void FinanceTransactionsModel::setSource(ProviderWatcher *source) {
    if (source == m_source)
        return;
    // Dropped by its handle, so the former watcher can no longer trigger a rebuild. The new source
    // is stored before rebuild runs because rebuild reads it; a null source empties the list.
    disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection =
            connect(source, &ProviderWatcher::stateChanged, this, &FinanceTransactionsModel::rebuild);
    rebuild();
    emit sourceChanged();
}

void FinanceTransactionsModel::setFiltre(const QString &filtre) {
    if (filtre == m_filtre)
        return;
    m_filtre = filtre;
    // Changing the filter regroups the list already held; nothing is loaded again.
    regroup();
    emit filtreChanged();
}

void FinanceTransactionsModel::rebuild() {
    const QVariantList transactions =
        m_source && m_source->hasValue() ? m_source->value().toList() : QVariantList();
    // The watcher also speaks when only its loading changes (a refresh
    // under way keeps the list): the rows, and the place in them, stay.
    if (transactions.size() == m_transactions.size() &&
        transactions.constData() == m_transactions.constData())
        return;
    // Qt lists share their storage when copied, which is why the same size and address mean the
    // same list. Keeping this copy also holds the old storage alive, so a newly loaded list cannot
    // land at the same address and be taken for it.
    m_transactions = transactions;
    regroup();
}

// Uses its arguments and no member, which is what allows regroup to run it on another thread.
QList<FinanceTransactionsModel::Row> FinanceTransactionsModel::rowsOf(const QVariantList &transactions,
                                                                      const QString &filtre) {
    QList<Row> rows;
    rows.reserve(transactions.size());
    // Flattens the groups: days of 3 and 2 transactions become 5 rows, each carrying its day's
    // text. The groups belong to this loop alone, so their maps are moved out, not copied.
    for (Finance::DayGroup &group : Finance::grouped(transactions, filtre))
        for (QVariantMap &transaction : group.items)
            rows.append(Row{group.day, std::move(transaction)});
    return rows;
}

void FinanceTransactionsModel::regroup() {
    // Taken on each call, including those grouped in place, so a worker still busy with an older
    // list is outdated at once. If run 4 is under way when the filter changes, run 5 begins and
    // the result of 4 is thrown away.
    const quint64 generation = ++m_generation;
    // A busy month (thousands of transactions, each date read) is grouped
    // on a worker; the rows shown stay until the new ones are in. The last
    // list or filter asked for wins.
    constexpr qsizetype kGroupedInPlace = 200;
    // Up to and including 200 transactions the new rows are shown before this returns; from 201 on
    // they arrive later.
    if (m_transactions.size() <= kGroupedInPlace) {
        show(rowsOf(m_transactions, m_filtre));
        return;
    }
    // Owned by the model, so it is destroyed with it and its signal cannot reach a model that is
    // gone.
    auto *grouping = new QFutureWatcher<QList<Row>>(this);
    // Connected before setFuture, so that even a very quick run has its finish heard. The watcher
    // is released whether its result is used or not.
    connect(grouping, &QFutureWatcherBase::finished, this, [this, grouping, generation] {
        grouping->deleteLater();
        if (generation == m_generation)
            show(grouping->result());
    });
    // The run gets its own copies of the list and the filter, so later changes to the members do
    // not disturb it.
    grouping->setFuture(QtConcurrent::run(&FinanceTransactionsModel::rowsOf, m_transactions, m_filtre));
}

void FinanceTransactionsModel::show(QList<Row> rows) {
    // Compared before the move below, which replaces the old rows and their count.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    // The cached texts are keyed by row number and must go with the rows they describe; one left
    // behind would show another transaction's label and amount.
    m_tiles.clear();
    endResetModel();
    if (countChanges)
        emit countChanged();
}

AddTransactionForm::AddTransactionForm(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()) {}

QVariantList AddTransactionForm::categories() const {
    if (m_type == QStringLiteral("SORTIE"))
        return {QVariantMap{{"key", "depense"}, {"label", "Dépense"}},
                QVariantMap{{"key", "salaire"}, {"label", "Salaire"}}};
    return {QVariantMap{{"key", "acompte"}, {"label", "Acompte"}},
            QVariantMap{{"key", "solde"}, {"label", "Solde"}}};
}

// Checks the stored choice against the categories of the current type. With type "SORTIE" and
// "acompte" stored, it answers "depense", so saveNow sends a category that fits the type. Taking
// the first entry relies on both lists being non-empty.
QString AddTransactionForm::categorie() const {
    for (const QVariant &c : categories())
        if (c.toMap().value(QStringLiteral("key")) == m_categorie)
            return m_categorie;
    return categories().first().toMap().value(QStringLiteral("key")).toString();
}

void AddTransactionForm::setCategorie(const QString &categorie) {
    m_categorie = categorie;
    emit changed();
}

void AddTransactionForm::setMode(const QString &mode) {
    m_mode = mode;
    emit changed();
}

// Each key is also known to Finance::modeLabel with the same label, so a mode reads alike in this
// form and in the list.
QVariantList AddTransactionForm::modes() {
    return {QVariantMap{{"key", "wave"}, {"label", "Wave"}},
            QVariantMap{{"key", "orange_money"}, {"label", "Orange Money"}},
            QVariantMap{{"key", "mtn"}, {"label", "MTN Money"}},
            QVariantMap{{"key", "especes"}, {"label", "Espèces"}},
            QVariantMap{{"key", "virement"}, {"label", "Virement"}}};
}

QDate AddTransactionForm::lastDay() const {
    // Up to the day the clock reaches 24 hours from now: tomorrow.
    return QDateTime::currentDateTime().addSecs(24 * 3600).date();
}

QString AddTransactionForm::dateText() const {
    return Formats::formatDate(m_date, QStringLiteral("dd MMMM yyyy"));
}

void AddTransactionForm::setType(const QString &type) {
    // Any text other than "SORTIE" becomes "ENTREE". The category is reset to the first one of the
    // new type, so a choice made for the other type does not linger.
    m_type = type == QStringLiteral("SORTIE") ? type : QStringLiteral("ENTREE");
    m_categorie = m_type == QStringLiteral("SORTIE") ? QStringLiteral("depense") : QStringLiteral("acompte");
    emit changed();
}

void AddTransactionForm::pickDay(const QDate &day) {
    // An invalid date is ignored and the earlier one kept. A valid one is stored as local
    // midnight, replacing any time of day held before.
    if (!day.isValid())
        return;
    m_date = QDateTime(day, QTime(0, 0));
    emit changed();
}

// The parameters are taken by value because a coroutine keeps its own copies across a wait, while
// references could point to texts the caller has since destroyed.
QCoro::Task<void> AddTransactionForm::saveNow(QString libelle, QString montant, QVariant notes) {
    if (m_saving || !m_saisie.libre() || !m_container)
        co_return;
    if (libelle.trimmed().isEmpty() || montant.trimmed().isEmpty()) {
        Shell::instance()->showSnack(QStringLiteral("Libellé et montant requis"), 4000, true);
        co_return;
    }
    // From here on each way out of the try block must call rendre: after a send, after an ended
    // session and after any other failure.
    std::optional<SaisieUnique::Envoi> envoi = m_saisie.prendre();
    if (!envoi)
        co_return;
    // The sheet and the container can each be destroyed during the wait. They are watched
    // separately, so the ledger can still be refreshed when only the sheet is gone.
    QPointer<AddTransactionForm> self(this);
    const QPointer<ProviderContainer> container(m_container);
    m_saving = true;
    emit changed();
    const std::optional<QString> noteText =
        notes.isValid() && !notes.isNull() ? std::optional<QString>(notes.toString()) : std::nullopt;
    QString failure;
    QString queued; // what to tell of a transaction kept for later
    bool sessionOver = false;
    try {
        // Built inside the try because it throws for an unreadable amount; the message then
        // reaches the user by the same path as a failed send. The form's members are read here,
        // before the wait, and not directly after it.
        const QJsonObject body =
            Finance::transactionBody(libelle, m_type, categorie(), montant, m_mode, m_date, noteText);
        OfflineQueue *queue = m_container->notifier<OfflineQueue>();
        const QString label = QStringLiteral("Transaction ") + libelle.trimmed();
        const SendResult result = co_await queue->sendOrQueue(QStringLiteral("/vovad/finance/transactions"),
                                                              body, QStringLiteral("finance"), label);
        if (result.queued)
            queued = result.queuedText(QStringLiteral("Transaction"));
        envoi->rendre();
    } catch (const SessionEndedError &) {
        // Its session ended meanwhile: the queue keeps it for its own
        // account, and whoever is signed in now is told nothing of it.
        envoi->rendre(std::current_exception());
        sessionOver = true;
    } catch (...) {
        envoi->rendre(std::current_exception());
        failure = inlineFailureText(failureText(std::current_exception()));
    }
    // Placed before the check on self so that a sheet closed meanwhile still has its write shown.
    // The failure text is empty after a send, a queued transaction or an ended session.
    if (failure.isEmpty())
        ledgerChanged(container);
    if (!self)
        co_return;
    // Released before the outcome is handled, so the form can be used again after a failure as
    // well.
    self->m_saving = false;
    emit self->changed();
    // Ends quietly: no message is shown and saved is not emitted.
    if (sessionOver)
        co_return;
    if (!failure.isEmpty()) {
        Shell::instance()->showSnack(QStringLiteral("Erreur : ") + failure, 4000, true);
        co_return;
    }
    // A queued transaction counts as saved: the user is told it is kept, and the signal below goes
    // out as it does after a direct send.
    if (!queued.isEmpty())
        Shell::instance()->showSnack(queued);
    emit self->saved();
}

TransactionDeleter::TransactionDeleter(QObject *parent)
    : QObject(parent), m_container(ProviderContainer::current()) {}

QCoro::Task<void> TransactionDeleter::removeNow(QString id) {
    // One deletion at a time: a second press while the first runs is ignored.
    if (m_deleting || !m_container)
        co_return;
    // As in saveNow, both pointers are taken before the wait, and the members are reached through
    // self afterwards.
    QPointer<TransactionDeleter> self(this);
    const QPointer<ProviderContainer> container(m_container);
    m_deleting = true;
    emit changed();
    QString failure;
    try {
        ApiClient *api = m_container->notifier<ApiClient>();
        const QString path = apiPath({"/vovad/finance/transactions/", pathId(id)});
        // Goes straight to the API client and not through the offline queue, so a deletion that
        // throws is reported and not kept for later.
        co_await api->del(path);
    } catch (...) {
        failure = inlineFailureText(failureText(std::current_exception()));
    }
    // Done even when the deleter is gone, so the deleted transaction leaves the lists and totals
    // on show.
    if (failure.isEmpty())
        ledgerChanged(container);
    if (!self)
        co_return;
    // Cleared on success and failure alike, so a failed deletion can be tried again; the deleted
    // signal is kept for success.
    self->m_deleting = false;
    emit self->changed();
    if (!failure.isEmpty()) {
        Shell::instance()->showSnack(QStringLiteral("Erreur : ") + failure, 4000, true);
        co_return;
    }
    emit self->deleted();
}
