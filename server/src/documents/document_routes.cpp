// /documents: waivers and manual receipts that the app prints, registered so
// that whoever holds the paper can check it.
//   POST /documents          management, the front desk and the till:
//                            {type, guestName, amount?, docDate, details{objet, numeroPiece?,
//                             telephone?}} -> 201 {code, url, type, createdAt}; the issuer is the
//                            caller's organisation (an "orgName" sent is not read)
//   GET  /verifier/{code}    (outside /api/v1, no bearer) the page the document's QR code opens:
//                            what was registered, as HTML
//
// The verification address is the server's own: its configured public
// origin (--public-origin; else the address it listens on) and the code. A
// "baseUrl" in the body is never read: a client that could choose it could
// print a genuine code that leads to a page of its own making. The code is
// what proves the paper, so it is drawn from the system's cryptographic
// source.
#include "accounts/auth.h"
#include "bounds/text_bounds.h"
#include "core/amounts.h"
#include "core/crypto.h"
#include "core/database.h"
#include "core/recordbounds.h"
#include "http/router.h"
#include "routes.h"
#include "serverconfig.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace zelka::server {

namespace {

const QStringList kDocumentTypes{QStringLiteral("DECHARGE"), QStringLiteral("RECEIPT")};
// No 0/O or 1/I: a code read from paper and typed cannot be mistaken.
const QString kVerifyAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
constexpr int kVerifyGroups = 4;
constexpr int kVerifyGroupLength = 4; // 16 characters, 80 bits
constexpr int kMaxDocName = 120;
constexpr int kMaxDocDate = 40;
constexpr int kMaxObjet = textbounds::textBound("POST", "/documents", "details.objet");
static_assert(kMaxObjet > 0);
constexpr int kMaxPiece = 60;
constexpr int kMaxDocPhone = 30;
const QString kVerifyPath = QStringLiteral("/verifier/");

Access documentWriters() {
    return Access::managementAnd({roles::receptionniste, roles::caissier});
}

QString newVerifyCode() {
    QString code;
    for (int group = 0; group < kVerifyGroups; ++group) {
        if (group > 0)
            code.append(u'-');
        for (int i = 0; i < kVerifyGroupLength; ++i)
            code.append(kVerifyAlphabet.at(QRandomGenerator::system()->bounded(int(kVerifyAlphabet.size()))));
    }
    return code;
}

struct DocumentFields {
    QString type;
    QString orgName;
    QString guestName;
    QVariant amount; // whole francs, or null
    QString docDate;
    QJsonObject details;
};

// One line (a note for `kind` Note) of at most maxLength characters.
std::optional<QString> readText(const QJsonObject &body, const char *key, int maxLength, bool required,
                                QString &out, bounds::Text kind = bounds::Text::Name) {
    const QJsonValue value = body.value(QLatin1String(key));
    if ((value.isUndefined() || value.isNull()) && !required)
        return std::nullopt;
    out = value.toString().trimmed();
    if (!value.isString() || (required && out.isEmpty()) || out.size() > maxLength)
        return QStringLiteral("« %1 » doit être un texte de %2 caractères au plus%3")
            .arg(QLatin1String(key))
            .arg(maxLength)
            .arg(required ? QStringLiteral(", non vide") : QString());
    // As sent: trimmed, "2026-03-05\n" would pass for a date.
    return bounds::controlProblem(QLatin1String(key), value.toString(), kind);
}

std::optional<QString> readDetails(const QJsonValue &value, QJsonObject &out) {
    if (!value.isObject())
        return QStringLiteral("« details » doit être un objet avec « objet »");
    const QJsonObject details = value.toObject();
    QString objet;
    if (auto problem = readText(details, "objet", kMaxObjet, false, objet, bounds::Text::Note))
        return problem;
    out.insert(QStringLiteral("objet"), objet);
    // Only the keys the page shows are kept: nothing else of the body is
    // published under the organisation's name.
    QString piece;
    if (auto problem = readText(details, "numeroPiece", kMaxPiece, false, piece))
        return problem;
    if (!piece.isEmpty())
        out.insert(QStringLiteral("numeroPiece"), piece);
    QString phone;
    if (auto problem = readText(details, "telephone", kMaxDocPhone, false, phone))
        return problem;
    if (!phone.isEmpty())
        out.insert(QStringLiteral("telephone"), phone);
    return std::nullopt;
}

std::optional<QString> readDocument(const QJsonObject &body, DocumentFields &out) {
    const QJsonValue type = body.value("type");
    out.type = type.toString();
    if (!type.isString() || !kDocumentTypes.contains(out.type))
        return QStringLiteral("« type » doit valoir DECHARGE ou RECEIPT");
    if (auto problem = readText(body, "guestName", kMaxDocName, true, out.guestName))
        return problem;
    if (auto problem = readText(body, "docDate", kMaxDocDate, true, out.docDate))
        return problem;
    if (!QDateTime::fromString(out.docDate, Qt::ISODateWithMs).isValid())
        return QStringLiteral("« docDate » doit être une date ISO 8601");
    const QJsonValue amount = body.value("amount");
    if (!amount.isUndefined() && !amount.isNull()) {
        const amounts::Reading reading = amounts::read(amount, QStringLiteral("amount"));
        if (!reading.value)
            return reading.problem;
        out.amount = *reading.value;
    }
    return readDetails(body.value("details"), out.details);
}

QString insertDocument(Database &db, const Caller &caller, const DocumentFields &fields, qint64 at) {
    const QByteArray details = QJsonDocument(fields.details).toJson(QJsonDocument::Compact);
    // A clash of two 80-bit codes is not expected; the unique column makes
    // sure two papers never answer to one code.
    for (int attempt = 0;; ++attempt) {
        const QString code = newVerifyCode();
        try {
            db.exec(
                QStringLiteral("INSERT INTO verified_documents (id, organization_id, account_id, code, type, "
                               "org_name, guest_name, amount, doc_date, details, created_at) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {crypto::newId(), caller.organizationId, caller.accountId, code, fields.type, fields.orgName,
                 fields.guestName, fields.amount, fields.docDate, QString::fromUtf8(details), at});
            return code;
        } catch (const DbError &) {
            if (attempt >= 2)
                throw;
        }
    }
}

QString publicOriginOf(const Services &services) {
    return services.config.publicOrigin.isEmpty() ? services.origin : services.config.publicOrigin;
}

HttpResponse registerDocument(RequestContext &ctx) {
    DocumentFields fields;
    if (auto problem = readDocument(ctx.body(), fields))
        return errors::validation(*problem);
    // The issuer is the organisation that registers the paper, as the back
    // end knows it: an "orgName" in the body would let anyone sign as a bank.
    // A null text would bind as NULL; the column keeps "" for none.
    fields.orgName = ctx.services.auth.organizationName(ctx.member().organizationId);
    if (fields.orgName.isNull())
        fields.orgName = QStringLiteral("");
    const qint64 at = nowMs();
    const QString code = insertDocument(ctx.services.db, ctx.member(), fields, at);
    return jsonResponse(201, QJsonObject{{"code", code},
                                         {"url", publicOriginOf(ctx.services) + kVerifyPath + code},
                                         {"type", fields.type},
                                         {"createdAt", isoUtc(at)}});
}

// --- The public page -------------------------------------------------------

QString escaped(const QString &text) {
    return text.toHtmlEscaped();
}

QString pageOf(const QString &title, const QString &body) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<meta name=\"robots\" content=\"noindex\">"
                          "<title>%1</title><style>"
                          "body{font-family:sans-serif;margin:0;background:#f5f5f7;color:#0a0a0f}"
                          "header{background:#ff6600;color:#fff;padding:16px 20px;font-weight:800}"
                          "main{max-width:560px;margin:24px auto;padding:0 20px}"
                          "table{border-collapse:collapse;width:100%}"
                          "th{text-align:left;color:#666680;font-weight:400;padding:6px 12px 6px 0;"
                          "vertical-align:top;width:40%}td{font-weight:600;padding:6px 0}"
                          ".ok{color:#16a34a}.ko{color:#dc2626}"
                          "</style></head><body><header>ZELKA — Vérification de document</header>"
                          "<main>%2</main></body></html>\n")
        .arg(escaped(title), body);
}

