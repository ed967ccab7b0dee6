// The platform's settings and the download page's texts as the service
// defines them, and the checks of what an administrator sends for them.
#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace zelka::server::admin {

struct SettingDef {
    QString key;
    QString label;
    QString type; // "bool", "number" or "text"
    QString group;
    QString defaultValue;
    int min = 0; // numbers
    int max = 0;
};
const QList<SettingDef> &settingDefs();
const SettingDef *findSetting(const QString &key);
// Why the value cannot be stored for the setting, or nothing. A "bool" takes
// "1" or "0", a "number" whole digits within its bounds, a "text" 200
// characters at most.
std::optional<QString> settingValueProblem(const SettingDef &def, const QJsonValue &value);

struct LandingDef {
    QString key;
    QString label;
    QString group;
    bool multiline = false;
    QString defaultText;
};
const QList<LandingDef> &landingDefs();
inline constexpr int kMaxLandingText = 2000;

// The statuses an access request moves through.
bool isAccessRequestStatus(const QString &status);

// A search text made safe for LIKE ... ESCAPE '\': its wildcards match
// themselves.
QString likePattern(const QString &text);

// The activity log's page size: 50 when absent, at most 200; nothing for a
// value that is not a whole number from 1.
std::optional<int> activityLimit(const QString &raw);

} // namespace zelka::server::admin
