#pragma once

#include <QAbstractListModel>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "app_export.h"
#include "core/providers/provider_container.h"

// One guide the back end publishes, as the academy lists it.
struct APP_EXPORT GuideSummary {
    QString slug;
    QString title;
    QString excerpt;

    // Every field as text ("" when missing). A "readingMinutes" that is
    // not a number is a wrong answer: FormatError.
    static GuideSummary fromJson(const QJsonObject &item);
    QVariantMap toVariant() const;
    bool operator==(const GuideSummary &) const = default;
};

// One built-in topic of the academy, shown while no guide is published.
struct APP_EXPORT Sujet {
    QString icon;
    QString tint; // "gold", "info", "success" or "warning"
    QString title;
    QString summary;
    QStringList steps;
    QString example;
};

namespace Academie {
// The guides of an answer of "/blog/posts/list": its "items" objects, in
// order; nothing for an answer that is not an object or has no "items".
// Items that are not a list: FormatError.
APP_EXPORT QList<GuideSummary> guidesFrom(const QJsonValue &answer);
// A guide's HTML from its answer: "contentHtml" as text, or "".
APP_EXPORT QString guideHtmlFrom(const QJsonValue &answer);
// The request path of one guide: the slug is one encoded path segment.
APP_EXPORT QString guidePath(const QString &slug);
APP_EXPORT QList<Sujet> sujets();
} // namespace Academie

// The published guides (a list of {slug, title, excerpt}), through the
// client's stored copy when the network fails.
APP_EXPORT extern const ProviderDef academieGuidesProvider;
// One guide's HTML, by slug.
APP_EXPORT extern const ProviderDef guideDetailProvider;

// What the academy and the guide reader show, worked out in C++.
class APP_EXPORT AcademieUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    explicit AcademieUi(QObject *parent = nullptr) : QObject(parent) {}
    // [{icon, tint, title, summary, steps: [{number, text}], example,
    //   exampleEscaped (for a StyledText label)}]
    Q_INVOKABLE static QVariantList sujets();
};

// A guide's body for the reader's list: one row per laid-out block part
// (GuideHtml::layout), read again whenever the HTML changes. Its rows reach
// QML one by one, as the list builds the parts in view.
class APP_EXPORT GuideDocument : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
  public:
    enum Role { KindRole = Qt::UserRole + 1, MarkerRole, TextRole, PiecesRole, ContinuedRole, ContinuesRole };

    explicit GuideDocument(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    QString html() const { return m_html; }
    void setHtml(const QString &html);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  signals:
    void htmlChanged();

  private:
    QString m_html;
    QVariantList m_parts;
};
