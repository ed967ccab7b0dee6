#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/ui/saisie_unique.h"
#include "zelka_document.h"

class DocumentJob;
class QQuickItem;

// The waiver and receipt form's work: the templates, the identity photos,
// and a generation: the document registered with the back end (so that
// the printed QR code can be checked), then its PDF in the export sheet.
// A registration that fails gives the document without its verification
// block, silently.
class APP_EXPORT DocumentForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(bool isRecu READ isRecu NOTIFY typeChanged)
    Q_PROPERTY(QString label READ label NOTIFY typeChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY generatingChanged)
    // What a generation waits for, when the back end asked it to wait; "" otherwise.
    Q_PROPERTY(QString progress READ progress NOTIFY generatingChanged)
    Q_PROPERTY(QString recto READ recto NOTIFY piecesChanged)
    Q_PROPERTY(QString verso READ verso NOTIFY piecesChanged)
    Q_PROPERTY(QStringList modeles READ modeles CONSTANT)
    Q_PROPERTY(QStringList modesPaiement READ modesPaiement CONSTANT)
    // The most characters each text field takes, by field: what the back end
    // takes of those it registers, a name's length for the others.
    Q_PROPERTY(QVariantMap limites READ limites CONSTANT)
  public:
    explicit DocumentForm(QObject *parent = nullptr);

    QString type() const {
        return m_type == DocType::recu ? QStringLiteral("recu") : QStringLiteral("decharge");
    }
    void setType(const QString &type);
    bool isRecu() const { return m_type == DocType::recu; }
    QString label() const { return labelOf(m_type); }
    bool generating() const { return m_generating; }
    QString progress() const { return m_progress; }
    // The photos as file addresses for the screen, "" when none.
    QString recto() const { return m_rectoUrl; }
    QString verso() const { return m_versoUrl; }
    QStringList modeles() const;
    static QStringList modesPaiement();
    static QVariantMap limites();

    // The waiver text of template `index`, filled from the fields.
    Q_INVOKABLE QString appliquerModele(int index, const QString &client, const QString &montant,
                                        const QString &objet, const QString &responsable,
                                        const QDateTime &date) const;
    // A photo of the identity document ("recto" or "verso"), from the
    // files, or from a picture the camera took.
    Q_INVOKABLE void choisirPiece(const QString &side);
    Q_INVOKABLE void prendrePiece(const QString &side, const QString &path);
    Q_INVOKABLE static QString newCapturePath();

    // The problems by field ("nom", "montant", "objet", any text field
    // longer than it takes), empty when the document may be generated.
    Q_INVOKABLE QVariantMap verifier(const QVariantMap &fields) const;
    // Registers the document and emits `ready` with its PDF's job; does
    // nothing while a generation runs or when a field is refused.
    Q_INVOKABLE void generer(const QVariantMap &fields, const QByteArray &signatureClient,
                             const QByteArray &signatureResponsable);
    // The export sheet over `context` for a job of `ready`.
    Q_INVOKABLE static void showExportSheet(QQuickItem *context, DocumentJob *job, const QString &label,
                                            const QString &fileName, const QString &shareText);

    // What POST "/documents" carries. "baseUrl" is sent, as every version
    // of the app does; the back end builds the address from its own origin.
    static QJsonObject registration(DocType type, const QVariantMap &fields, const QDateTime &docDate);
    // The code and address of the answer; none for any other answer.
    struct Registered {
        std::optional<QString> code;
        std::optional<QString> url;
    };
    static Registered readAnswer(const QJsonValue &answer);
    static DocumentData dataOf(DocType type, const QVariantMap &fields, const QByteArray &signatureClient,
                               const QByteArray &signatureResponsable, const QByteArray &recto,
                               const QByteArray &verso, const Registered &registered, const QDateTime &now);
    // The public site's origin: the scheme and host of the back end's address.
    static QString publicOrigin();
    // A photo made small enough for a document: 1 400 pixels wide at most,
    // JPEG at quality 72.
    static QByteArray preparePhoto(const QImage &photo);

  signals:
    void typeChanged();
    void generatingChanged();
    void piecesChanged();
    void ready(DocumentJob *job, const QString &fileName, const QString &shareText);
    // The back end did not register the document: its PDF comes out
    // without the verification block, and `message` says why.
    void notRegistered(const QString &message);

  private:
    QCoro::Task<void> run(QVariantMap fields, QByteArray signatureClient, QByteArray signatureResponsable);
    QCoro::Task<void> pick(QString side);
    void setPiece(const QString &side, const QByteArray &bytes);
    void setGenerating(bool generating);
    void setProgress(const QString &progress);

    DocType m_type = DocType::decharge;
    bool m_generating = false;
    QString m_progress;
    // The document being registered: its Idempotency-Key, the same when the
    // same document is generated again after an answer that never came.
    SaisieUnique m_enregistrement{this};
    QByteArray m_recto, m_verso;
    QString m_rectoUrl, m_versoUrl;
};
