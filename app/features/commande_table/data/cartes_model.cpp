/*
 * Keeps a list of order cards in step with each new read through row changes instead of a reset,
 * so views can follow each card. Maps become rows of values in role order, repeats are dropped,
 * marks are laid over them, and the difference with the shown rows is told as removals,
 * insertions, moves and data changes. While the hold timer runs, appliquer keeps rows missing from
 * the new read, flagged as gone. When it ends, the marks are cleared and the last plain read takes
 * their place.
 */
#include "cartes_model.h"

#include <QSet>

namespace {
// The roles the model itself works with. The constructor adds the first two when the caller left
// them out; the third is optional.
const QByteArray kCle = QByteArrayLiteral("commandeId");
const QByteArray kPartie = QByteArrayLiteral("partie");
const QByteArray kIssue = QByteArrayLiteral("issue");
} // namespace

CartesModel::CartesModel(const QList<QByteArray> &roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(roles) {
    if (!m_roles.contains(kCle))
        m_roles.prepend(kCle);
    if (!m_roles.contains(kPartie))
        m_roles.append(kPartie);
    // Looked up only after both additions, since prepending the key shifts every other position.
    m_roleId = int(m_roles.indexOf(kCle));
    m_rolePartie = int(m_roles.indexOf(kPartie));
    // Stays at -1 when the caller has no such role; avecMarques tests for it.
    m_roleIssue = int(m_roles.indexOf(kIssue));
    m_volatils = {m_rolePartie};
    m_retenue.setSingleShot(true);
    connect(&m_retenue, &QTimer::timeout, this, [this] {
        // Cleared first, or remplacer would lay the same marks over the rows again.
        m_marques.clear();
        remplacer(m_derniere);
    });
}

// Names the roles still compared when two fingerprints are equal. The flag for departed rows is
// put back at each call because the model sets it itself; unknown and repeated names are skipped.
void CartesModel::setVolatils(const QList<QByteArray> &roles) {
    m_volatils = {m_rolePartie};
    for (const QByteArray &nom : roles)
        if (const int k = role(nom); k >= 0 && !m_volatils.contains(k))
            m_volatils.append(k);
}

int CartesModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_lignes.size());
}

QVariant CartesModel::data(const QModelIndex &index, int role) const {
    // Qt's built-in roles lie below Qt::UserRole, so they give a negative position and an empty
    // value.
    const int k = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= m_lignes.size() || k < 0 || k >= m_roles.size())
        return {};
    return m_lignes.at(index.row()).valeurs.at(k);
}

QHash<int, QByteArray> CartesModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int k = 0; k < m_roles.size(); ++k)
        names.insert(Qt::UserRole + k, m_roles.at(k));
    return names;
}

// A key missing from the map still takes its place as an invalid value, so that positions in
// `valeurs` match those in m_roles.
CartesModel::Ligne CartesModel::versLigne(const QVariantMap &map) const {
    Ligne ligne;
    ligne.valeurs.reserve(m_roles.size());
    for (const QByteArray &role : m_roles)
        ligne.valeurs.append(map.value(QString::fromLatin1(role)));
    // An absent flag becomes a real false, so that it compares equal to the false of a later read.
    if (!ligne.valeurs.at(m_rolePartie).isValid())
        ligne.valeurs[m_rolePartie] = false;
    ligne.id = ligne.valeurs.at(m_roleId).toString();
    return ligne;
}

QVariantMap CartesModel::versMap(const Ligne &ligne) const {
    QVariantMap map;
    for (int k = 0; k < m_roles.size(); ++k)
        map.insert(QString::fromLatin1(m_roles.at(k)), ligne.valeurs.at(k));
    return map;
}

// The first row with a given id wins and the order is kept. appliquerLignes relies on ids being
// unique.
QList<CartesModel::Ligne> CartesModel::uniques(QList<Ligne> lignes) const {
    QSet<QString> vus;
    vus.reserve(lignes.size());
    QList<Ligne> out;
    out.reserve(lignes.size());
    for (Ligne &ligne : lignes) {
        // One card per order, whatever the answer repeats.
        if (vus.contains(ligne.id))
            continue;
        vus.insert(ligne.id);
        // Rows handed in ready-made may be shorter than the role list; filled up here, they can be
        // read at every role position.
        if (ligne.valeurs.size() < m_roles.size())
            ligne.valeurs.resize(m_roles.size());
        if (!ligne.valeurs.at(m_rolePartie).isValid())
            ligne.valeurs[m_rolePartie] = false;
        out.append(std::move(ligne));
    }
    return out;
}

