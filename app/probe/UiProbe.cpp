/*
 * Serves a line-based JSON protocol on a local socket, so that another process of the same user
 * can inspect the running widgets. startFromEnvironment vets the folder named by TESSERY_UI_PROBE
 * and builds the probe, which listens at probe.sock inside it. accept hands each connection to
 * read, which answers every complete request line with exactly one compact JSON line. answer
 * dispatches on "cmd" to the ProbeDescription helpers. Refusals come back as an {"error": message}
 * object, and the connection stays open. Only grab writes to disk, and only into the probe's own
 * folder.
 */
#include "app/probe/UiProbe.h"

#include "app/probe/ItemViewRows.h"
#include "app/probe/WidgetDescription.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>
#include <unistd.h>

namespace Tessery {
namespace {

// Every refused request is answered in this shape, so a client tests for the "error" key.
QJsonObject failure(const QString& message) {
    return QJsonObject{{QStringLiteral("error"), message}};
}

// The shown widget of that name, or the active popup's or window's own when the
// request names none.
QWidget* target(const QJsonObject& request) {
    const QString name = request.value(QStringLiteral("name")).toString();
    if (name.isEmpty()) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            return popup;
        }
        // With no popup, an open modal dialog is chosen over the active window; when the
        // application has no active window the result is null and callers report no widget.
        return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                 : QApplication::activeWindow();
    }
    const QList<QWidget*> found = ProbeDescription::widgetsNamed(name);
    // Only the first widget of that name is considered: if it is hidden the request fails, even
    // when another widget with the same name is shown.
    if (found.isEmpty() || !found.front()->isVisible()) {
        return nullptr;
    }
    return found.front();
}

QAbstractItemView* itemView(QWidget* widget) {
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        return view;
    }
    // A named container: its first shown item view, as a combo box's popup holds its list.
    const auto views = widget->findChildren<QAbstractItemView*>();
    for (QAbstractItemView* view : views) {
        if (view->isVisible()) {
            return view;
        }
    }
    return nullptr;
}

} // namespace

UiProbe::UiProbe(const QDir& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
    , m_server(new QLocalServer(this)) {
    // UserAccessOption limits the socket to the current user. removeServer clears a socket file
    // left at the path, which would otherwise make listen fail. A failed listen is only logged,
    // and listening() reports it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = socketPath();
    QLocalServer::removeServer(path);
    if (m_server->listen(path)) {
        connect(m_server, &QLocalServer::newConnection, this, &UiProbe::accept);
    } else {
        qWarning("UI probe: cannot listen at %s: %s", qPrintable(path), qPrintable(m_server->errorString()));
    }
}

bool UiProbe::listening() const {
    return m_server->isListening();
}

QString UiProbe::socketPath() const {
    return m_folder.filePath(QStringLiteral("probe.sock"));
}

// The folder passes only when it is a real directory rather than a link, is owned by the effective
// user and grants no group or other bits: 0700 passes, while 0750 or 0701 fails.
bool UiProbe::isPrivateFolder(const QString& folder) {
    // Anyone else who could reach the folder could plant a link where the probe writes.
    const QFileInfo info(folder);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return info.isDir() && !info.isSymLink() && info.ownerId() == ::geteuid() &&
           (info.permissions() & others) == 0;
}

// Returns null when the variable is unset or empty, or when the folder fails the check, so the
// caller must allow for no probe. A probe that is returned may still not be listening.
UiProbe* UiProbe::startFromEnvironment(QObject* parent) {
    const QString folder = qEnvironmentVariable("TESSERY_UI_PROBE");
    if (folder.isEmpty()) {
        return nullptr;
    }
    if (!isPrivateFolder(folder)) {
        qWarning("UI probe: %s is not a folder of this user's alone; not listening", qPrintable(folder));
        return nullptr;
    }
    return new UiProbe(QDir(folder), parent);
}

void UiProbe::accept() {
    // Drains every pending connection, because one newConnection signal can stand for several.
    // Each socket deletes itself once it disconnects.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void UiProbe::read(QLocalSocket* socket) {
    // Only whole lines are handled; a partial request stays buffered until its newline arrives,
    // and replies go out in request order.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine();
        QJsonParseError error;
        const QJsonDocument request = QJsonDocument::fromJson(line, &error);
        // A parse error is replied with the parser's own message; valid JSON that is an array or a
        // scalar gets "not a JSON object".
        const QJsonObject reply = request.isObject() ? answer(request.object())
                                  : error.error != QJsonParseError::NoError
                                      ? failure(error.errorString())
                                      : failure(QStringLiteral("not a JSON object"));
        // Compact JSON contains no newlines, so the trailing newline keeps exactly one reply per
        // line.
        socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
        socket->flush();
    }
}

