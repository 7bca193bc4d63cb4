#pragma once

#include "data/maintenance_mode_info.h"
#include "data/version_check_info.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivelo {

class AppConfigDataSource;
class PreferencesService;

// Turns the operators' settings into decisions for the root: whether maintenance blocks this
// client and whether the running version must, should or need not be updated. Remembers which
// recommendation the user has answered, so each one is offered once.
class VersionCheckManager
{
public:
    // `currentVersion` overrides the running client's version (tests); by default it is the
    // application version.
    VersionCheckManager(std::shared_ptr<AppConfigDataSource> dataSource,
                        std::shared_ptr<PreferencesService> preferences,
                        std::optional<QString> currentVersion = std::nullopt);

    QCoro::Task<MaintenanceModeInfo> checkMaintenanceMode();
    // Never fails: any failure reads as up to date.
    QCoro::Task<VersionCheckInfo> checkVersion();
    QCoro::Task<QString> getCurrentVersion();
    QCoro::Task<void> markRecommendedUpdateShown(QString version);

    // True when version `a` is lower than `b`: the first three dot-separated pieces compared as
    // whole numbers (a missing or unreadable piece is 0); anything after the third is ignored.
    static bool isVersionLower(const QString& a, const QString& b);

private:
    QCoro::Task<VersionCheckInfo> decide();

    std::shared_ptr<AppConfigDataSource> _dataSource;
    std::shared_ptr<PreferencesService> _preferences;
    std::optional<QString> _currentVersion;
};

}  // namespace kivelo
