/*
 * Stacks an error view over a page's content while one of the registered probes reports a failure.
 * Probes are asked again on each render(), which builds, replaces or drops the error view to
 * match; the content widget stays in the stack throughout.
 */
#include "ui/components/page_failure_cover.h"

#include "design_system/theme_binding.h"
#include "foundation/core/record_format_exception.h"
#include "ui/components/error_view.h"
#include "ui/components/ui_kit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kivelo {

// Installs a layout on `page`, so the page must not have one yet.
PageFailureCover::PageRow PageFailureCover::fillPage(ProviderContainer &container, QWidget *page) {
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(page);
    auto *cover = new PageFailureCover(container, body, page);
    outer->addWidget(cover);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return {cover, row};
}

PageFailureCover::PageRow PageFailureCover::fillPage(ProviderContainer &container, QWidget *page, QWidget *sidePanel) {
    page->setAutoFillBackground(true);
    ThemeBinding::bindColor(page, QPalette::Window, AppColorSlot::background);
    const PageRow filled = fillPage(container, page);
    filled.row->addWidget(sidePanel);
    filled.row->addWidget(UiKit::separator(page, true));
    return filled;
}

PageFailureCover::PageFailureCover(ProviderContainer &container, QWidget *content, QWidget *parent)
    : QStackedWidget(parent), _ref(container, this), _content(content) {
    setObjectName(QStringLiteral("pageFailureCover"));
    // The first widget added to a stack becomes current, so the content shows until a probe fails.
    addWidget(content);
}

void PageFailureCover::render() {
    std::optional<QString> message;
    for (const Probe &probe : _probes) {
        // The assignment is intended: the first probe with a text wins, in the order they were
        // registered.
        if ((message = probe.failure())) break;
    }
    if (!message) {
        if (_error) {
            setCurrentWidget(_content);
            // The old message goes with the view; a later failure builds a fresh one.
            removeWidget(_error);
            _error->deleteLater();
            _error = nullptr;
        }
        return;
    }
    if (!_error) {
        _error = new ErrorView(*message, this);
        _error->setObjectName(QStringLiteral("pageErrorView"));
        addWidget(_error);
        setCurrentWidget(_error);
    } else if (_error->message() != *message) {
        // Replace the view so the new text lays out whole.
        auto *next = new ErrorView(*message, this);
        next->setObjectName(QStringLiteral("pageErrorView"));
        addWidget(next);
        // The new view is selected before the old one is removed; removing the current page would
        // make the stack pick another.
        setCurrentWidget(next);
        removeWidget(_error);
        _error->deleteLater();
        _error = next;
    }
}

// Rethrowing is how the type inside an exception_ptr is found. `error` must not be null; watch()
// tests hasError() first.
bool PageFailureCover::isUnreadableRow(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const RecordFormatException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace kivelo
