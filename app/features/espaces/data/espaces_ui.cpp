/*
 * Turns space records, as the providers deliver them, into maps and lists of ready-made texts,
 * icon names and tones for QML. The EspaceRecord helpers read the record fields, the local tables
 * map back-end codes to labels and icons with a fallback for unknown codes, and the form rules and
 * calendar sums are handed to EspaceBodies and EspaceCalendar. The display methods keep no state
 * between calls: each result depends on the arguments, plus today's date for a month page. The
 * reload methods invalidate provider entries in the current container, and one shared instance
 * serves both QML and C++.
 */
#include "espaces_ui.h"

#include <QDate>

#include "core/api/api_exception.h"
#include "core/features/module_flags.h"
#include "core/json/json_numbers.h"
#include "core/theme/formats.h"
#include "core/ui/nombre_saisi.h"
#include "dataurl_image_provider.h"
#include "espace_bodies.h"
#include "espace_calendar.h"
#include "espace_record.h"
#include "espaces_providers.h"

using namespace EspaceRecord;

namespace {
QVariantMap row(const QString &icon, const QString &label, const QString &value) {
    return {{"icon", icon}, {"label", label}, {"value", value}};
}

QString orDash(const QString &text) {
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// A code missing from the table gets the building icon, the same one as "corporate", so a new type
// still shows something.
QString typeIconOf(const QString &code) {
    static const QHash<QString, QString> icons{
        {"salle_mariage", "celebration"}, {"rooftop", "sun"}, {"villa", "home"},       {"jardin", "star"},
        {"corporate", "building"},        {"club", "glass"},  {"conference", "group"}, {"culturel", "school"},
        {"maquis", "restaurant"}};
    return icons.value(code, QStringLiteral("building"));
}

// A key the back end sends as null says "not set", as an absent one does:
// no empty row for it.
bool isPresent(const QVariantMap &r, const QString &key) {
    // An absent key gives an invalid variant and a JSON null a valid one that is null; either
    // returns false. An empty string counts as present.
    const QVariant value = r.value(key);
    return value.isValid() && !value.isNull();
}

// Capacity, address and commune always have a row, with a dash when the address or commune is
// empty. Surface and quartier get a row only when the record sets them.
QVariantList placeRows(const QVariantMap &r) {
    QVariantList rows{row("group", "Capacité max", QStringLiteral("%1 personnes").arg(capaciteMax(r)))};
    if (isPresent(r, "superficie"))
        rows.append(row("grid", "Superficie", r.value("superficie").toString() + QStringLiteral(" m²")));
    rows.append(row("home", "Adresse", orDash(r.value("adresse").toString())));
    if (isPresent(r, "quartier"))
        rows.append(row("building", "Quartier", r.value("quartier").toString()));
    rows.append(row("building", "Commune", orDash(commune(r))));
    return rows;
}

QVariantList moneyRows(const QVariantMap &r) {
    // In the deposit text only "%1" is a place marker; the last percent sign has no digit after it
    // and stays as it is, so 30 reads "30%".
    return {row("wallet", "Caution", Formats::money(cautionMontant(r))),
            row("receipt", "Acompte requis", QStringLiteral("%1%").arg(acomptePourcentage(r))),
            row("close", "Annulation", QStringLiteral("%1h avant").arg(delaiAnnulationHeures(r)))};
}

QString tarifTypeLabel(const QString &code) {
    static const QHash<QString, QString> labels{{"soiree", "Soirée"},
                                                {"journee", "Journée"},
                                                {"weekend", "Week-end"},
                                                {"heure", "À l'heure"},
                                                {"forfait", "Forfait"}};
    // An unknown code is shown as it came rather than as a blank label.
    return labels.value(code, code);
}

QString tarifTone(const QString &code) {
    static const QHash<QString, QString> tones{
        {"soiree", "gold"}, {"journee", "info"}, {"weekend", "success"}, {"heure", "warning"}};
    // "forfait" has no entry of its own and takes the muted tone, as unknown codes do.
    return tones.value(code, QStringLiteral("textMuted"));
}
} // namespace

EspacesUi *EspacesUi::instance() {
    // Built at the first call and not deleted here, so the pointer stays valid for the life of the
    // program. QML gets this same object from create, which is how a signal emitted on it from C++
    // reaches the screens.
    static EspacesUi *shared = new EspacesUi();
    return shared;
}

EspacesUi *EspacesUi::create(QQmlEngine *engine, QJSEngine *) {
    // The engine takes ownership of the image provider added here. The test leaves in place one
    // already registered under that id.
    if (!engine->imageProvider(QLatin1String(DataUrlImageProvider::kId)))
        engine->addImageProvider(QLatin1String(DataUrlImageProvider::kId), new DataUrlImageProvider);
    // Without C++ ownership the engine could delete the shared object while instance() still hands
    // out its pointer.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

QVariantList EspacesUi::ofCanal(const QVariantList &records, const QString &canal) {
    QVariantList kept;
    for (const QVariant &record : records)
        if (canalOf(record.toMap()) == canal)
            kept.append(record);
    return kept;
}

int EspacesUi::countOf(const QVariantList &records, const QString &canal) {
    // Counting goes through the same filter as the list, so the number shown and the records
    // listed cannot disagree.
    return int(ofCanal(records, canal).size());
}

QVariantMap EspacesUi::card(const QVariantMap &r) {
    const QString code = typeCode(r);
    // The optional is tested for presence, not for its value: a lowest price of 0 still gives an
    // "à partir de" text, and only a record without any price gets an empty one.
    const std::optional<double> lowest = lowestPrice(r);
    QVariantMap card{{"id", id(r)},
                     {"nom", orDash(nom(r))},
                     {"subtitle", typeLabel(code) + QStringLiteral(" · ") + commune(r)},
                     {"typeIcon", typeIconOf(code)},
                     {"capacite", QStringLiteral("%1 pers.").arg(capaciteMax(r))},
                     {"reservations", QStringLiteral("%1 rés.").arg(reservationsCount(r))},
                     {"prix", lowest ? QStringLiteral("à partir de ") + Formats::money(*lowest) : QString()}};
    // The order of the tests matters: a space that is not a listing is badged as internal before
    // its online state is looked at. Each branch adds the same three badge keys, so QML can rely
    // on them being there.
    if (!isListing(r)) {
        card.insert({{"badgeLabel", "Gestion interne"}, {"badgeTone", "info"}, {"badgeIcon", "lock"}});
    } else if (isOnline(r)) {
        card.insert({{"badgeLabel", "En ligne sur Zelka"}, {"badgeTone", "success"}, {"badgeIcon", "eye"}});
    } else {
        card.insert(
            {{"badgeLabel", "Annonce hors ligne"}, {"badgeTone", "warning"}, {"badgeIcon", "eye_off"}});
    }
    return card;
}

// Unlike on the card, an empty name is passed on as it is, without a dash. The photo limit depends
// on whether the space is a listing, and "hasDescription" is true for an empty text that is not
// null.
QVariantMap EspacesUi::detail(const QVariantMap &r) {
    QVariantMap view{{"nom", nom(r)},
                     {"typeLabel", typeLabel(typeCode(r))},
                     {"reservations", QStringLiteral("%1 rés.").arg(reservationsCount(r))},
                     {"commune", commune(r)},
                     {"listing", isListing(r)},
                     {"online", isOnline(r)},
                     {"photoLimit", photoLimit(isListing(r))},
                     {"placeRows", placeRows(r)},
                     {"moneyRows", moneyRows(r)},
                     {"description", r.value("description").toString()},
                     {"hasDescription", isPresent(r, "description")},
                     {"photos", objectsOf(r, "photos")},
                     {"tarifs", objectsOf(r, "tarifs")},
                     {"equipements", objectsOf(r, "equipements")}};
    return view;
}

QVariantMap EspacesUi::tarifLine(const QVariantMap &t) {
    const QString code = t.value("type").toString();
    const double extra = t.value("prixHeureSup").toDouble();
    QStringList services;
    const QList<std::pair<QString, QString>> flags{{"inclutSon", "Son"},
                                                   {"inclutLumiere", "Lumière"},
                                                   {"inclutNettoyage", "Nettoyage"},
                                                   {"inclutSecurite", "Sécurité"},
                                                   {"inclutParking", "Parking"}};
    // Only a real boolean true counts: toBool alone would also accept the number 1 or the text
    // "true". Services come out in the order of the table above, not in that of the record.
    for (const auto &[key, label] : flags)
        if (t.value(key).typeId() == QMetaType::Bool && t.value(key).toBool())
            services.append(label);
    // When no whole number can be read within the bounds, the line falls back to 8 hours, so a
    // tariff without this key shows "· 8h incluses".
    const QVariant hours = t.value("dureesIncluses");
    return {
        {"libelle", orDash(t.value("libelle").toString())},
        {"typeLabel", tarifTypeLabel(code)},
        {"typeTone", tarifTone(code)},
        {"prix", Formats::money(t.value("prixBase").toDouble())},
        {"heures",
         QStringLiteral("· %1h incluses").arg(JsonNumbers::whole(hours, 0, Saisie::kNombreMax).valueOr(8))},
        {"extra", extra > 0 ? QStringLiteral("+ %1/h sup.").arg(Formats::money(extra)) : QString()},
        {"services", services}};
}

QVariantMap EspacesUi::equipementLine(const QVariantMap &e) {
    static const QHash<QString, QString> icons{{"mobilier", "home"},      {"sonorisation", "bell"},
                                               {"lumiere", "sun"},        {"decoration", "star"},
                                               {"cuisine", "restaurant"}, {"securite", "shield"}};
    // A quantity that is not a whole count of its range shows as 0.
    qint64 quantity = 1;
    // The available quantity wins over the total, which is used only when the first is absent or
    // null: 0 available out of 5 shows "× 0", not "× 5". With neither key the item counts as 1.
    if (e.contains("quantiteDisponible") && !e.value("quantiteDisponible").isNull())
        quantity = JsonNumbers::whole(e.value("quantiteDisponible"), 0, Saisie::kNombreMax).valueOr(0);
    else if (e.contains("quantiteTotale") && !e.value("quantiteTotale").isNull())
        quantity = JsonNumbers::whole(e.value("quantiteTotale"), 0, Saisie::kNombreMax).valueOr(0);
    const QString categorie = e.value("categorie").toString();
    return {{"nom", orDash(e.value("nom").toString())},
            {"categorie", categorie},
            {"icon", icons.value(categorie, QStringLiteral("inbox"))},
            {"quantite", QStringLiteral("× %1").arg(quantity)}};
}

QVariantList EspacesUi::typeOptions() {
    QVariantList options;
    // The options follow the order of the types() table and carry its long form label, the one
    // typeFormLabel looks up.
    for (const TypeInfo &type : types())
        options.append(QVariantMap{{"code", type.code}, {"label", type.formLabel}});
    return options;
}

QVariantList EspacesUi::tarifTypeOptions() {
    QVariantList options;
    // The list fixes the order of the choices. Labels come from tarifTypeLabel, so a form and a
    // tariff line word a type alike; a type added here needs its label there, or its bare code is
    // shown.
    for (const char *code : {"soiree", "journee", "weekend", "heure", "forfait"})
        options.append(QVariantMap{{"code", code}, {"label", tarifTypeLabel(QString::fromLatin1(code))}});
    return options;
}

QVariantList EspacesUi::annonceTarifTypeOptions() {
    QVariantList options = tarifTypeOptions();
    // toMap returns a copy, so the changed map has to be stored back into the option. Only the
    // label is altered: the code sent with the form stays the same as in tarifTypeOptions.
    for (QVariant &option : options) {
        QVariantMap map = option.toMap();
        map.insert(QStringLiteral("label"), map.value("label").toString().replace(u'\'', u'’'));
        option = map;
    }
    return options;
}

// These codes are the keys of the icon table in equipementLine; a category added here alone would
// show the "inbox" icon there.
QVariantList EspacesUi::categorieOptions() {
    return {QVariantMap{{"code", "mobilier"}, {"label", "Mobilier"}},
            QVariantMap{{"code", "sonorisation"}, {"label", "Sonorisation"}},
            QVariantMap{{"code", "lumiere"}, {"label", "Lumière"}},
            QVariantMap{{"code", "decoration"}, {"label", "Décoration"}},
            QVariantMap{{"code", "cuisine"}, {"label", "Cuisine"}},
            QVariantMap{{"code", "securite"}, {"label", "Sécurité"}}};
}

QString EspacesUi::photoSource(const QString &url) {
    return DataUrlImageProvider::sourceFor(url);
}

QString EspacesUi::inlineFailure(const QString &failure) {
    return inlineFailureText(failure);
}

QVariantMap EspacesUi::monthPage(int year, int month, const QVariantMap &answer) {
    auto asVariants = [](const QList<int> &days) {
        QVariantList list;
        for (int day : days)
            list.append(day);
        return list;
    };
    // The date is read once, so year, month and day belong to the same day even if midnight passes
    // during the call.
    const QDate today = QDate::currentDate();
    // "today" is 0 on any page but the current month's, and as days start at 1 it then matches
    // none: on 14 March 2025 the page for 2025 and 3 gives 14, the one for 2025 and 4 gives 0.
    // "days" is 0 for a month that does not exist, such as 13.
    return {
        {"title", EspaceCalendar::monthTitle(year, month)},
        {"blanks", EspaceCalendar::leadingBlanks(year, month)},
        {"days", QDate(year, month, 1).daysInMonth()},
        {"reserved", asVariants(EspaceCalendar::daysOf(answer.value("reservations").toList(), year, month))},
        {"blocked", asVariants(EspaceCalendar::daysOf(answer.value("blocages").toList(), year, month))},
        {"today", today.year() == year && today.month() == month ? today.day() : 0}};
}

QVariantMap EspacesUi::shiftMonth(int year, int month, int delta) {
    const auto [y, m] = EspaceCalendar::shiftMonth(year, month, delta);
    return {{"year", y}, {"month", m}};
}

void EspacesUi::reloadList() {
    // With no current container there is nothing to invalidate and the call does nothing; the two
    // reloads below behave the same way.
    if (auto *container = ProviderContainer::current())
        container->invalidate(espacesProvider);
}

void EspacesUi::reloadDetail(const QString &id) {
    if (auto *container = ProviderContainer::current())
        container->invalidate(espaceDetailProvider, id);
}

void EspacesUi::reloadMonth(const QString &id, int year, int month) {
    // The key is built by the same function the screens reach through calendrierKey, so it names
    // the entry they asked for: same id, year and month.
    if (auto *container = ProviderContainer::current())
        container->invalidate(calendrierProvider, ::calendrierKey(id, year, month));
}

QVariantMap EspacesUi::calendrierKey(const QString &id, int year, int month) {
    // The leading :: picks the free function. Without it the name would resolve to this method,
    // which would call itself without end.
    return ::calendrierKey(id, year, month);
}

QString EspacesUi::annonceStepMessage(int step, const QVariantMap &fields, int photoCount) {
    return EspaceBodies::annonceStepMessage(step, fields, photoCount);
}

int EspacesUi::firstFailingStep(const QVariantMap &fields, int photoCount) {
    return EspaceBodies::firstFailingStep(fields, photoCount);
}

QString EspacesUi::fcfa(double amount) {
    return EspaceBodies::fcfa(amount);
}

QString EspacesUi::fcfaOfTyped(const QString &typed) {
    return EspaceBodies::fcfa(double(lireMontantSaisi(typed).valeur.value_or(0)));
}

QString EspacesUi::figureProblem(const QString &key, const QString &typed) {
    return EspaceBodies::figureProblem(key, typed);
}

QStringList EspacesUi::equipementLabels() {
    // Each entry is the text alone, with no code beside it, so the caller gets the label itself as
    // the value chosen.
    return {"Climatisation",
            "Parking",
            "Sonorisation",
            "Éclairage",
            "Groupe électrogène",
            "Wi-Fi",
            "Cuisine",
            "Toilettes",
            "Piscine",
            "Scène",
            "Vestiaire",
            "Sécurité",
            "Traiteur autorisé",
            "Accès personnes à mobilité réduite",
            "Tables et chaises"};
}

QString EspacesUi::typeFormLabel(const QString &code) {
    for (const TypeInfo &type : types())
        if (type.code == code)
            return type.formLabel;
    // A code that is not in the table comes back unchanged, so the caller has a text to show
    // unless the code itself is empty.
    return code;
}

bool EspacesUi::moduleOn(const QVariant &flags, const QString &key) {
    // An invalid variant stands for flags not loaded yet and short-circuits to true; featureOn is
    // asked only once there is a value to read.
    return !flags.isValid() || featureOn(flags, key);
}