HttpResponse htmlResponse(int status, const QString &html) {
    HttpResponse response;
    response.status = status;
    response.contentType = "text/html; charset=utf-8";
    response.body = html.toUtf8();
    // The page runs nothing and loads nothing: what it shows came from a
    // client, and escaping is not the only guard.
    response.addHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    response.addHeader("Cache-Control", "no-store");
    response.addHeader("Referrer-Policy", "no-referrer");
    return response;
}

QString row(const QString &label, const QString &value) {
    return QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(escaped(label), escaped(value));
}

QString typeLabel(const QString &type) {
    return type == u"RECEIPT" ? QStringLiteral("Reçu") : QStringLiteral("Décharge");
}

QString francs(qint64 amount) {
    // Grouped by threes with a narrow no-break space, as the documents print.
    QString digits = QString::number(amount);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QChar(0x202F));
    return digits + QStringLiteral(" FCFA");
}

HttpResponse verifyPage(RequestContext &ctx) {
    const QString code = ctx.param("code").trimmed().toUpper();
    QSqlQuery q = ctx.services.db.exec(
        // The issuer under its current name: a paper registered before the
        // page named the organisation itself still names it.
        QStringLiteral("SELECT d.type, COALESCE(o.name, ''), d.guest_name, d.amount, d.doc_date, d.details,"
                       " d.created_at FROM verified_documents d"
                       " LEFT JOIN organizations o ON o.id = d.organization_id WHERE d.code = ?"),
        {code});
    if (!q.next())
        return htmlResponse(404, pageOf(QStringLiteral("Document introuvable"),
                                        QStringLiteral("<h1 class=\"ko\">Document introuvable</h1>"
                                                       "<p>Aucun document n'est enregistré sous ce code. "
                                                       "Vérifiez le code imprimé sur le document.</p>")));
    const QJsonObject details = QJsonDocument::fromJson(q.value(5).toString().toUtf8()).object();
    const QString type = q.value(0).toString();
    QString rows = row(QStringLiteral("Code"), code) + row(QStringLiteral("Type"), typeLabel(type));
    if (!q.value(1).toString().isEmpty())
        rows += row(QStringLiteral("Émis par"), q.value(1).toString());
    rows += row(QStringLiteral("Nom"), q.value(2).toString());
    if (!q.value(3).isNull())
        rows += row(QStringLiteral("Montant"), francs(q.value(3).toLongLong()));
    const QDateTime docDate = QDateTime::fromString(q.value(4).toString(), Qt::ISODateWithMs);
    rows += row(QStringLiteral("Date du document"),
                docDate.isValid() ? docDate.toString(QStringLiteral("dd/MM/yyyy")) : q.value(4).toString());
    rows += row(type == u"RECEIPT" ? QStringLiteral("Motif") : QStringLiteral("Objet"),
                details.value("objet").toString());
    if (details.contains("numeroPiece"))
        rows += row(QStringLiteral("N° pièce d'identité"), details.value("numeroPiece").toString());
    if (details.contains("telephone"))
        rows += row(QStringLiteral("Téléphone"), details.value("telephone").toString());
    rows +=
        row(QStringLiteral("Enregistré le"), QDateTime::fromMSecsSinceEpoch(q.value(6).toLongLong(), Qt::UTC)
                                                 .toString(QStringLiteral("dd/MM/yyyy HH:mm 'UTC'")));
    return htmlResponse(200, pageOf(QStringLiteral("Document authentique"),
                                    QStringLiteral("<h1 class=\"ok\">Document authentique</h1>"
                                                   "<p>Ce document a été enregistré par Zelka Ridad.</p>"
                                                   "<table>%1</table>")
                                        .arg(rows)));
}

} // namespace

void registerDocumentRoutes(Router &router) {
    RouteOptions writing;
    writing.access = documentWriters();
    RouteOptions anonymous;
    anonymous.requiresAuth = false;
    router.add(QStringLiteral("POST"), QStringLiteral("/documents"), registerDocument, writing);
    router.addAbsolute(QStringLiteral("GET"), QStringLiteral("/verifier/{code}"), verifyPage, anonymous);
}

} // namespace zelka::server
