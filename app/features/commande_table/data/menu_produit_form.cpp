/*
 * Turns a stored product into form fields, and the fields back into the JSON that saves it.
 * charger() fills the fields and keeps in m_ouvert the JSON they give at that moment. formulaire()
 * then gives the full set and changements() what differs from m_ouvert; both rely on champs() and
 * give an empty object while peutEnregistrer() refuses. Figures stay as typed text and are read
 * again at each check, so there is no parsed copy to keep in step. Option groups and their choices
 * are found by key, not by position.
 */
#include "menu_produit_form.h"

#include <cmath>

#include "core/edition/enregistrements_en_cours.h"
#include "core/json/json_numbers.h"
#include "core/ui/nombre_saisi.h"

namespace {
struct Categorie {
    const char *cle;
    const char *emoji;
    const char *label;
};
// "plat" carries the variation selector that draws its emoji in colour.
const Categorie kCategories[] = {
    {"entree", "🥗", "Entrée"},   {"plat", "🍽\uFE0F", "Plat"},
    {"grillade", "🍢", "Grillade"},  {"accompagnement", "🍚", "Accompagnement"},
    {"boisson", "🥤", "Boisson"}, {"dessert", "🍰", "Dessert"},
    {"autre", "📦", "Autre"},
};

// The pointer goes into a static table, so it stays valid; it is null for a key the table lacks.
const Categorie *trouver(const QString &cle) {
    for (const Categorie &c : kCategories)
        if (cle == QLatin1String(c.cle))
            return &c;
    return nullptr;
}

// A JSON null becomes a valid QVariant holding a null, so isValid() alone would count it as
// present.
bool present(const QVariant &v) {
    return v.isValid() && !v.isNull();
}

QString texte(const QVariantMap &record, const char *key) {
    const QVariant v = record.value(QLatin1String(key));
    return present(v) ? v.toString() : QString();
}

// A stored figure as the field shows it: cut to a whole number, its
// thousands grouped as the user types them ("12 500"); an empty field when
// it is not a number the form takes.
QString entier(const QVariant &v) {
    const JsonNumbers::Whole n = JsonNumbers::francs(v, Saisie::kMontantMax);
    if (!n)
        return {};
    QString chiffres = QString::number(*n);
    // Working from the right keeps the places still to come unmoved by the spaces already put in:
    // "1234567" gets one at 4, then one at 1, giving "1 234 567". The lower bound keeps a space
    // from following the minus sign, so "-500" stays whole.
    for (qsizetype at = chiffres.size() - 3; at > (chiffres.startsWith(u'-') ? 1 : 0); at -= 3)
        chiffres.insert(at, u' ');
    return chiffres;
}

// The price, the deposit and the choices' prices are all read here, so what is checked and what is
// sent obey the same ceiling.
NombreSaisi lirePrix(const QString &t) {
    return lireNombreSaisi(t, MenuProduitForm::kPrixMax);
}
NombreSaisi lireStock(const QString &t) {
    return lireNombreSaisi(t, MenuProduitForm::kStockMax);
}
} // namespace

namespace MenuCategories {
// The keys come in the table's order; the list is built at the first call and shared by the later
// ones.
const QStringList &cles() {
    static const QStringList list = [] {
        QStringList out;
        for (const Categorie &c : kCategories)
            out << QLatin1String(c.cle);
        return out;
    }();
    return list;
}

QString emoji(const QString &cle) {
    const Categorie *c = trouver(cle);
    return c ? QString::fromUtf8(c->emoji) : QString();
}

// A key the table lacks is shown as it stands, while emoji() gives an empty string for it.
QString label(const QString &cle) {
    const Categorie *c = trouver(cle);
    return c ? QString::fromUtf8(c->label) : cle;
}
} // namespace MenuCategories

MenuProduitForm::MenuProduitForm(QObject *parent) : QObject(parent) {}

