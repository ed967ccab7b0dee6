/*
 * Turns a reservation record, a map read by key, into the strings, rows and small maps that the
 * QML shows. The helpers read single values and build labelled rows; the class methods assemble
 * them into cards, headers, sections and payment lists, with a dash or an empty string for what is
 * missing. No method keeps anything of a record between calls. The reload methods return nothing:
 * they invalidate the providers, which then read the back end or the offline queue again.
 */
#include "reservations_ui.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

#include "core/money/money_split.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/url_opener.h"
#include "core/services/documents/whatsapp.h"
#include "core/shell.h"
#include "core/theme/formats.h"
#include "reservation_record.h"
#include "reservations_providers.h"

using namespace ReservationRecord;

namespace {
const QString kDash = QStringLiteral("—");

// The code is what a payment record holds and is compared as Latin-1; the label has accents, so it
// must be read as UTF-8.
struct Mode {
    const char *code;
    const char *label;
};
const Mode kModes[] = {{"especes", "Espèces"},
                       {"virement", "Virement"},
                       {"mobile_money", "Mobile Money"},
                       {"carte", "Carte"},
                       {"cheque", "Chèque"}};

// A missing key, or a value that is not a map, gives an empty map, so a nested read such as the
// client's name needs no check for a missing client.
QVariantMap mapOf(const QVariantMap &record, const char *key) {
    return record.value(QLatin1String(key)).toMap();
}

// The dash is only the default: callers pass an empty fallback where they test for a missing text
// or want it left blank.
QString textOf(const QVariantMap &record, const char *key, const QString &fallback = kDash) {
    return text(record.value(QLatin1String(key)), fallback);
}

// Gives an empty string when the value does not read as a date; addDateRow, paiements and
// staffInvitation test for that to leave the date out. The patterns are read as UTF-8 because some
// hold characters outside ASCII, such as the middle dot.
QString formatted(const QVariant &value, const char *pattern) {
    const auto at = moment(value);
    return at ? Formats::formatDate(*at, QString::fromUtf8(pattern)) : QString();
}

QVariantMap row(const QString &label, const QString &value, bool highlight = false) {
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("highlight"), highlight}};
}

QVariantMap section(const QString &title, const QVariantList &rows) {
    return {{QStringLiteral("title"), title}, {QStringLiteral("rows"), rows}};
}

// A date row shows only when the date reads as one.
void addDateRow(QVariantList &rows, const QString &label, const QVariant &value) {
    const QString shown = formatted(value, "dd MMM yyyy · HH:mm");
    if (!shown.isEmpty())
        rows.append(row(label, shown));
}

QVariantList evenementRows(const QVariantMap &record) {
    // Read with an empty fallback so that a missing type shows the dash instead of going through
    // typeLabel.
    const QString type = textOf(record, "typeEvenement", QString());
    QVariantList rows{
        row(QStringLiteral("Type"), type.isEmpty() ? kDash : typeLabel(type)),
        row(QStringLiteral("Nom"), textOf(record, "nomEvenement")),
        row(QStringLiteral("Invités"),
            QString::number(ReservationMap::count(record.value(QStringLiteral("nbInvites")))) +
                QStringLiteral(" personnes")),
    };
    addDateRow(rows, QStringLiteral("Début"), record.value(QStringLiteral("dateDebut")));
    addDateRow(rows, QStringLiteral("Fin"), record.value(QStringLiteral("dateFin")));
    // The presence of the key decides, not its content: a record with empty notes still gets the
    // row, one without the key does not.
    if (record.contains(QStringLiteral("notes")))
        rows.append(row(QStringLiteral("Notes"), textOf(record, "notes", QString())));
    return rows;
}

QVariantList clientRows(const QVariantMap &client) {
    QVariantList rows{row(QStringLiteral("Nom"), textOf(client, "nom")),
                      row(QStringLiteral("Téléphone"), textOf(client, "telephone"))};
    if (client.contains(QStringLiteral("email")))
        rows.append(row(QStringLiteral("Email"), textOf(client, "email", QString())));
    return rows;
}

