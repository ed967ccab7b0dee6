#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QTimer>
#include <QVariantMap>
#include <functional>

#include "app_export.h"

// The order cards of a screen (the kitchen display, the orders desk, a
// table's view), one row per order keyed by its "commandeId", each role a
// key of the row's map. A new list is applied as the changes it brings: rows that left
// are removed, new ones inserted, moved ones moved, and a row whose values
// differ gets dataChanged for those roles alone. A row that did not change
// is not touched, so its card keeps what it holds (an open sheet, a typed
// text) and the list its place while other orders come and go.
//
// After an action the owner holds the rows for a while: a row whose order
// leaves meanwhile stays where it is, "partie" set (its card offers nothing
// more), so that no other card slides under a finger that was about to tap
// again. The row acted on is marked the same way, with what was done as its
// "issue", whether its order stays or leaves: a second tap on it does
// nothing, and its next action ("Prête" after "Commencer") shows only once
// the hold is over. The last list applied is shown when the hold ends.
//
// A member of its screen's model, given to QML through a property only.
class APP_EXPORT CartesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
  public:
    // One row: its order's id and its values in role order (role()). A row
    // may carry a fingerprint of its values but for the volatile roles:
    // two rows with the same one differ only there, so an answer of
    // hundreds of unchanged orders is compared in a few steps a row.
    struct Ligne {
        QString id;
        QList<QVariant> valeurs;
        size_t empreinte = 0; // none: every role is compared
    };

    // `roles`: the keys of the rows; "commandeId" and "partie" are added.
    explicit CartesModel(const QList<QByteArray> &roles, QObject *parent = nullptr);
    // The roles a row's fingerprint does not cover ("partie" never is).
    void setVolatils(const QList<QByteArray> &roles);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_lignes.size()); }
    // Where a role's value sits in a row's values.
    int role(const QByteArray &nom) const { return int(m_roles.indexOf(nom)); }
    int nombreDeRoles() const { return int(m_roles.size()); }

    // Called on a row that stays on while held, to say what became of it.
    using Partie = std::function<void(QVariantMap &ligne)>;
    // The rows as they stand now, in order. While held, a row missing from
    // them stays, marked by `partie`, after the row it followed.
    void appliquer(QList<Ligne> lignes, const Partie &partie = {});
    void appliquer(const QList<QVariantMap> &lignes, const Partie &partie = {});
    // The same, the hold ignored (another filter: rows leave because the
    // user asked for it, under no finger).
    void remplacer(QList<Ligne> lignes);
    // Rows that leave during the next `ms` stay until then (a hold already
    // running longer keeps its end).
    void retenir(int ms);
    // The row of `id` says `issue` and offers nothing until the hold ends,
    // which is `ms` from now at the earliest.
    void marquer(const QString &id, const QString &issue, int ms);
    bool retenu() const { return m_retenue.isActive(); }

    // A row by position or by id, as a map (an empty one when absent).
    Q_INVOKABLE QVariantMap get(int row) const;
    QVariantMap ligne(const QString &id) const;
    int indexOf(const QString &id) const;
    QStringList ids() const;

  signals:
    void countChanged();

  private:
    Ligne versLigne(const QVariantMap &map) const;
    QVariantMap versMap(const Ligne &ligne) const;
    // Without the same id twice, "partie" false unless set.
    QList<Ligne> uniques(QList<Ligne> lignes) const;
    void appliquerLignes(const QList<Ligne> &cible);
    // The rows acted on, marked; `cible` otherwise as given.
    QList<Ligne> avecMarques(const QList<Ligne> &cible) const;
    void mettreAJour(int row, const Ligne &nouvelle);

    QList<QByteArray> m_roles;
    QList<int> m_volatils;
    int m_roleId = 0;
    int m_rolePartie = 0;
    int m_roleIssue = -1; // when the rows have an "issue"
    QList<Ligne> m_lignes;
    QList<Ligne> m_derniere; // the last list asked for, shown when a hold ends
    QHash<QString, QString> m_marques; // rows acted on during the hold: what was done
    QTimer m_retenue;
};
