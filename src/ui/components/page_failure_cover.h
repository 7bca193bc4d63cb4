#pragma once

#include "reactive/widget_ref.h"

#include <QStackedWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace kivelo {

class ErrorView;

// Holds a page's content and puts the unreachable state in its place while a value the page is
// built on has failed: the error's text form. The content comes back as soon as the values load
// again. Without it a page whose reads fail looks merely empty.
class PageFailureCover : public QStackedWidget {
    Q_OBJECT

public:
    PageFailureCover(ProviderContainer &container, QWidget *content, QWidget *parent = nullptr);

    // The shape of the pages with a side panel: a cover filling `page`, over a content widget
    // whose row (no margins, no spacing) the page fills.
    struct PageRow {
        PageFailureCover *cover;
        QHBoxLayout *row;
    };
    static PageRow fillPage(ProviderContainer &container, QWidget *page);
    // The same on the theme's background, the row starting with `sidePanel` and a vertical
    // separator; the page adds its content after them.
    static PageRow fillPage(ProviderContainer &container, QWidget *page, QWidget *sidePanel);

    // Watches an asynchronous value (a provider or a family member, which must outlive the cover).
    template<typename P>
    void watch(const P &p) {
        _probes.push_back(Probe{
            [this, &p]() -> std::optional<QString> {
                const auto &value = _ref.read(p);
                // A reload after a changed input shows the page's own loading state.
                if (!value.hasError() || value.isReloading() || isUnreadableRow(value.error())) return std::nullopt;
                return value.errorText();
            }});
        _ref.watch(p, [this] { render(); });
        render();
    }

    // A failure that no asynchronous value carries: `failure` gives its text while it lasts. Call
    // render() when it may have changed.
    void addProbe(std::function<std::optional<QString>()> failure) {
        _probes.push_back(Probe{std::move(failure)});
        render();
    }
    void render();

    bool isCovering() const { return currentWidget() != _content; }
    ErrorView *errorView() const { return _error; }

private:
    // A row the client cannot read is not the backend being away: the page says so in place,
    // where the row would be, and the rest of it stays usable.
    static bool isUnreadableRow(const std::exception_ptr &error);

    struct Probe {
        std::function<std::optional<QString>()> failure;
    };

    WidgetRef _ref;
    QWidget *_content;
    ErrorView *_error = nullptr;
    std::vector<Probe> _probes;
};

} // namespace kivelo
