#pragma once

#include "platform/concurrency/OffMainThread.h"
#include "platform/concurrency/ThreadRole.h"
#include "platform/concurrency/WorkProgress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <stop_token>

class QDialog;
class QWidget;

namespace Tessery {

// The sheet of a document's open that takes longer than a moment: the file's name, a
// bar and Cancel, which stops the open (its work runs under `token()`). The bar shows
// how far the open has come where it reports that (to `progress()`), else that it is busy. It shows
// over the window the open was asked in, modal to the whole application, so the main
// thread's wait for the open takes the user's input for it alone (OffMainInput). It
// goes with this object.
class OpeningSheet : public QObject {
public:
    // How long an open goes on before its sheet shows.
    static constexpr int momentMs = 300;

    OpeningSheet(const QString& path, QWidget* window);
    ~OpeningSheet() override;

    std::stop_token token() const { return m_stop.get_token(); }
    const std::shared_ptr<Platform::WorkProgress>& progress() const { return m_progress; }
    // Whether the user cancelled the open.
    bool cancelled() const { return m_stop.stop_requested(); }

private:
    void show() REQUIRES(Platform::mainThread);
    void showProgress() REQUIRES(Platform::mainThread);
    void cancel();

    QString m_name;
    QPointer<QWidget> m_window;
    std::stop_source m_stop;
    std::shared_ptr<Platform::WorkProgress> m_progress = std::make_shared<Platform::WorkProgress>();
    QTimer m_moment;
    // While the sheet shows, how often its bar is brought up to date.
    QTimer m_refresh;
    QPointer<QDialog> m_sheet;
    std::optional<Platform::OffMainInput> m_input;
};

} // namespace Tessery
