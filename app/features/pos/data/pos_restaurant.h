#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "pos_records.h"

// The restaurant table plan: an order pad kept only on this device. It
// records no sale, takes no payment and changes no stock.
namespace PlanTables {
struct Comptes {
    int libres = 0;
    int occupees = 0;
    int additions = 0;
};

// Tables by state (never lines).
APP_EXPORT Comptes compter(const QList<TableResto> &tables);
// One above the highest number; gaps are never filled.
APP_EXPORT int prochainNumero(const QList<TableResto> &tables);
// The products a waiter may add: those with no stock count or at least one.
APP_EXPORT QList<Produit> produitsOfferts(const QList<Produit> &produits);

// The sheet's actions, each giving the table as it becomes.
// A line is known by its product's name: adding it again raises its
// quantity and keeps its first price and its state; the table is occupied.
APP_EXPORT TableResto ajouterLigne(const TableResto &table, const QString &nom, double prix);
APP_EXPORT TableResto changerStatutLigne(const TableResto &table, int index, StatutCmdLigne statut);
APP_EXPORT TableResto changerStatut(const TableResto &table, StatutTable statut);
// Waiting lines go to the kitchen; the others stay as they are.
APP_EXPORT TableResto envoyerCuisine(const TableResto &table);
// Free again, its order dropped.
APP_EXPORT TableResto liberer(const TableResto &table);

// "ZELKA_TABLE_<numero>": what the table's QR code holds.
APP_EXPORT QString codeQr(int numero);
// The A4 sheet of every table's QR code, in list order, to be cut out.
// Throws DocumentError.
APP_EXPORT QByteArray feuilleQrPdf(const QList<TableResto> &tables);
} // namespace PlanTables

// Writes the plan's changes one after the other, in the order they were
// asked, so the last action decides what is stored. Each change touches only
// its own table's row: a change made elsewhere to another table is kept.
class APP_EXPORT TablesStore : public QObject {
    Q_OBJECT
  public:
    static TablesStore &instance();

    void enregistrer(const TableResto &table);
    // A free table numbered after the highest one stored when its turn
    // comes, so two quick taps give two tables.
    void ajouterTable();
    bool occupe() const { return m_running; }
    // The table numbered `numero` as stored once every write asked before
    // has landed; none when the plan has no such table or cannot be read.
    QCoro::Task<std::optional<TableResto>> tableStockee(int numero);
    // The latest copy of that table still waiting to be written, if any.
    std::optional<TableResto> enAttente(int numero) const;

  signals:
    // After each write, whether or not it succeeded.
    void ecrit();

  private:
    struct Ecriture {
        bool ajout = false;
        TableResto table;
    };
    TablesStore() = default;
    void suivante();
    QCoro::Task<void> ecrire(Ecriture ecriture);

    QList<Ecriture> m_file;
    // The write under way, while m_running.
    Ecriture m_ecriture;
    bool m_running = false;
};

// The cards of the grid. A plan read again changes only the cards that
// differ, so the grid keeps its place while a table's sheet stores changes.
// A member of the plan's model, given to QML through a property only (see
// PinPad).
class APP_EXPORT TableCardsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
  public:
    explicit TableCardsModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void remplacer(const QList<QVariantMap> &cartes);
    const QList<QVariantMap> &cartes() const { return m_cartes; }

  private:
    QList<QVariantMap> m_cartes;
};

// The plan screen: the tables as stored, their counts by state, and the
// adding of a table.
class APP_EXPORT PosRestaurantModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    Q_PROPERTY(TableCardsModel *cartes READ cartes CONSTANT)
    Q_PROPERTY(int libres READ libres NOTIFY changed)
    Q_PROPERTY(int occupees READ occupees NOTIFY changed)
    Q_PROPERTY(int additions READ additions NOTIFY changed)
    Q_PROPERTY(QVariantList couleurs READ couleurs CONSTANT)
  public:
    explicit PosRestaurantModel(QObject *parent = nullptr);
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    QString erreur() const { return m_erreur; }
    TableCardsModel *cartes() { return &m_cartes; }
    // The cards as QML sees them, in grid order.
    QVariantList tables() const;
    int libres() const { return m_comptes.libres; }
    int occupees() const { return m_comptes.occupees; }
    int additions() const { return m_comptes.additions; }
    // The states' colours, the same in both themes.
    static QVariantList couleurs();

    Q_INVOKABLE void charger();
    // Ignored until the plan has been read: there is nothing to extend yet.
    Q_INVOKABLE void ajouterTable();
    // The tables as last read, for the QR codes screen ({numero, statut}).
    Q_INVOKABLE QVariantList pourQr() const;

    const QList<TableResto> &liste() const { return m_tables; }
    void setTables(QList<TableResto> tables);
    void echec(const QString &message);

  signals:
    void changed();

  private:
    QCoro::Task<void> lire(int demande);
    static QVariantMap carte(const TableResto &table);

    bool m_loading = true;
    bool m_loaded = false;
    QString m_erreur;
    QList<TableResto> m_tables;
    TableCardsModel m_cartes;
    PlanTables::Comptes m_comptes;
    int m_demande = 0;
};

