#include "app/views/editing/FailurePresenter.h"

#include "platform/core/Error.h"
#include "session_core/indexing/Progress.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QMessageBox>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace Tessery {

namespace {

struct Told {
    QString reason;
    QString suggestion;
};

// The error's words: what failed and why as the reason, its advice as what to do.
// None for a cancelled operation.
std::optional<Told> describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Keelstone::OperationCancelled&) {
        return std::nullopt;
    } catch (const Platform::Error& failure) {
        QStringList reason{failure.description(), failure.failureReason()};
        reason.removeAll(QString());
        return Told{reason.join(u' '), failure.recoverySuggestion()};
    } catch (...) {
        return Told{Platform::describe(error), {}};
    }
}

} // namespace

FailurePresenter::FailurePresenter(QWidget* window, std::function<QString()> title)
    : QObject(window)
    , m_window(window)
    , m_title(std::move(title)) {
    setObjectName(QStringLiteral("failure_presenter"));
}

FailurePresenter* FailurePresenter::of(const QWidget* widget) {
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        if (auto* presenter = at->findChild<FailurePresenter*>(QString(), Qt::FindDirectChildrenOnly)) {
            return presenter;
        }
    }
    return nullptr;
}

void FailurePresenter::tell(QWidget* within, const QString& message, const std::exception_ptr& error) {
    if (const FailurePresenter* presenter = of(within)) {
        presenter->tell(message, error);
        return;
    }
    if (const std::optional<Told> told = describe(error)) {
        TessUI::Dialogs::showAlert(within, {{}, message, told->reason, told->suggestion});
    }
}

void FailurePresenter::tell(QWidget* within, const QString& message, const QString& reason,
                            const QString& suggestion) {
    if (const FailurePresenter* presenter = of(within)) {
        presenter->tell(message, reason, suggestion);
        return;
    }
    TessUI::Dialogs::showAlert(within, {{}, message, reason, suggestion});
}

void FailurePresenter::tell(const QString& message, const std::exception_ptr& error) const {
    if (const std::optional<Told> told = describe(error)) {
        tell(message, told->reason, told->suggestion);
    }
}

void FailurePresenter::tell(const QString& message, const QString& reason, const QString& suggestion) const {
    TessUI::Dialogs::showAlert(m_window, {m_title ? m_title() : QString(), message, reason, suggestion});
}

void FailurePresenter::resolve(const QString& message, const QString& resolution,
                               const QString& reason) const {
    withdraw(message);
    tell(resolution, reason);
}

void FailurePresenter::withdraw(const QString& message) const {
    for (QMessageBox* box : m_window->findChildren<QMessageBox*>(QStringLiteral("alert"))) {
        if (box->text() == message) {
            box->done(QMessageBox::Ok);
        }
    }
}

} // namespace Tessery
