#pragma once

#include "state/navigation_state.h"

#include <QList>

class QWidget;

namespace kivelo {

class ProviderContainer;

// How the desktop layout builds each page: one row per page with its builder. The running client
// and the journey tests build pages through this one table, so both show the same pages.
struct DesktopPageEntry
{
    DesktopPage page;
    QWidget* (*build)(ProviderContainer& container);
};

const QList<DesktopPageEntry>& desktopPageTable();

// The page as the layout shows it; a page without a row shows its placeholder.
QWidget* buildDesktopPage(ProviderContainer& container, DesktopPage page);

}  // namespace kivelo