// An empty map opens the form on a new product: a dish, available, for sale. The key counter is
// not reset here, so a key kept from the product loaded before matches nothing in this one.
void MenuProduitForm::charger(const QVariantMap &produit) {
    m_nouveau = produit.isEmpty();
    m_nom = texte(produit, "nom");
    m_description = texte(produit, "description");
    m_prix = entier(produit.value(QStringLiteral("prix")));
    m_stock = entier(produit.value(QStringLiteral("stock")));
    const QString caution = entier(produit.value(QStringLiteral("caution")));
    // A deposit of 0 shows as an empty field; champs() turns the empty field back into 0, so the
    // round trip changes nothing.
    m_caution = caution == u"0" ? QString() : caution;
    const QString cat = texte(produit, "categorie");
    // Only a missing category becomes "plat"; one the table does not know is kept.
    m_categorie = cat.isEmpty() ? QStringLiteral("plat") : cat;
    const QVariant dispo = produit.value(QStringLiteral("disponible"));
    // A product that doesn't say is available; toBool() on the absent value would give false.
    m_disponible = present(dispo) ? dispo.toBool() : true;
    const QString type = texte(produit, "typeArticle");
    m_type = type == u"LOCATION" ? type : QStringLiteral("VENTE");
    m_images.clear();
    for (const QVariant &image : produit.value(QStringLiteral("images")).toList())
        m_images << image.toString();
    m_groupes.clear();
    for (const QVariant &item : produit.value(QStringLiteral("options")).toList()) {
        const QVariantMap stored = item.toMap();
        Groupe g;
        g.cle = m_prochaineCle++;
        g.nom = stored.value(QStringLiteral("nom")).toString();
        g.multi = stored.value(QStringLiteral("type")).toString() == u"multi";
        // The minimum is cut to a whole number and kept only as required or not: 0.5 is optional,
        // 1 and 2 are both required, and optionsPayload() writes 1 for either.
        g.obligatoire = std::trunc(stored.value(QStringLiteral("min")).toDouble()) > 0;
        for (const QVariant &c : stored.value(QStringLiteral("choix")).toList()) {
            const QVariantMap choix = c.toMap();
            Choix ch = nouveauChoix();
            ch.nom = choix.value(QStringLiteral("nom")).toString();
            const QString prix = entier(choix.value(QStringLiteral("prix")));
            ch.prixTexte = prix == u"0" ? QString() : prix;
            g.choix << ch;
        }
        m_groupes << g;
    }
    // As the form shows it, so that what the user left alone reads as
    // unchanged whatever the stored record's own spelling of it.
    m_ouvert = m_nouveau ? QJsonObject() : champs();
    emit changed();
    emit groupesChanged();
}

void MenuProduitForm::toucher() {
    emit changed();
}

// The text is kept exactly as typed, and trimmed or read only where it is used. Returning early on
// an equal value keeps a two-way binding from signalling in circles.
#define SETTER(Name, member)                                                                                 \
    void MenuProduitForm::Name(const QString &v) {                                                           \
        if (member == v)                                                                                     \
            return;                                                                                          \
        member = v;                                                                                          \
        toucher();                                                                                           \
    }
SETTER(setNom, m_nom)
SETTER(setDescription, m_description)
SETTER(setPrixTexte, m_prix)
SETTER(setCautionTexte, m_caution)
SETTER(setStockTexte, m_stock)
#undef SETTER

void MenuProduitForm::setCategorie(const QString &v) {
    if (m_categorie == v)
        return;
    m_categorie = v;
    toucher();
}

void MenuProduitForm::setDisponible(bool v) {
    if (m_disponible == v)
        return;
    m_disponible = v;
    toucher();
}

void MenuProduitForm::setTypeArticle(const QString &v) {
    // The value is normalised before the comparison, so an unknown type set on an article for sale
    // changes nothing and signals nothing.
    const QString type = v == u"LOCATION" ? v : QStringLiteral("VENTE");
    if (m_type == type)
        return;
    m_type = type;
    toucher();
}

QString MenuProduitForm::prixErreur() const {
    return lirePrix(m_prix).erreur;
}

QString MenuProduitForm::cautionErreur() const {
    return lirePrix(m_caution).erreur;
}

QString MenuProduitForm::stockErreur() const {
    return lireStock(m_stock).erreur;
}

QString MenuProduitForm::erreurPrixChoix(const QString &texte) {
    return lirePrix(texte).erreur;
}

bool MenuProduitForm::peutEnregistrer() const {
    // The price must give a number, while the stock and the deposit need only be free of errors: a
    // text can have neither value nor error, which champs() sends as null for the stock and 0 for
    // the deposit.
    if (m_nom.trimmed().isEmpty() || !lirePrix(m_prix).valeur)
        return false;
    // The stock goes with either type; the deposit only with a rental.
    if (!stockErreur().isEmpty() || (m_type == u"LOCATION" && !cautionErreur().isEmpty()))
        return false;
    // Each choice counts, even a nameless one that optionsPayload() would leave out.
    for (const Groupe &g : m_groupes)
        for (const Choix &c : g.choix)
            if (!erreurPrixChoix(c.prixTexte).isEmpty())
                return false;
    return true;
}