// A total of 500000 with a deposit of 150000 leaves 350000 to pay; with a deposit of 520000 the
// balance shows as -20000.
QVariantList financeRows(const QVariantMap &record) {
    const double total = number(record.value(QStringLiteral("montantTotal")));
    const double acompte = number(record.value(QStringLiteral("acompteVerse")));
    const double caution = number(record.value(QStringLiteral("cautionVersee")));
    // The balance is the total less the deposit, as on the contract, the
    // invoice and the dashboard's awaited balances. The payments of the
    // Paiements tab do not enter it: a deposit is often recorded there too,
    // and nothing tells the two apart. Not clamped: a deposit above the
    // total shows as a negative balance.
    QVariantList rows{row(QStringLiteral("Total"), Formats::money(total), true),
                      row(QStringLiteral("Acompte versé"), Formats::money(acompte)),
                      row(QStringLiteral("Reste à payer"),
                          Formats::money(double(MoneySplit::byAmount(total, acompte).rest)))};
    // The row appears only for an amount above zero, and that amount stays out of the balance.
    if (caution > 0)
        rows.append(row(QStringLiteral("Caution versée"), Formats::money(caution)));
    return rows;
}

// Offers every status but the current one, in the order of statuts(): a confirmed reservation gets
// OPTION, TERMINE and ANNULE. A status outside the four matches none of them, so all four are
// offered.
QVariantList statutButtons(const QString &current) {
    QVariantList buttons;
    for (const QString &statut : statuts())
        if (statut != current)
            buttons.append(QVariantMap{{QStringLiteral("statut"), statut},
                                       {QStringLiteral("label"), statutLabel(statut)}});
    return buttons;
}

// A value that is not a string, a missing one included, gives the dash. A code absent from kModes
// is shown as it stands, so a new mode on the back end stays readable before it has a label here.
QString modeLabel(const QVariant &mode) {
    if (mode.typeId() != QMetaType::QString)
        return kDash;
    for (const Mode &m : kModes)
        if (mode.toString() == QLatin1String(m.code))
            return QString::fromUtf8(m.label);
    return mode.toString();
}

// "staff_" and the reference in lower case, kept to a–z and 0–9.
QString staffLogin(const QVariantMap &record) {
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]"));
    // Lower case must come before the removal, since the pattern drops capitals: "RES-12/A" gives
    // "staff_res12a", where the other order would keep only "12". The prefix is added last and so
    // keeps its underscore. A record without a reference gives "staff_ref".
    return QStringLiteral("staff_") + textOf(record, "reference", QStringLiteral("REF")).toLower().remove(outside);
}

} // namespace

// Built on the first call and kept until the process ends; there is no matching delete.
ReservationsUi *ReservationsUi::instance() {
    static ReservationsUi *shared = new ReservationsUi();
    return shared;
}

ReservationsUi *ReservationsUi::create(QQmlEngine *, QJSEngine *) {
    // The QML engine takes ownership of what a singleton's create() returns and would delete it on
    // shutdown. The instance is shared with C++ callers and other engines, so it is marked as
    // owned by C++ before it is handed over.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

QVariantList ReservationsUi::filters() {
    QVariantList out{QVariantMap{{QStringLiteral("key"), QStringLiteral("all")},
                                 {QStringLiteral("label"), QStringLiteral("Toutes")}}};
    // Paired with statuts() by position, so both must keep the same order and length. These are
    // plural headings for the filter, separate from the words of statutLabel.
    const char *labels[] = {"Option", "Confirmées", "Terminées", "Annulées"};
    const QStringList values = statuts();
    for (int i = 0; i < values.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("key"), values[i]},
                               {QStringLiteral("label"), QString::fromUtf8(labels[i])}});
    return out;
}

// An empty key and "all" both give an invalid variant, which loadReservations reads as an empty
// status and so sends no "statut" in the query. Any other key is passed on as the status itself.
QVariant ReservationsUi::filterArg(const QString &key) {
    return key.isEmpty() || key == QLatin1String("all") ? QVariant() : QVariant(key);
}

