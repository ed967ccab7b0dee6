#pragma once

#include <QAbstractListModel>
#include <QDeadlineTimer>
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
// After a failure the owner may hold the rows for a while: a row whose order
// leaves meanwhile stays where it is, "partie" set (its card offers nothing
// more), so that no other card slides under a finger that was about to tap
// again. The last list applied is shown once the hold ends.
//
// A member of its screen's model, given to QML through a property only.
class APP_EXPORT CartesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
  public:
    // `roles`: the keys of the rows; "commandeId" and "partie" are added.
    explicit CartesModel(const QList<QByteArray> &roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_lignes.size()); }

    // Called on a row that stays on while held, to say what became of it.
    using Partie = std::function<void(QVariantMap &ligne)>;
    // The rows as they stand now, in order. While held, a row missing from
    // them stays, marked by `partie`, after the row it followed.
    void appliquer(const QList<QVariantMap> &lignes, const Partie &partie = {});
    // The same, the hold ignored (another filter: rows leave because the
    // user asked for it, under no finger).
    void remplacer(const QList<QVariantMap> &lignes);
    // Rows that leave during the next `ms` stay until then.
    void retenir(int ms);
    bool retenu() const { return m_retenue.isActive(); }

    // A row by position or by id, as a map (an empty one when absent).
    Q_INVOKABLE QVariantMap get(int row) const;
    QVariantMap ligne(const QString &id) const;
    int indexOf(const QString &id) const;
    QStringList ids() const;

  signals:
    void countChanged();

  private:
    struct Ligne {
        QString id;
        QList<QVariant> valeurs; // by role, in m_roles order
    };
    Ligne versLigne(const QVariantMap &map) const;
    QVariantMap versMap(const Ligne &ligne) const;
    void appliquerLignes(QList<Ligne> cible);
    void mettreAJour(int row, Ligne &&nouvelle);

    QList<QByteArray> m_roles;
    int m_roleId = 0;
    int m_rolePartie = 0;
    QList<Ligne> m_lignes;
    QList<QVariantMap> m_derniere; // the last list asked for, shown when a hold ends
    QTimer m_retenue;
};
