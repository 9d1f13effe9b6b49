#include "app/views/editing/FailurePresenter.h"

#include "platform/core/Error.h"
#include "platform/sql/ErrorWords.h"
#include "session_core/indexing/Progress.h"
#include "ui_kit/ui_extensions/MessageBar.h"

#include <QApplication>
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

// The error's words: why as the reason, its advice as what to do. None for a cancelled
// operation.
std::optional<Told> describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Keelstone::OperationCancelled&) {
        return std::nullopt;
    } catch (...) {
        const Platform::ErrorWords words = Platform::wordsOf(error);
        return Told{words.reason, words.suggestion};
    }
}

bool inside(const QWidget* widget, const QWidget* window) {
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        if (at == window) {
            return true;
        }
    }
    return false;
}

} // namespace

FailurePresenter::FailurePresenter(QWidget* window, std::function<QString()> title)
    : m_window(window)
    , m_title(std::move(title)) {
    setObjectName(QStringLiteral("failure_presenter"));
}

void FailurePresenter::setMessageBar(TessUI::MessageBar* bar) {
    m_bar = bar;
}

void FailurePresenter::tell(FailurePresenter* presenter, QWidget* over, const QString& message,
                            const std::exception_ptr& error) {
    if (presenter != nullptr) {
        presenter->tell(message, error, over);
        return;
    }
    if (const std::optional<Told> told = describe(error)) {
        TessUI::Dialogs::showAlert(over, {{}, message, told->reason, told->suggestion});
    }
}

void FailurePresenter::tell(FailurePresenter* presenter, QWidget* over, const QString& message,
                            const QString& reason, const QString& suggestion) {
    if (presenter != nullptr) {
        presenter->tell(message, reason, suggestion, over);
        return;
    }
    TessUI::Dialogs::showAlert(
        over, {{}, message, Platform::asSentences(reason), Platform::asSentences(suggestion)});
}

void FailurePresenter::succeeded(FailurePresenter* presenter, const QString& message) {
    if (presenter != nullptr) {
        presenter->withdraw(message);
    }
}

void FailurePresenter::tellAnew(FailurePresenter* presenter, QWidget* over, const QString& message,
                                const QString& reason, const QString& suggestion) {
    succeeded(presenter, message);
    tell(presenter, over, message, reason, suggestion);
}

void FailurePresenter::tellAnew(FailurePresenter* presenter, QWidget* over, const QString& message,
                                const std::exception_ptr& error) {
    succeeded(presenter, message);
    tell(presenter, over, message, error);
}

void FailurePresenter::tell(const QString& message, const std::exception_ptr& error, QWidget* over) {
    if (const std::optional<Told> told = describe(error)) {
        tell(message, told->reason, told->suggestion, over);
    }
}

void FailurePresenter::tell(const QString& message, const QString& reason, const QString& suggestion,
                            QWidget* over) {
    // The source said so already and has not succeeded since: its caller logged it.
    if (m_told.contains(message)) {
        return;
    }
    m_told.insert(message);
    // Whoever worded it, the reason and what to do read as sentences.
    m_pending.push_back({over,
                         {m_title ? m_title() : QString(), message, Platform::asSentences(reason),
                          Platform::asSentences(suggestion)}});
    showPending();
}

void FailurePresenter::inform(const QString& news, const QString& detail) {
    if (m_bar == nullptr) {
        tell(news, detail);
        return;
    }
    m_bar->showMessage(news, detail, TessUI::MessageBar::Kind::positive);
}

void FailurePresenter::resolve(const QString& message, const QString& resolution, const QString& reason) {
    withdraw(message);
    inform(resolution, reason);
}

void FailurePresenter::withdraw(const QString& message) {
    m_told.remove(message);
    std::erase_if(m_pending, [&](const Pending& pending) { return pending.alert.description == message; });
    if (m_bar != nullptr) {
        m_bar->withdraw(message);
    }
    for (QMessageBox* box : m_window->findChildren<QMessageBox*>(QStringLiteral("alert"))) {
        if (box->text() == message) {
            box->done(QMessageBox::Ok);
        }
    }
}

QWidget* FailurePresenter::alertParent(QWidget* over) const {
    if (over != nullptr && over->window() != nullptr) {
        return over->window();
    }
    // A sheet of this window in front: the alert goes over it, so that the focus comes
    // back to the sheet the user is in once it is dismissed.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != m_window && inside(modal, m_window)) {
        return modal;
    }
    return m_window;
}

void FailurePresenter::showPending() {
    // One alert at a time: what is told meanwhile waits for the one on screen.
    if (m_showing) {
        return;
    }
    const QPointer<FailurePresenter> self(this);
    while (!m_pending.empty()) {
        Pending next = std::move(m_pending.front());
        m_pending.pop_front();
        m_showing = true;
        // Where it goes is known only now: an alert queued behind another would otherwise
        // go over that alert's box, gone by now, rather than the sheet that asked.
        TessUI::Dialogs::showAlert(alertParent(next.over.data()), next.alert);
        if (!self) {
            return;
        }
        m_showing = false;
    }
}

} // namespace Tessery