QVariantMap ReservationsUi::card(const QVariantMap &record) {
    const bool pending = record.value(QStringLiteral("_pending")).toBool();
    // Refusal counts only for a row that is still pending. The label and colour below then test
    // refused first, pending second and the status last, so a queued booking whose status is
    // OPTION reads "À synchroniser" in gold, not "Option".
    const bool refused = pending && record.value(QStringLiteral("_refusee")).toBool();
    const QString statut = statutOf(record);
    const int badges = ReservationMap::count(mapOf(record, "_count").value(QStringLiteral("badges")));
    return {
        {QStringLiteral("id"), textOf(record, "id", QString())},
        {QStringLiteral("reference"), textOf(record, "reference")},
        {QStringLiteral("title"), textOf(record, "nomEvenement")},
        {QStringLiteral("client"), textOf(mapOf(record, "client"), "nom")},
        {QStringLiteral("pending"), pending},
        {QStringLiteral("refused"), refused},
        {QStringLiteral("statutLabel"), refused   ? QStringLiteral("Refusée — à corriger")
                                        : pending ? QStringLiteral("À synchroniser")
                                                  : statutLabel(statut)},
        {QStringLiteral("statutColor"), refused   ? QStringLiteral("error")
                                        : pending ? QStringLiteral("gold")
                                                  : statutColor(statut)},
        {QStringLiteral("typeIcon"), typeIcon(textOf(record, "typeEvenement", QString()))},
        {QStringLiteral("date"), formatted(record.value(QStringLiteral("dateDebut")), "dd MMM yyyy")},
        {QStringLiteral("invites"),
         QString::number(ReservationMap::count(record.value(QStringLiteral("nbInvites")))) +
             QStringLiteral(" inv.")},
        {QStringLiteral("badges"),
         badges > 0 ? QString::number(badges) + QStringLiteral(" badges") : QString()},
        {QStringLiteral("montant"), Formats::money(number(record.value(QStringLiteral("montantTotal"))))},
        {QStringLiteral("espace"), textOf(mapOf(record, "espace"), "nom")},
    };
}

// Unlike the card, the label and colour stay those of the status even for a queued record; the
// pending and sent flags let the screen tell the difference. "_envoyee" is set by loadQueued when
// the queue no longer holds the write.
QVariantMap ReservationsUi::header(const QVariantMap &record) {
    const QString statut = statutOf(record);
    return {
        {QStringLiteral("reference"), textOf(record, "reference")},
        {QStringLiteral("client"), textOf(mapOf(record, "client"), "nom")},
        {QStringLiteral("espace"), textOf(mapOf(record, "espace"), "nom")},
        {QStringLiteral("statutLabel"), statutLabel(statut)},
        {QStringLiteral("statutColor"), statutColor(statut)},
        {QStringLiteral("pending"), record.value(QStringLiteral("_pending")).toBool()},
        {QStringLiteral("sent"), record.value(QStringLiteral("_envoyee")).toBool()},
    };
}

QVariantMap ReservationsUi::infos(const QVariantMap &record) {
    const QVariantMap espace = mapOf(record, "espace");
    const QVariantList sections{
        section(QStringLiteral("Événement"), evenementRows(record)),
        section(QStringLiteral("Client"), clientRows(mapOf(record, "client"))),
        section(QStringLiteral("Espace"), {row(QStringLiteral("Nom"), textOf(espace, "nom")),
                                           row(QStringLiteral("Commune"), textOf(espace, "commune"))}),
        section(QStringLiteral("Finances"), financeRows(record)),
    };
    return {{QStringLiteral("sections"), sections},
            {QStringLiteral("statutButtons"), statutButtons(statutOf(record))}};
}

QVariantList ReservationsUi::paiements(const QVariantMap &record) {
    QVariantList out;
    for (const QVariant &item : record.value(QStringLiteral("transactions")).toList()) {
        // An entry that is not a map is skipped, so the list can be shorter than the record's
        // transactions.
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap payment = item.toMap();
        // The creation date stands in only when the "datePaiement" key is absent. If the key is
        // there but its value does not read as a date, the subtitle carries the payment mode
        // alone.
        const QVariant date = payment.contains(QStringLiteral("datePaiement"))
                                  ? payment.value(QStringLiteral("datePaiement"))
                                  : payment.value(QStringLiteral("createdAt"));
        QString subtitle = modeLabel(payment.value(QStringLiteral("modePaiement")));
        // A date that does not read is left out rather than shown wrong.
        const QString shown = formatted(date, "dd MMM · HH:mm");
        if (!shown.isEmpty())
            subtitle += QStringLiteral(" · ") + shown;
        out.append(QVariantMap{{QStringLiteral("title"), textOf(payment, "libelle")},
                               {QStringLiteral("subtitle"), subtitle},
                               {QStringLiteral("montant"),
                                Formats::money(number(payment.value(QStringLiteral("montant"))))}});
    }
    return out;
}