QJsonObject UiProbe::answer(const QJsonObject& request) const {
    const QString command = request.value(QStringLiteral("cmd")).toString();
    // Answered on the main thread at once: how long it takes is how long the window
    // would take to respond to the user.
    if (command == QLatin1String("ping")) {
        return QJsonObject{{QStringLiteral("pong"), true}};
    }
    if (command == QLatin1String("state")) {
        return ProbeDescription::applicationState();
    }
    if (command == QLatin1String("windows")) {
        return QJsonObject{{QStringLiteral("windows"), ProbeDescription::shownWindows()}};
    }
    if (command == QLatin1String("widgets")) {
        QJsonArray widgets;
        for (const QWidget* widget :
             ProbeDescription::widgetsNamed(request.value(QStringLiteral("name")).toString())) {
            widgets.append(ProbeDescription::describeWidget(widget));
        }
        return QJsonObject{{QStringLiteral("widgets"), widgets}};
    }
    if (command == QLatin1String("action")) {
        const QJsonObject action =
            ProbeDescription::describeAction(request.value(QStringLiteral("name")).toString());
        // describeAction returns an empty object for a name it does not know.
        return action.isEmpty() ? failure(QStringLiteral("no such action")) : action;
    }
    if (command == QLatin1String("texts")) {
        const QWidget* widget = target(request);
        if (!widget) {
            return failure(QStringLiteral("no such widget shown"));
        }
        return QJsonObject{{QStringLiteral("texts"), ProbeDescription::visibleTexts(widget)}};
    }
    if (command == QLatin1String("buttons")) {
        // Buttons carry no names in Qt's own dialogs: a person finds them by their text.
        const QWidget* widget = target(request);
        if (!widget) {
            return failure(QStringLiteral("no such widget shown"));
        }
        QJsonArray buttons;
        for (const QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
            if (button->isVisible()) {
                buttons.append(ProbeDescription::describeWidget(button));
            }
        }
        return QJsonObject{{QStringLiteral("buttons"), buttons}};
    }
    if (command == QLatin1String("rows")) {
        QWidget* widget = target(request);
        // The name may point at a container such as a popup; itemView then finds the first shown
        // view inside it. A request without "match" passes the empty string, so every shown row is
        // listed.
        const QAbstractItemView* view = widget ? itemView(widget) : nullptr;
        if (!view) {
            return failure(QStringLiteral("no such item view shown"));
        }
        return ProbeDescription::itemViewRows(view, request.value(QStringLiteral("match")).toString());
    }
    if (command == QLatin1String("grab")) {
        return grab(request);
    }
    return failure(QStringLiteral("unknown command"));
}

QJsonObject UiProbe::grab(const QJsonObject& request) const {
    // A plain file name: the probe writes into its own folder only.
    static const QRegularExpression plainName(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.-]+\\.png")));
    const QString file = request.value(QStringLiteral("file")).toString();
    // The pattern allows no slash, so the name cannot leave the folder. The leading-dot test
    // refuses names the pattern accepts, such as "..png" or ".hidden.png".
    if (!plainName.match(file).hasMatch() || file.startsWith(QLatin1Char('.'))) {
        return failure(QStringLiteral("not a plain .png file name"));
    }
    QWidget* widget = target(request);
    if (!widget) {
        return failure(QStringLiteral("no such widget shown"));
    }
    // With "window" set, the picture covers the widget's whole top-level window instead of the
    // widget alone.
    if (request.value(QStringLiteral("window")).toBool()) {
        widget = widget->window();
    }
    const QString path = m_folder.filePath(file);
    // From the screen, a sheet shows over its window as the user sees them together;
    // the picture keeps to the window's frame, not the empty screen around it.
    const QRect frame = widget->window()->frameGeometry();
    const QPixmap shot =
        request.value(QStringLiteral("screen")).toBool()
            ? widget->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            : widget->grab();
    // Written aside and renamed into place, so a link at the name is replaced, not followed.
    QSaveFile out(path);
    // Failing to open, encode or commit all give the same error; an uncommitted QSaveFile leaves
    // any existing file at the path untouched.
    if (!out.open(QIODevice::WriteOnly) || !shot.save(&out, "PNG") || !out.commit()) {
        return failure(QStringLiteral("could not write the screenshot"));
    }
    return QJsonObject{{QStringLiteral("path"), path}};
}

} // namespace Tessery
