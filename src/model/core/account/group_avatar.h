#pragma once

#include <QJsonObject>
#include <QString>

namespace kivelo {

// The preset household picture embedded in a group row.
class GroupAvatar {
public:
    GroupAvatar(QString id, QString name, QString url);

    // `id` is required; `name` and `url` give the empty text when absent or null; `type`, when
    // present, must be a text and is not kept.
    static GroupAvatar fromJson(const QJsonObject& json);

    const QString& id() const { return _id; }
    const QString& name() const { return _name; }
    const QString& url() const { return _url; }

private:
    QString _id;
    QString _name;
    QString _url;
};

}  // namespace kivelo