QVariantList ReservationsUi::modes() {
    QVariantList out;
    for (const Mode &m : kModes)
        out.append(QVariantMap{{QStringLiteral("code"), QString::fromLatin1(m.code)},
                               {QStringLiteral("label"), QString::fromUtf8(m.label)}});
    return out;
}

QVariantList ReservationsUi::typeOptions() {
    // The namespace must be spelled out: inside the class the bare name finds this method first,
    // and it would call itself without end.
    return ReservationRecord::typeOptions();
}

// Builds the message line by line, with empty strings as blank lines. The asterisks and
// underscores are WhatsApp's own marks for bold and italic, so they must stay tight against the
// words they enclose.
QString ReservationsUi::staffInvitation(const QVariantMap &record, const QString &code) {
    const QString date = formatted(record.value(QStringLiteral("dateDebut")), "dd MMM yyyy 'à' HH:mm");
    QStringList lines{
        QStringLiteral("*Invitation Personnel – Zelka Ridad*"),
        QString(),
        QStringLiteral("Bonjour,"),
        QString(),
        QStringLiteral("Vous êtes invité(e) à rejoindre l'équipe pour :"),
        QStringLiteral("*Événement :* ") + textOf(record, "nomEvenement", QStringLiteral("l'événement")),
        QStringLiteral("*Lieu :* ") + textOf(mapOf(record, "espace"), "nom"),
    };
    // The date line goes in only when the start reads as a date; the rest of the message does not
    // depend on it.
    if (!date.isEmpty())
        lines.append(QStringLiteral("*Date :* ") + date);
    lines += QStringList{QString(),
                         QStringLiteral("*Identifiants provisoires*"),
                         QStringLiteral("Login : ") + staffLogin(record),
                         QStringLiteral("Code PIN : ") + code,
                         QString(),
                         QStringLiteral("Présentez ces identifiants à l'entrée le jour J."),
                         QString(),
                         QStringLiteral("_Zelka Vovad_")};
    return lines.join(QLatin1Char('\n'));
}

QString ReservationsUi::newStaffCode() {
    QString code;
    // Digits are drawn one at a time, bounded(10) giving 0 to 9 with 10 excluded. The code is
    // built as text from the start, so "004217" needs no padding.
    for (int i = 0; i < 6; ++i)
        code.append(QChar(u'0' + QRandomGenerator::system()->bounded(10)));
    return code;
}

void ReservationsUi::inviteStaff(const QVariantMap &record) {
    // Neither the login nor the code is kept: each tap draws a new code.
    openWhatsApp(whatsAppUrl(QString(), staffInvitation(record, newStaffCode())),
                 QStringLiteral("WhatsApp non disponible sur cet appareil"));
}

// The key goes through filterArg so that the argument matches the one the screen watches with;
// "all" would otherwise be taken for a status. Without a current container nothing happens.
void ReservationsUi::reloadList(const QString &filterKey) {
    if (auto *container = ProviderContainer::current())
        container->invalidate(reservationsProvider, filterArg(filterKey));
}

void ReservationsUi::reloadDetail(const QString &id) {
    auto *container = ProviderContainer::current();
    if (!container)
        return;
    // The record and its badges are keyed by the same id. The badges provider is looked up by name
    // because it may not be registered, in which case only the record is reloaded.
    container->invalidate(reservationDetailProvider, id);
    // The guest badges hang on the reservation too, in the builds that have them.
    if (const ProviderDef *badges = ProviderDef::byName(QStringLiteral("badgesProvider")))
        container->invalidate(*badges, id);
}
