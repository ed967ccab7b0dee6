/*
 * Fetches the academy's guides and shapes them, with the built-in topics, for QML. The two
 * providers ask ApiClient for a JSON object, and the Academie functions turn the answer into
 * summaries or into one guide's HTML. Separately, GuideDocument takes HTML through its property,
 * has GuideHtml cut it into parts and serves each part as a row. Missing data gives empty results,
 * while some values of the wrong type throw FormatError.
 */
#include "academie.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "core/api/api_client.h"
#include "core/navigation/navigator.h"
#include "guide_html.h"

namespace {
const QString kListPath = QStringLiteral("/blog/posts/list");

// No page or offset goes with the limit, so nothing here asks for the guides that follow the first
// batch.
QueryParams listQuery() {
    return {{QStringLiteral("type"), QStringLiteral("guide")},
            {QStringLiteral("site"), QStringLiteral("event")},
            {QStringLiteral("limit"), QStringLiteral("50")}};
}

QueryParams guideQuery() {
    return {{QStringLiteral("site"), QStringLiteral("event")}};
}

// A value as text: "" when missing, a number or anything else as its JSON
// text ("3", "true").
QString textOf(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isString())
        return value.toString();
    // QJsonDocument takes an array or an object, not a bare value, so the value is wrapped and the
    // brackets cut off again: 3 becomes "[3]", then "3". The compact form matters, as indentation
    // would add line breaks inside the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// A FormatError from guidesFrom is not caught here: it ends the task and reaches whoever awaits
// it.
QCoro::Task<QVariant> loadGuides(ProviderRef &ref) {
    const QJsonValue answer = co_await ref.container()->notifier<ApiClient>()->getCached(
        kListPath, listQuery(), QJsonValue::Object);
    QVariantList guides;
    for (const GuideSummary &guide : Academie::guidesFrom(answer))
        guides.append(guide.toVariant());
    co_return guides;
}

// The provider's argument is the slug. `ref` is read only before the wait, and the path is a local
// that lives across it.
QCoro::Task<QVariant> loadGuide(ProviderRef &ref) {
    const QString path = Academie::guidePath(ref.arg().toString());
    const QJsonValue answer =
        co_await ref.container()->notifier<ApiClient>()->getCached(path, guideQuery(), QJsonValue::Object);
    co_return Academie::guideHtmlFrom(answer);
}

// The constant exists for its initialiser, which registers both screens during static
// initialisation. Because of the "&&", the second is registered only if the first call returned
// true.
const bool screensRegistered =
    Navigator::registerScreen(QStringLiteral("AcademieScreen"),
                              QStringLiteral("features/academie/presentation/AcademieScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("GuideDetailScreen"),
                              QStringLiteral("features/academie/presentation/GuideDetailScreen.qml"));
} // namespace

const ProviderDef academieGuidesProvider(QStringLiteral("academieGuidesProvider"), loadGuides);
const ProviderDef guideDetailProvider(QStringLiteral("guideDetailProvider"), loadGuide);

GuideSummary GuideSummary::fromJson(const QJsonObject &item) {
    // The reading time is checked but not kept. Missing or null passes, while a string such as "5"
    // throws, and guidesFrom lets that one guide fail the whole list.
    const QJsonValue minutes = item.value(QStringLiteral("readingMinutes"));
    if (!minutes.isUndefined() && !minutes.isNull() && !minutes.isDouble())
        throw FormatError(QStringLiteral("« readingMinutes » d'un guide n'est pas un nombre"));
    return {textOf(item.value(QStringLiteral("slug"))), textOf(item.value(QStringLiteral("title"))),
            textOf(item.value(QStringLiteral("excerpt")))};
}

QVariantMap GuideSummary::toVariant() const {
    return {{QStringLiteral("slug"), slug},
            {QStringLiteral("title"), title},
            {QStringLiteral("excerpt"), excerpt}};
}

QList<GuideSummary> Academie::guidesFrom(const QJsonValue &answer) {
    if (!answer.isObject())
        return {};
    const QJsonValue items = answer.toObject().value(QStringLiteral("items"));
    // Only a missing "items" counts as an empty list. A null "items" is neither undefined nor an
    // array, so it throws below.
    if (items.isUndefined())
        return {};
    if (!items.isArray())
        throw FormatError(QStringLiteral("« items » de la liste des guides n'est pas une liste"));
    QList<GuideSummary> guides;
    // Entries that are not objects are skipped without an error, so the result can be shorter than
    // the array.
    for (const QJsonValue &item : items.toArray())
        if (item.isObject())
            guides.append(GuideSummary::fromJson(item.toObject()));
    return guides;
}

QString Academie::guideHtmlFrom(const QJsonValue &answer) {
    if (!answer.isObject())
        return {};
    return textOf(answer.toObject().value(QStringLiteral("contentHtml")));
}

QString Academie::guidePath(const QString &slug) {
    return apiPath({"/blog/posts/guide/", pathId(slug)});
}

QVariantList AcademieUi::sujets() {
    QVariantList out;
    for (const Sujet &sujet : Academie::sujets()) {
        QVariantList steps;
        // Steps are numbered from 1 by their place in the list, so reordering the texts renumbers
        // them.
        for (qsizetype i = 0; i < sujet.steps.size(); ++i)
            steps.append(QVariantMap{{QStringLiteral("number"), int(i + 1)},
                                     {QStringLiteral("text"), sujet.steps.at(i)}});
        // The example goes out twice: as written for plain labels, and with "&" and "<" escaped
        // for labels that read markup.
        out.append(QVariantMap{{QStringLiteral("icon"), sujet.icon},
                               {QStringLiteral("tint"), sujet.tint},
                               {QStringLiteral("title"), sujet.title},
                               {QStringLiteral("summary"), sujet.summary},
                               {QStringLiteral("steps"), steps},
                               {QStringLiteral("example"), sujet.example},
                               {QStringLiteral("exampleEscaped"), sujet.example.toHtmlEscaped()}});
    }
    return out;
}

void GuideDocument::setHtml(const QString &html) {
    // The same HTML is laid out again only while there are no rows. A new document given ""
    // therefore still goes through render and layout, which yield one empty "plain" row.
    if (html == m_html && !m_parts.isEmpty())
        return;
    // The text and the parts change together between the two reset calls, so views drop their old
    // rows, and htmlChanged goes out once both are in place.
    beginResetModel();
    m_html = html;
    m_parts = GuideHtml::layout(GuideHtml::render(html));
    endResetModel();
    emit htmlChanged();
}

// The list is flat: a valid parent is a row, and rows have no children.
int GuideDocument::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_parts.size());
}

QVariant GuideDocument::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_parts.size())
        return {};
    const QVariantMap part = m_parts.at(index.row()).toMap();
    switch (role) {
    case KindRole:
        return part.value(QStringLiteral("kind"));
    case MarkerRole:
        return part.value(QStringLiteral("marker"));
    case TextRole:
        return part.value(QStringLiteral("text"));
    case PiecesRole:
        return part.value(QStringLiteral("pieces"));
    case ContinuedRole:
        return part.value(QStringLiteral("continued"));
    case ContinuesRole:
        return part.value(QStringLiteral("continues"));
    default:
        return {};
    }
}

// These are the names a QML delegate reads. They match the keys of the maps GuideHtml::layout
// makes, which data() looks up.
QHash<int, QByteArray> GuideDocument::roleNames() const {
    return {{KindRole, "kind"},     {MarkerRole, "marker"},       {TextRole, "text"},
            {PiecesRole, "pieces"}, {ContinuedRole, "continued"}, {ContinuesRole, "continues"}};
}