// The order sheet of one table. It shows its own working copy of the table;
// each action changes the copy and hands it to the store without waiting.
class APP_EXPORT PosTableSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int numero READ numero NOTIFY changed)
    Q_PROPERTY(int statut READ statut NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    Q_PROPERTY(QVariantList lignes READ lignes NOTIFY changed)
    Q_PROPERTY(QVariantList produits READ produits NOTIFY produitsChanged)
    Q_PROPERTY(QStringList statutsTable READ statutsTable CONSTANT)
    Q_PROPERTY(QStringList statutsLigne READ statutsLigne CONSTANT)
    Q_PROPERTY(QVariantList couleursTable READ couleursTable CONSTANT)
  public:
    explicit PosTableSheetModel(QObject *parent = nullptr) : QObject(parent) {}
    int numero() const { return m_table.numero; }
    int statut() const { return int(m_table.statut); }
    QString total() const;
    QVariantList lignes() const;
    QVariantList produits() const;
    QStringList statutsTable() const { return statutTableLabels(); }
    QStringList statutsLigne() const { return statutCmdLabels(); }
    QVariantList couleursTable() const { return PosRestaurantModel::couleurs(); }

    // Starts on the plan's table at `index`, and reads the products anew.
    Q_INVOKABLE void ouvrir(PosRestaurantModel *plan, int index);
    Q_INVOKABLE void choisirStatut(int statut);
    Q_INVOKABLE void ajouterProduit(int index);
    Q_INVOKABLE void choisirStatutLigne(int index, int statut);
    // Answers the message the screen shows.
    Q_INVOKABLE QString envoyerCuisine();
    Q_INVOKABLE void liberer();

    const TableResto &table() const { return m_table; }
    int demande() const { return m_demande; }
    // Counts the changes made in the sheet: a stored row read meanwhile is
    // older than what the sheet shows.
    int changements() const { return m_changements; }
    void setTable(const TableResto &table);
    void setProduits(const QList<Produit> &produits);

  signals:
    void changed();
    void produitsChanged();

  private:
    void appliquer(const TableResto &table);

    TableResto m_table;
    QList<Produit> m_produits;
    int m_demande = 0;
    int m_changements = 0;
};

// The QR codes screen: one code per table handed to it, and the A4 sheet
// of them all, printed or shared.
class APP_EXPORT PosQrTablesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList tables READ tables WRITE setTables NOTIFY changed)
    Q_PROPERTY(QVariantList cartes READ cartes NOTIFY changed)
    Q_PROPERTY(bool occupe READ occupe NOTIFY occupeChanged)
  public:
    explicit PosQrTablesModel(QObject *parent = nullptr) : QObject(parent) {}
    QVariantList tables() const { return m_entree; }
    void setTables(const QVariantList &tables);
    QVariantList cartes() const;
    // The sheet is being built (off the UI thread); a second ask meanwhile
    // is ignored.
    bool occupe() const { return m_occupe; }

    // The sheet in the system print dialog.
    Q_INVOKABLE void imprimer();
    // The sheet written to the private document folder; its path goes to
    // `pret`, for the share sheet.
    Q_INVOKABLE void preparerPartage();

    const QList<TableResto> &liste() const { return m_tables; }

  signals:
    void changed();
    void pret(const QString &path);
    // "Erreur PDF : <error>".
    void echec(const QString &message);
    void occupeChanged();

  private:
    QCoro::Task<void> produire(bool partager);
    void setOccupe(bool occupe);

    QVariantList m_entree;
    QList<TableResto> m_tables;
    bool m_occupe = false;
};
