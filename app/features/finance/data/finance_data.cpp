/*
 * Loads a month or a year of the ledger through the cached GET and turns its loosely typed records
 * into labels, local dates, day groups and chart figures. The loaders at the end read their period
 * from the provider's argument, so monthArg and monthOf must stay each other's inverse: one writes
 * the key, the other splits it before the query is built. The month loaders throw when the answer
 * has the wrong shape, while the year loader turns a failed month into zeros. In the other
 * direction, transactionBody builds what is sent, or throws before there is anything to send.
 */
#include "finance_data.h"

#include <QJsonArray>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <stdexcept>

#include <QCoro/QCoroFuture>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/offline/offline_queue.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"

namespace Finance {

// The month is not padded: (2026, 3) gives "2026-3". Loading and invalidating must both build the
// key here, or they would name different entries.
QVariant monthArg(int annee, int mois) {
    return QStringLiteral("%1-%2").arg(annee).arg(mois);
}

std::pair<int, int> monthOf(const QVariant &arg) {
    const QStringList parts = arg.toString().split(QLatin1Char('-'));
    // Only the number of parts is checked. "2026-3" gives {2026, 3}; a part that is not a number
    // reads as 0, as toInt does.
    if (parts.size() != 2)
        throw ProgrammingError("mois de finance invalide");
    return {parts.at(0).toInt(), parts.at(1).toInt()};
}

namespace {
QString labelFrom(const QHash<QString, QString> &table, const QVariant &key) {
    // The test is on the type, so a missing key or a JSON null gets the dash, while an unknown
    // string falls through to the table's default and comes back unchanged.
    if (key.typeId() != QMetaType::QString)
        return QStringLiteral("—");
    return table.value(key.toString(), key.toString());
}
} // namespace

QString categorieLabel(const QVariant &key) {
    static const QHash<QString, QString> labels{
        {"acompte", "Acompte"}, {"solde", "Solde"},         {"depense", "Dépense"},
        {"salaire", "Salaire"}, {"vente_pos", "Vente POS"}, {"reservation", "Réservation"},
        {"loyer", "Loyer"},     {"materiel", "Matériel"},   {"autre", "Autre"}};
    return labelFrom(labels, key);
}

QString modeLabel(const QVariant &key) {
    static const QHash<QString, QString> labels{{"wave", "Wave"},         {"orange_money", "Orange Money"},
                                                {"mtn", "MTN Money"},     {"especes", "Espèces"},
                                                {"virement", "Virement"}, {"mobile_money", "Mobile Money"},
                                                {"carte", "Carte"},       {"cheque", "Chèque"}};
    return labelFrom(labels, key);
}

bool isEntree(const QVariantMap &transaction) {
    // Only the exact text "SORTIE" is money out. The filter in grouped compares the type itself,
    // so a transaction without one counts as an entry here but is listed under "TOUTES" alone.
    return transaction.value(QStringLiteral("type")).toString() != QStringLiteral("SORTIE");
}

std::optional<QDateTime> dateOf(const QVariantMap &transaction) {
    QVariant value = transaction.value(QStringLiteral("datePaiement"));
    // The fallback looks at the type, not the content: a "datePaiement" that is text but does not
    // parse gives no date, and "createdAt" is not tried.
    if (value.typeId() != QMetaType::QString)
        value = transaction.value(QStringLiteral("createdAt"));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // The conversion decides the day a transaction is listed under: "2026-03-31T23:30:00Z" on a
    // device one hour ahead of UTC becomes 1 April, 00:30.
    return parsed.timeSpec() == Qt::LocalTime ? parsed : parsed.toLocalTime();
}

QString dayText(const QDateTime &local) {
    return Formats::formatDate(local, QStringLiteral("dd MMMM yyyy"));
}

QList<DayGroup> grouped(const QVariantList &transactions, const QString &filter) {
    QList<DayGroup> groups;
    // Maps a day's text to its position in groups. A position stays right when the list grows,
    // where a pointer or reference to a group could dangle after an append.
    QHash<QString, qsizetype> indexOf;
    QHash<QDate, QString> dayTexts; // a month has a few dozen days, and thousands of transactions
    const bool all = filter == QStringLiteral("TOUTES");
    for (const QVariant &element : transactions) {
        QVariantMap transaction = element.toMap();
        if (!all && transaction.value(QStringLiteral("type")) != filter)
            continue;
        const std::optional<QDateTime> at = dateOf(transaction);
        QString day = QStringLiteral("Date inconnue");
        if (at) {
            // Formatting runs once per distinct date; later transactions of the same date reuse
            // the text.
            auto text = dayTexts.constFind(at->date());
            if (text == dayTexts.cend())
                text = dayTexts.insert(at->date(), dayText(*at));
            day = *text;
        }
        auto found = indexOf.constFind(day);
        // First sight of a day opens its group at the end, so days A, B, A give two groups, A then
        // B, with both A transactions in the first.
        if (found == indexOf.cend()) {
            found = indexOf.insert(day, groups.size());
            groups.append(DayGroup{day, {}});
        }
        // Appended where it stands: a day's list is never copied.
        groups[*found].items.append(std::move(transaction));
    }
    return groups;
}

double figure(const QVariantMap &summary, const QString &key) {
    const QVariant value = summary.value(key);
    bool ok = false;
    const double number = value.toDouble(&ok);
    return (ok && value.typeId() != QMetaType::QString && value.typeId() != QMetaType::Bool) ? number : 0.0;
}

QString compact(double value) {
    // The largest unit is tested first: 1500000 gives "1.5M", 40400 is 40.4 thousand and gives
    // "40K", 999 stays "999". QString::number ignores the locale, so the decimal mark is a point.
    if (value >= 1000000)
        return QString::number(value / 1000000, 'f', 1) + QLatin1Char('M');
    if (value >= 1000)
        return QString::number(std::round(value / 1000), 'f', 0) + QLatin1Char('K');
    return QString::number(std::round(value), 'f', 0);
}

double chartTop(const QVariantList &months) {
    // Starting at 1 keeps the scale above zero for an empty year or one of zeros. With a largest
    // figure of 200000 the result is 260000.
    double top = 1;
    for (const QVariant &month : months) {
        const QVariantMap summary = month.toMap();
        top = std::max(
            {top, figure(summary, QStringLiteral("entrees")), figure(summary, QStringLiteral("sorties"))});
    }
    return top * 1.3;
}

QJsonObject transactionBody(const QString &libelle, const QString &type, const QString &categorie,
                            const QString &montant, const QString &modePaiement,
                            const QDateTime &datePaiement, const std::optional<QString> &notes) {
    // The one reading of a typed amount: whole FCFA, thousands grouped or not.
    const NombreSaisi lu = lireMontantSaisi(montant);
    // An unreadable amount stops here, before any body exists. The reader's own message is
    // preferred, with a general one when it gives none.
    if (!lu.valeur)
        throw std::invalid_argument(
            (lu.erreur.isEmpty() ? QStringLiteral("Montant invalide") : lu.erreur).toStdString());
    const double amount = double(*lu.valeur);
    QJsonObject body;
    body.insert(QLatin1String("libelle"), libelle.trimmed());
    body.insert(QLatin1String("type"), type);
    body.insert(QLatin1String("categorie"), categorie);
    body.insert(QLatin1String("montant"), amount);
    body.insert(QLatin1String("modePaiement"), modePaiement);
    // Sent in UTC and turned back to local time by dateOf. Midnight on 5 March, one hour ahead of
    // UTC, travels as 2026-03-04T23:00:00.000Z and is listed under 5 March again.
    body.insert(QLatin1String("datePaiement"), datePaiement.toUTC().toString(Qt::ISODateWithMs));
    // No notes leaves the field out of the body; notes that are present but blank are sent as an
    // empty text.
    if (notes)
        body.insert(QLatin1String("notes"), notes->trimmed());
    return body;
}

} // namespace Finance