void CartesModel::appliquer(const QList<QVariantMap> &lignes, const Partie &partie) {
    QList<Ligne> converties;
    converties.reserve(lignes.size());
    for (const QVariantMap &map : lignes)
        converties.append(versLigne(map));
    appliquer(std::move(converties), partie);
}

void CartesModel::appliquer(QList<Ligne> lignes, const Partie &partie) {
    QList<Ligne> cible = uniques(std::move(lignes));
    // Kept before departed rows and marks are added, so the end of the hold falls back on the
    // plain read.
    m_derniere = cible;
    if (m_retenue.isActive()) {
        QSet<QString> nouveaux;
        nouveaux.reserve(cible.size());
        for (const Ligne &ligne : std::as_const(cible))
            nouveaux.insert(ligne.id);
        // A row that leaves stays after the row it followed (or at the top).
        QList<Ligne> enTete;
        // Departed rows filed under the staying row above them. With A B C D shown and a read of D
        // A, B and C are both filed under A, and the result is D A B C.
        QHash<QString, QList<Ligne>> apres;
        const QString *ancre = nullptr;
        for (const Ligne &ligne : std::as_const(m_lignes)) {
            if (nouveaux.contains(ligne.id)) {
                // Points into m_lignes, which this loop does not change. Only staying rows become
                // the anchor, so departed neighbours keep their order.
                ancre = &ligne.id;
                continue;
            }
            // Goes through a map so that the callback can change fields by name before the row is
            // rebuilt. A row that stays away is handed to it again at each read during the hold.
            QVariantMap map = versMap(ligne);
            map.insert(QString::fromLatin1(kPartie), true);
            if (partie)
                partie(map);
            (ancre ? apres[*ancre] : enTete).append(versLigne(map));
        }
        if (!enTete.isEmpty() || !apres.isEmpty()) {
            QList<Ligne> avec = std::move(enTete);
            for (Ligne &ligne : cible) {
                // Copied before the row is moved out on the next line.
                const QString id = ligne.id;
                avec.append(std::move(ligne));
                if (const auto it = apres.constFind(id); it != apres.constEnd())
                    avec.append(*it);
            }
            cible = std::move(avec);
        }
    }
    appliquerLignes(avecMarques(cible));
}

// Keeps no departed rows, even during a hold, but marks still apply.
void CartesModel::remplacer(QList<Ligne> lignes) {
    QList<Ligne> cible = uniques(std::move(lignes));
    m_derniere = cible;
    appliquerLignes(avecMarques(cible));
}

// A hold can be lengthened, not shortened: with 3000 ms left, asking for 1000 changes nothing,
// while asking for 5000 starts again at 5000.
void CartesModel::retenir(int ms) {
    if (!m_retenue.isActive() || m_retenue.remainingTime() < ms)
        m_retenue.start(ms);
}

void CartesModel::marquer(const QString &id, const QString &issue, int ms) {
    // Stored even when no row has this id yet, so a read that brings the order during the hold
    // shows it marked.
    m_marques.insert(id, issue);
    // The end of this hold is also what clears the mark.
    retenir(ms);
    const int row = indexOf(id);
    if (row < 0)
        return;
    // Marked where it stands, before any read of the list comes back.
    const QList<Ligne> marquee = avecMarques({m_lignes.at(row)});
    mettreAJour(row, marquee.first());
}

QList<CartesModel::Ligne> CartesModel::avecMarques(const QList<Ligne> &cible) const {
    if (m_marques.isEmpty())
        return cible;
    QList<Ligne> out = cible;
    for (Ligne &ligne : out) {
        const auto marque = m_marques.constFind(ligne.id);
        // A row that already left says what its order became, as read.
        if (marque == m_marques.constEnd() || ligne.valeurs.at(m_rolePartie).toBool())
            continue;
        ligne.valeurs[m_rolePartie] = true;
        if (m_roleIssue >= 0)
            ligne.valeurs[m_roleIssue] = *marque;
        ligne.empreinte = 0; // compared role by role
    }
    return out;
}

