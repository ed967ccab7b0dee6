#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "prospect.h"

class ProviderWatch;

// What the pipeline board shows of a list: three figures of the active
// prospects and one column per stage, in the list's order.
struct APP_EXPORT PipelineSummary {
    int enCours = 0;
    double valeur = 0;
    int aRelancer = 0;
};
APP_EXPORT PipelineSummary resumePipeline(const QList<Prospect> &list, const QDateTime &now);
APP_EXPORT QList<Prospect> colonne(const QList<Prospect> &list, EtapePipeline etape);
// The stage a prospect takes when a quote is made for it: a new or
// contacted prospect has now been sent one; later stages stay.
APP_EXPORT EtapePipeline etapeApresDevis(EtapePipeline etape);

// The budget typed in the prospect form, read by the one reader of typed
// amounts ("1 500 000" reads; "1.500.000" or "1,5" are refused with why).
struct APP_EXPORT BudgetSaisi {
    double valeur = 0;
    QString erreur;
};
APP_EXPORT BudgetSaisi lireBudget(const QString &text);

// The prospects as the three screens see them, from the account's list
// (prospectsProvider), with every change they make. Changes are started at
// once and published when stored: the list is read again then.
//
//   ProspectsModel { id: crm }
//   Repeater { model: crm.columns ... }
class APP_EXPORT ProspectsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantList columns READ columns NOTIFY changed)
    Q_PROPERTY(QVariantList typesEvenement READ typesEvenement CONSTANT)
    Q_PROPERTY(QVariantList sources READ sourcesList CONSTANT)
    Q_PROPERTY(QVariantList motifs READ motifs CONSTANT)
    Q_PROPERTY(QVariantList etapesActives READ etapesActives CONSTANT)
  public:
    explicit ProspectsModel(QObject *parent = nullptr);

    bool loading() const;
    QString error() const;
    int count() const { return int(m_list.size()); }
    QVariantMap summary() const;
    QVariantList columns() const;
    QVariantList typesEvenement() const;
    QVariantList sourcesList() const;
    QVariantList motifs() const;
    QVariantList etapesActives() const;

    // The detail screen's view of one prospect; {} when the list holds none
    // with that id (still loading, failed, or deleted).
    Q_INVOKABLE QVariantMap detail(const QString &id) const;
    // The form's starting values: those of the prospect (with the values
    // of its saves under way), or of a new one.
    Q_INVOKABLE QVariantMap formulaire(const QString &id) const;
    // What a new quote for this prospect starts with.
    Q_INVOKABLE QVariantMap devisPrefill(const QString &id) const;

    Q_INVOKABLE void changerEtape(const QString &id, const QString &etape);
    Q_INVOKABLE void marquerGagne(const QString &id);
    Q_INVOKABLE void marquerPerdu(const QString &id, const QString &motif);
    // The follow-up on that day, at midnight.
    Q_INVOKABLE void planifierRelance(const QString &id, const QDate &day);
    // The quote made for the prospect, by its id: the stage moves on.
    Q_INVOKABLE void lierDevis(const QString &id, const QString &devisId);
    Q_INVOKABLE void supprimer(const QString &id);

    // Checks the form's fields; the problems by field ("nom", "budget"),
    // empty when it may be saved.
    Q_INVOKABLE static QVariantMap verifier(const QVariantMap &fields);
    // Saves the form: `id` empty for a new prospect. For a stored one only
    // the fields that differ from `ouvert` (the values the form opened
    // with, from `formulaire`) are written. Emits saved(id) once stored, or
    // saveFailed.
    Q_INVOKABLE void enregistrer(const QString &id, const QVariantMap &fields, const QVariantMap &ouvert);

    // The form's record, from its base (the prospect, or a new one) and
    // its fields, as saving stores it.
    static Prospect depuisFormulaire(const Prospect &base, const QVariantMap &fields,
                                     const QDateTime &now = QDateTime::currentDateTime());
    QList<Prospect> list() const { return m_list; }

  signals:
    void changed();
    void saved(const QString &id);
    void saveFailed();
    void deleted(const QString &id);

  private:
    void derive();
    const Prospect *find(const QString &id) const;
    void change(const QString &id, ProspectChanges changes);
    static QCoro::Task<void> run(QCoro::Task<void> work, QPointer<ProspectsModel> self, QString savedId,
                                 QString deletedId);

    QPointer<ProviderWatch> m_watch;
    QList<Prospect> m_list;
};