QVariantList MenuProduitForm::categories() const {
    QVariantList out;
    // Emoji and labels are UTF-8 bytes, hence fromUtf8(); the keys are plain ASCII, for which
    // QLatin1String is enough.
    for (const Categorie &c : kCategories)
        out << QVariantMap{
            {QStringLiteral("cle"), QLatin1String(c.cle)},
            {QStringLiteral("texte"), QString::fromUtf8(c.emoji) + u' ' + QString::fromUtf8(c.label)}};
    return out;
}

// The view gets copies, with the keys it must hand back to the editing methods. Prices go out as
// typed, even those that do not read as numbers.
QVariantList MenuProduitForm::groupes() const {
    QVariantList out;
    for (const Groupe &g : m_groupes) {
        QVariantList choix;
        for (const Choix &c : g.choix)
            choix << QVariantMap{{QStringLiteral("cle"), c.cle},
                                 {QStringLiteral("nom"), c.nom},
                                 {QStringLiteral("prixTexte"), c.prixTexte}};
        out << QVariantMap{
            {QStringLiteral("cle"), g.cle},
            {QStringLiteral("nom"), g.nom},
            {QStringLiteral("type"), g.multi ? QStringLiteral("multi") : QStringLiteral("single")},
            {QStringLiteral("obligatoire"), g.obligatoire},
            {QStringLiteral("choix"), choix}};
    }
    return out;
}

void MenuProduitForm::ajouterImage(const QString &url) {
    // The limit holds for additions only: a product loaded with more photos keeps them all.
    if (url.isEmpty() || m_images.size() >= kMaxPhotos)
        return;
    m_images << url;
    toucher();
}

void MenuProduitForm::retirerImage(int index) {
    if (index < 0 || index >= m_images.size())
        return;
    m_images.removeAt(index);
    toucher();
}

// Groups and choices draw on the same counter, so a key is not reused between them and stays with
// its item when others are removed.
MenuProduitForm::Choix MenuProduitForm::nouveauChoix() {
    Choix c;
    c.cle = m_prochaineCle++;
    return c;
}

// The pointer leads into m_groupes, so use it before the list changes again. It is null when the
// key is gone, which the callers treat as nothing to do.
MenuProduitForm::Groupe *MenuProduitForm::groupe(int cle) {
    for (Groupe &g : m_groupes)
        if (g.cle == cle)
            return &g;
    return nullptr;
}

MenuProduitForm::Choix *MenuProduitForm::choix(int groupeCle, int cle) {
    if (Groupe *g = groupe(groupeCle))
        for (Choix &c : g->choix)
            if (c.cle == cle)
                return &c;
    return nullptr;
}

void MenuProduitForm::ajouterGroupe() {
    Groupe g;
    g.cle = m_prochaineCle++;
    // A group starts with one blank choice, and retirerChoix() refuses to take the last one away.
    g.choix << nouveauChoix();
    m_groupes << g;
    emit groupesChanged();
    toucher();
}

void MenuProduitForm::retirerGroupe(int cle) {
    for (qsizetype i = 0; i < m_groupes.size(); ++i)
        if (m_groupes[i].cle == cle) {
            // Keys are unique, so the search ends here, before the loop could go on over a list
            // whose items have shifted.
            m_groupes.removeAt(i);
            emit groupesChanged();
            toucher();
            return;
        }
}

// Nothing is signalled: a group's name plays no part in peutEnregistrer(), and optionsPayload()
// reads it when the JSON is built.
void MenuProduitForm::setGroupeNom(int cle, const QString &nom) {
    if (Groupe *g = groupe(cle))
        g->nom = nom;
}

void MenuProduitForm::setGroupeType(int cle, const QString &type) {
    // Any type other than "multi" means a single choice, and only a real switch is signalled.
    if (Groupe *g = groupe(cle); g && g->multi != (type == u"multi")) {
        g->multi = type == u"multi";
        emit groupesChanged();
    }
}

void MenuProduitForm::setGroupeObligatoire(int cle, bool obligatoire) {
    if (Groupe *g = groupe(cle); g && g->obligatoire != obligatoire) {
        g->obligatoire = obligatoire;
        emit groupesChanged();
    }
}

void MenuProduitForm::ajouterChoix(int groupeCle) {
    if (Groupe *g = groupe(groupeCle)) {
        g->choix << nouveauChoix();
        emit groupesChanged();
    }
}

