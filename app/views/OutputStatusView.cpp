/*
 * Decides and shows one capture file's output status under one pattern. outputStatusAppearance
 * works only from its arguments: the file's status map, the output file's presence and the
 * setting. OutputStatusView keeps copies of the file and pattern, observes the output file's
 * presence and the "showOutputPaths" setting, and recomputes and redraws its symbol, title and
 * tooltip on each change of either.
 */
#include "app/views/OutputStatusView.h"

#include "platform/defaults/UserDefaults.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

namespace Tessery {

namespace {

// The one key both observed and read in refresh.
const QString showOutputPathsKey = QStringLiteral("showOutputPaths");

} // namespace

OutputStatusAppearance outputStatusAppearance(const Keelstone::CaptureFileStatus& file,
                                              const Keelstone::MatchingPattern& pattern,
                                              const Presence<Keelstone::OutputFile>& outputPresence,
                                              bool showOutputPaths) {
    // Stays unset when the output file's row is absent or the status map lacks the pattern; both
    // cases keep the slashed-circle default.
    std::optional<bool> exists;
    if (outputPresence.exists()) {
        const auto entry = file.outputStatus.find(pattern.name);
        if (entry != file.outputStatus.end()) {
            exists = entry->second;
        }
    }
    OutputStatusAppearance appearance;
    if (!exists) {
        // completeBaseName drops only the last suffix, so "Hero/Hero_0005.IIQ" reads "Hero_0005
        // can not be matched."
        appearance.helpText =
            QFileInfo(file.captureFile.path).completeBaseName() + QObject::tr(" can not be matched.");
        return appearance;
    }
    // record() is read only past the check above, where `exists` being set implies the presence
    // exists.
    const QString& path = outputPresence.record()->path;
    appearance.symbol = *exists ? StatusSymbol::checkmarkCircle : StatusSymbol::circle;
    appearance.color = *exists ? LabelColor::green : LabelColor::red;
    appearance.title = showOutputPaths ? path : QString();
    appearance.helpText = path + QLatin1Char(' ') +
                          (*exists ? QObject::tr("exists") : QObject::tr("does not exist")) +
                          QObject::tr(" on disk.");
    return appearance;
}

OutputStatusView::OutputStatusView(Platform::Sql::DatabaseQueue& database, Platform::UserDefaults& defaults,
                                   Keelstone::CaptureFileStatus file, Keelstone::MatchingPattern pattern,
                                   QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_file(std::move(file))
    , m_pattern(std::move(pattern))
    , m_symbol(new StatusSymbolView(StatusSymbol::circleSlash, palette().color(QPalette::WindowText)))
    , m_title(new QLabel)
    , m_presence(database) {
    setObjectName(QStringLiteral("outputStatus"));
    m_title->setObjectName(QStringLiteral("outputPath"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_symbol);
    layout->addWidget(m_title, 1);
    // Both handlers are set before the query, so the first result is not missed.
    m_presence.onChange = [this](const Presence<Keelstone::OutputFile>&) { refresh(); };
    m_defaults.observe(showOutputPathsKey, this, [this] { refresh(); });
    m_presence.setQuery(OutputFileQuery{m_file.captureFile.id, m_pattern.id});
    // Draws once at construction from whatever the presence holds before the query answers.
    refresh();
}

void OutputStatusView::refresh() {
    m_appearance = outputStatusAppearance(m_file, m_pattern, m_presence.presence(),
                                          m_defaults.boolValue(showOutputPathsKey));
    // The colour is resolved against the current palette on every refresh.
    m_symbol->setSymbol(m_appearance.symbol, labelColor(m_appearance.color, palette()));
    m_title->setText(m_appearance.title);
    // An empty title is hidden, leaving the symbol alone; otherwise the title's stretch of 1 gives
    // it the rest of the row.
    m_title->setVisible(!m_appearance.title.isEmpty());
    setToolTip(m_appearance.helpText);
}

} // namespace Tessery
