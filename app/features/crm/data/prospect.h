#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

#include "app_export.h"

// A person or organisation that asked about an event, followed until the
// request is won or lost. Kept only on this device.

// The pipeline's stages, in the order of its columns; the first four are
// the active ones.
enum class EtapePipeline { nouveau, contacte, devisEnvoye, negociation, gagne, perdu };
enum class SourceProspect {
    boucheAOreille,
    instagram,
    whatsapp,
    lienReservation,
    recommandation,
    salon,
    autre
};
enum class MotifPerte { tropCher, datePrise, concurrent, sansSuite, autre };

struct APP_EXPORT EtapeInfo {
    EtapePipeline value;
    QString name;
    QString label;
    bool actif;
    QString couleur; // a colour role of the theme (AppColors)
};
struct APP_EXPORT Libelle {
    QString name;
    QString label;
};

APP_EXPORT const QList<EtapeInfo> &etapes();
APP_EXPORT const EtapeInfo &infoEtape(EtapePipeline etape);
APP_EXPORT QList<Libelle> sources();
APP_EXPORT QList<Libelle> motifsPerte();
APP_EXPORT QString nameOf(SourceProspect source);
APP_EXPORT QString labelOf(SourceProspect source);
APP_EXPORT QString nameOf(MotifPerte motif);
APP_EXPORT QString labelOf(MotifPerte motif);

// A name that matches no value still loads: as `nouveau`, `autre`, `autre`.
APP_EXPORT EtapePipeline etapeFrom(const QString &name);
APP_EXPORT SourceProspect sourceFrom(const QString &name);
APP_EXPORT std::optional<MotifPerte> motifPerteFrom(const std::optional<QString> &name);

// The date-times of the record: local ISO 8601 with milliseconds (and the
// microseconds when there are some), without a zone.
APP_EXPORT QString isoLocal(const QDateTime &when);

struct APP_EXPORT Prospect {
    QString id; // the creation instant in microseconds since the epoch
    QString nom;
    QString telephone;
    QString email;
    QString typeEvenement = QStringLiteral("mariage");
    QString nomEvenement;
    std::optional<QDateTime> dateSouhaitee;
    std::optional<QString> espaceId;
    std::optional<QString> espaceNom;
    double budgetEstime = 0;
    SourceProspect source = SourceProspect::autre;
    EtapePipeline etape = EtapePipeline::nouveau;
    std::optional<MotifPerte> motifPerte;
    std::optional<QString> devisId;
    // Set by nothing here; a stored value is carried through every change.
    std::optional<QString> reservationRef;
    std::optional<QDateTime> relanceLe;
    QString notes;
    QDateTime createdAt;
    QDateTime updatedAt;

    // A fresh prospect dated `now` (the current instant by default).
    static Prospect nouveau(const QDateTime &now = QDateTime::currentDateTime());
    // Throws FormatError for a record that cannot be read: no id or dates,
    // a date that does not parse, a value of another JSON type.
    static Prospect fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool estActif() const;
    // A follow-up is due: active, with a follow-up date not later than `now`.
    bool aRelancer(const QDateTime &now = QDateTime::currentDateTime()) const;

    // The WhatsApp follow-up: the message and its click-to-chat link to the
    // number's bare digits.
    QString messageRelance() const;
    QString lienRelance() const;

    bool operator==(const Prospect &) const = default;
};

// A change of some fields, applied by `appliquer`, which also stamps
// `updatedAt`. `id`, `createdAt` and `reservationRef` never change.
struct APP_EXPORT ProspectChanges {
    std::optional<QString> nom, telephone, email, typeEvenement, nomEvenement, notes;
    std::optional<std::optional<QDateTime>> dateSouhaitee; // an inner none empties it
    std::optional<QString> espaceId, espaceNom;
    bool clearEspace = false;
    std::optional<double> budgetEstime;
    std::optional<SourceProspect> source;
    std::optional<EtapePipeline> etape;
    std::optional<MotifPerte> motifPerte;
    std::optional<QString> devisId;
    std::optional<QDateTime> relanceLe;
    bool clearRelance = false;

    Prospect appliquer(const Prospect &base, const QDateTime &now = QDateTime::currentDateTime()) const;
    // The stored keys this change sets, with `updatedAt`: what a patch of
    // the stored record writes, so that two changes of one prospect made at
    // once (a stage chip, then a follow-up date) both stay. An emptied
    // field is written as null, which reads as missing.
    QJsonObject cles(const QDateTime &now) const;
};

Q_DECLARE_METATYPE(Prospect)