// `cible` is read, never changed: it is also the list kept for the end of a
// hold, and changing it would copy all its rows.
void CartesModel::appliquerLignes(const QList<Ligne> &cible) {
    const qsizetype avant = m_lignes.size();
    QSet<QString> gardees;
    gardees.reserve(cible.size());
    for (const Ligne &ligne : std::as_const(cible))
        gardees.insert(ligne.id);
    // Rows that left, from the bottom, a run at a time.
    for (int i = int(m_lignes.size()) - 1; i >= 0; --i) {
        if (gardees.contains(m_lignes.at(i).id))
            continue;
        // A run goes out in one signal: with A B C D shown and A D kept, `fin` is 2, `i` falls to
        // 1 and rows 1 to 2 leave together.
        const int fin = i;
        while (i > 0 && !gardees.contains(m_lignes.at(i - 1).id))
            --i;
        beginRemoveRows({}, i, fin);
        m_lignes.remove(i, fin - i + 1);
        endRemoveRows();
    }
    // After the removals these are the ids found both on screen and in the target. Inserted ids
    // need not be added, as each occurs once in the target.
    QSet<QString> presentes;
    presentes.reserve(m_lignes.size());
    for (const Ligne &ligne : std::as_const(m_lignes))
        presentes.insert(ligne.id);
    // Then each place in order: the same row (its changes), a run of new
    // rows, or a row from further down moved up.
    for (int i = 0; i < cible.size();) {
        const QString id = cible.at(i).id;
        // At each turn the rows above `i` already match the target.
        if (i < m_lignes.size() && m_lignes.at(i).id == id) {
            mettreAJour(i, cible.at(i));
            ++i;
            continue;
        }
        if (!presentes.contains(id)) {
            int fin = i;
            while (fin + 1 < cible.size() && !presentes.contains(cible.at(fin + 1).id))
                ++fin;
            beginInsertRows({}, i, fin);
            for (int k = i; k <= fin; ++k)
                m_lignes.insert(k, cible.at(k));
            endInsertRows();
            i = fin + 1;
            continue;
        }
        // Needs no bound: the id is among the present ones and not above `i`, so it is found
        // further down.
        int j = i + 1;
        while (m_lignes.at(j).id != id)
            ++j;
        // The row moves up, so `i` means the same place to beginMoveRows and to move(); for a move
        // down the two count differently.
        beginMoveRows({}, j, j, {}, i);
        m_lignes.move(j, i);
        endMoveRows();
        // Updated after the move, so that the change is announced at the row's new place.
        mettreAJour(i, cible.at(i));
        ++i;
    }
    // Tells of a net change only: one row out and one in leaves the count as it was.
    if (m_lignes.size() != avant)
        emit countChanged();
}

void CartesModel::mettreAJour(int row, const Ligne &nouvelle) {
    Ligne &ligne = m_lignes[row];
    QList<int> roles;
    // Equal fingerprints stand for equal values except in the volatile roles, so only those are
    // compared. A fingerprint of 0 counts as none and leads to the full comparison.
    if (nouvelle.empreinte != 0 && nouvelle.empreinte == ligne.empreinte) {
        for (int k : std::as_const(m_volatils))
            if (!(ligne.valeurs.at(k) == nouvelle.valeurs.at(k)))
                roles.append(Qt::UserRole + k);
    } else {
        for (int k = 0; k < m_roles.size(); ++k)
            if (!(ligne.valeurs.at(k) == nouvelle.valeurs.at(k)))
                roles.append(Qt::UserRole + k);
    }
    // Kept even when no value differs, so that the next read can take the short path.
    ligne.empreinte = nouvelle.empreinte;
    if (roles.isEmpty())
        return;
    ligne.valeurs = nouvelle.valeurs;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

// A row out of range gives an empty map; ligne() counts on this when indexOf answers -1.
QVariantMap CartesModel::get(int row) const {
    if (row < 0 || row >= m_lignes.size())
        return {};
    return versMap(m_lignes.at(row));
}

QVariantMap CartesModel::ligne(const QString &id) const {
    return get(indexOf(id));
}

int CartesModel::indexOf(const QString &id) const {
    for (int i = 0; i < m_lignes.size(); ++i)
        if (m_lignes.at(i).id == id)
            return i;
    return -1;
}

// In the order shown, departed rows still held included.
QStringList CartesModel::ids() const {
    QStringList out;
    out.reserve(m_lignes.size());
    for (const Ligne &ligne : m_lignes)
        out.append(ligne.id);
    return out;
}