namespace {
QueryParams monthQuery(int annee, int mois) {
    QueryParams query;
    query.insert(QStringLiteral("mois"), QString::number(mois));
    query.insert(QStringLiteral("annee"), QString::number(annee));
    return query;
}

// A transaction kept for later is in the ledger once the queue sent it:
// the month on show is read again then, its screen open or not.
void listenToTheQueue(ProviderRef &ref) {
    if (OfflineQueue *queue = ref.container()->notifier<OfflineQueue>())
        ref.listen(queue, &OfflineQueue::settled);
}

// The key, the queue and the client are all taken from ref before the co_await, and nothing
// touches ref after it. The two other loaders keep the same order.
QCoro::Task<QVariant> loadSummary(ProviderRef &ref) {
    listenToTheQueue(ref);
    const auto [annee, mois] = Finance::monthOf(ref.arg());
    ApiClient *api = ref.container()->notifier<ApiClient>();
    const QJsonValue answer =
        co_await api->getCached(QStringLiteral("/vovad/finance/summary"), monthQuery(annee, mois));
    // Throwing makes the load fail visibly; an empty map would read as a month with zero income
    // and expenses.
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Résumé du mois : réponse inattendue du serveur"));
    co_return answer.toObject().toVariantMap();
}

// Runs on a worker thread, so it may use nothing but its argument. The reserved size is an upper
// bound, since elements that are not objects are dropped.
QVariantList objectMaps(const QJsonArray &answer) {
    QVariantList out;
    out.reserve(answer.size());
    for (const QJsonValue &element : answer)
        if (element.isObject())
            out.append(element.toObject().toVariantMap());
    return out;
}

QCoro::Task<QVariant> loadTransactions(ProviderRef &ref) {
    listenToTheQueue(ref);
    const auto [annee, mois] = Finance::monthOf(ref.arg());
    ApiClient *api = ref.container()->notifier<ApiClient>();
    const QJsonValue answer =
        co_await api->getCached(QStringLiteral("/vovad/finance/transactions"), monthQuery(annee, mois));
    if (!answer.isArray())
        throw FormatError(QStringLiteral("Transactions : réponse inattendue du serveur"));
    // A busy month is thousands of records: made into maps on a worker.
    const QVariantList out = co_await QtConcurrent::run(objectMaps, answer.toArray());
    co_return out;
}

QVariantMap zeros() {
    return QVariantMap{
        {QStringLiteral("entrees"), 0}, {QStringLiteral("sorties"), 0}, {QStringLiteral("net"), 0}};
}

// One month of the year: its own failure reads as an empty month.
QCoro::Task<QVariant> oneMonth(ApiClient *api, int annee, int mois) {
    // Catching everything here lets loadYear await each month without a try of its own. An answer
    // that is not an object also falls through to the zeros.
    try {
        const QJsonValue answer =
            co_await api->getCached(QStringLiteral("/vovad/finance/summary"), monthQuery(annee, mois));
        if (answer.isObject())
            co_return answer.toObject().toVariantMap();
    } catch (...) {
    }
    co_return zeros();
}

// The twelve requests go out together: the chart waits for the slowest,
// not for twelve in a row.
QCoro::Task<QVariant> loadYear(ProviderRef &ref) {
    listenToTheQueue(ref);
    const int annee = ref.arg().toInt();
    ApiClient *api = ref.container()->notifier<ApiClient>();
    // A QCoro task starts running when it is called, so filling this vector is what sends the
    // requests. The vector also keeps the tasks alive until they are awaited.
    std::vector<QCoro::Task<QVariant>> months;
    months.reserve(12);
    for (int mois = 1; mois <= 12; ++mois)
        months.push_back(oneMonth(api, annee, mois));
    QVariantList year;
    // Awaited in calendar order whatever order the answers arrive in, so index 0 is January and
    // index 11 is December.
    for (QCoro::Task<QVariant> &month : months)
        year.append(co_await month);
    co_return year;
}
} // namespace

// A const at namespace scope is local to its file by default. The extern declarations in the
// header give these three external linkage, so that include has to stay.
const ProviderDef financeSummaryProvider(QStringLiteral("financeSummaryProvider"), loadSummary);
const ProviderDef financeTransactionsProvider(QStringLiteral("financeTransactionsProvider"),
                                              loadTransactions);
const ProviderDef annualSummaryProvider(QStringLiteral("annualSummaryProvider"), loadYear);
