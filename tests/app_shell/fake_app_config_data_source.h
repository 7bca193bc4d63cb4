#pragma once

#include "data/app_config_data_source.h"

#include <QHash>

namespace kivelo {

// app_config rows from a table in memory; the release feed answer is set directly.
class FakeAppConfigDataSource : public AppConfigDataSource
{
public:
    QCoro::Task<std::optional<QJsonObject>> getConfig(QString key) override
    {
        requestedKeys.append(key);
        if (!rows.contains(key))
            co_return std::nullopt;
        co_return rows.value(key);
    }

    QCoro::Task<std::optional<LatestVersionInfo>> fetchLatestVersionFromAppcast() override { co_return feed; }

    QHash<QString, QJsonObject> rows;
    std::optional<LatestVersionInfo> feed;
    QStringList requestedKeys;
};

}  // namespace kivelo
