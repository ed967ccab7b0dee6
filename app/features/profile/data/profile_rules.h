#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "app_export.h"
#include "core/permissions/roles.h"

// A provider's state as the hub reads it: still loading, failed, or its value.
struct APP_EXPORT LoadState {
    enum Kind { Loading, Failed, Loaded };
    Kind kind = Loading;
    QVariant value;
    static LoadState loaded(QVariant v) { return {Loaded, std::move(v)}; }
    static LoadState failed() { return {Failed, {}}; }
};

// The profile hub's texts and who sees what, apart from the screen.
namespace ProfileRules {

// "firstName", "lastName"... of the profile map: "" when absent.
APP_EXPORT QString text(const QVariantMap &profile, const char *key);
APP_EXPORT QString fullName(const QVariantMap &profile);
// Upper-cased first letters of the first and last names; "?" when both are empty.
APP_EXPORT QString initials(const QVariantMap &profile);
// The trimmed "avatarUrl" when it is a web address (http or https); "" otherwise.
APP_EXPORT QString avatarSource(const QVariantMap &profile);

APP_EXPORT QString spacesText(const LoadState &count);
APP_EXPORT QString promotionsText(const LoadState &promotions);
APP_EXPORT QString disputesText(const LoadState &counts);
APP_EXPORT QString logoText(const LoadState &branding);

// Owner (no role), gérant and manager; also while the role loads or failed.
APP_EXPORT bool managerView(const LoadState &role);
// Only a loaded true: loading and failure count as no administrator.
APP_EXPORT bool platformAdmin(const LoadState &flag);

// The sections in screen order, only those the user sees, each
// {title, tiles: [{key, title, subtitle, icon, tint}]}. Subtitles that depend
// on loaded data come from `texts` (tile key -> text).
APP_EXPORT QVariantList sections(bool managerView, bool admin, const QVariantMap &texts);

APP_EXPORT QColor roleColor(const QString &roleName);

// The staff preview card: {state: "loading" | "error" | "empty" | "list",
// total, actifs, inactifs, rows: [{initial, nom, role, color, actif}] (the
// first four), more: the count of the others}. Members are
// {nom, role (a role name), actif}.
APP_EXPORT QVariantMap teamPreview(const LoadState &team);

// What the account edits send to "/users/me/profile".
APP_EXPORT QJsonObject nameBody(const QString &firstName, const QString &lastName);
// `key` is "phone" or "email"; the value is sent trimmed.
APP_EXPORT QJsonObject fieldBody(const QString &key, const QString &value);
APP_EXPORT QJsonObject avatarBody(const QString &url);
APP_EXPORT QJsonObject passwordBody(const QString &current, const QString &next);

// "Erreur : " and the failure's text form without the first `cut`.
APP_EXPORT QString errorMessage(const QString &failure, const QString &cut);

} // namespace ProfileRules