void MenuProduitForm::retirerChoix(int groupeCle, int cle) {
    Groupe *g = groupe(groupeCle);
    // A group left with no choice would be dropped from the payload, so the last one stays.
    if (!g || g->choix.size() <= 1)
        return;
    for (qsizetype i = 0; i < g->choix.size(); ++i)
        if (g->choix[i].cle == cle) {
            g->choix.removeAt(i);
            emit groupesChanged();
            // The choice removed may have held the price that kept the form from being saved.
            toucher();
            return;
        }
}

void MenuProduitForm::setChoixNom(int groupeCle, int cle, const QString &nom) {
    if (Choix *c = choix(groupeCle, cle))
        c->nom = nom;
}

void MenuProduitForm::setChoixPrix(int groupeCle, int cle, const QString &prixTexte) {
    if (Choix *c = choix(groupeCle, cle); c && c->prixTexte != prixTexte) {
        c->prixTexte = prixTexte;
        toucher(); // whether the form can be saved may change
    }
}

// Blank entries are left out rather than refused: first the nameless choices, then the groups with
// no name or no choice left.
QJsonArray MenuProduitForm::optionsPayload() const {
    QJsonArray out;
    for (const Groupe &g : m_groupes) {
        const QString nom = g.nom.trimmed();
        QJsonArray choix;
        for (const Choix &c : g.choix) {
            const QString nomChoix = c.nom.trimmed();
            if (nomChoix.isEmpty())
                continue;
            QJsonObject ch;
            ch.insert(QStringLiteral("nom"), nomChoix);
            // A price with no value counts as 0, so a choice without a supplement can leave its
            // field empty.
            ch.insert(QStringLiteral("prix"), lirePrix(c.prixTexte).valeur.value_or(0));
            choix.append(ch);
        }
        if (nom.isEmpty() || choix.isEmpty())
            continue;
        QJsonObject groupe;
        groupe.insert(QStringLiteral("nom"), nom);
        groupe.insert(QStringLiteral("type"), g.multi ? QStringLiteral("multi") : QStringLiteral("single"));
        groupe.insert(QStringLiteral("min"), g.obligatoire ? 1 : 0);
        // Counted after the nameless choices are gone: a "multi" group of three choices, one of
        // them blank, gets a maximum of 2.
        groupe.insert(QStringLiteral("max"), g.multi ? int(choix.size()) : 1);
        groupe.insert(QStringLiteral("choix"), choix);
        out.append(groupe);
    }
    return out;
}

QJsonObject MenuProduitForm::formulaire() const {
    // champs() fills in several fields whatever their state, so an empty object can only mean that
    // the form cannot be saved.
    if (!peutEnregistrer())
        return {};
    return champs();
}

QJsonObject MenuProduitForm::changements() const {
    // A new product has no opening state to compare with; formulaire() serves it instead. For an
    // existing one both sides come from champs(), so spaces added around the name do not count as
    // a change.
    if (m_nouveau || !peutEnregistrer())
        return {};
    return champsModifies(m_ouvert, champs());
}

// charger() calls this without asking peutEnregistrer(), so it must cope with fields that do not
// read.
QJsonObject MenuProduitForm::champs() const {
    QJsonObject form;
    form.insert(QStringLiteral("nom"), m_nom.trimmed());
    const QString description = m_description.trimmed();
    // An emptied description goes out as an explicit null, so that clearing it shows up as a
    // change.
    form.insert(QStringLiteral("description"),
                description.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(description));
    form.insert(QStringLiteral("categorie"), m_categorie);
    // Without a readable price the key is left out, rather than passing off a 0 as the price.
    if (const std::optional<qint64> prix = lirePrix(m_prix).valeur)
        form.insert(QStringLiteral("prix"), *prix);
    form.insert(QStringLiteral("images"), QJsonArray::fromStringList(m_images));
    form.insert(QStringLiteral("disponible"), m_disponible);
    form.insert(QStringLiteral("options"), optionsPayload());
    form.insert(QStringLiteral("typeArticle"), m_type);
    // The deposit field keeps its text when the type changes, so a sale must force 0 here; going
    // back to a rental finds the text again.
    form.insert(QStringLiteral("caution"),
                m_type == u"LOCATION" ? lirePrix(m_caution).valeur.value_or(0) : qint64(0));
    // Null keeps a stock without a number apart from a stock of 0.
    const std::optional<qint64> stock = lireStock(m_stock).valeur;
    form.insert(QStringLiteral("stock"), stock ? QJsonValue(*stock) : QJsonValue(QJsonValue::Null));
    return form;
}
