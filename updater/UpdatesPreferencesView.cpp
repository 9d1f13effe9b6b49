/*
 * Builds the Updates preferences pane. It has a row with the automatic-check box, a frequency menu
 * and "Check Now…", three options with wrapped help captions, and the date of the last check. The
 * widgets never keep state of their own. Each click writes its setting through an updater wrapper
 * or TessIncludeBetas. Every change those report runs refresh(), which rereads all values and
 * resets every control at once.
 */
#include "updater/UpdatesPreferencesView.h"

#include "ui_kit/ui_extensions/WrappingCaption.h"
#include "updater/TessIncludeBetas.h"
#include "updater/TessUpdaterDelegate.h"
#include "updater/UpdateFrequency.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace Tessery {

// The wrappers are parented to the view, so Qt deletes them with it and their updater connections
// end with it.
UpdatesPreferencesView::UpdatesPreferencesView(Platform::Updater& updater, TessUpdaterDelegate& delegate,
                                               Platform::UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_updater(updater)
    , m_delegate(delegate)
    , m_automaticChecksSetting(automaticChecksSetting(updater, this))
    , m_updateFrequency(checkIntervalSetting(updater, this))
    , m_includeBetas(new TessIncludeBetas(defaults, this))
    , m_systemProfileSetting(systemProfileSetting(updater, this))
    , m_automaticDownloadsSetting(automaticDownloadsSetting(updater, this))
    , m_lastCheckValue(lastCheckValue(updater, this)) {
    setObjectName(QStringLiteral("updatesPreferences"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->addWidget(makeCheckRow());
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    stack->addWidget(divider);
    stack->addWidget(makeOptions(), 0, Qt::AlignHCenter);

    auto* lastRow = new QHBoxLayout;
    lastRow->setContentsMargins(0, 12, 0, 0);
    auto* lastTitle = new QLabel(tr("Last check for updates:"), this);
    m_lastCheck = new QLabel(this);
    m_lastCheck->setObjectName(QStringLiteral("lastCheck"));
    lastRow->addWidget(lastTitle);
    lastRow->addWidget(m_lastCheck);
    lastRow->addStretch(1);
    stack->addLayout(lastRow);
    stack->addStretch(1);

    // One slot for every reported change keeps the whole pane consistent, whichever setting moved.
    for (UpdaterObservation* observed : std::initializer_list<UpdaterObservation*>{
             m_automaticChecksSetting, m_updateFrequency, m_systemProfileSetting, m_automaticDownloadsSetting,
             m_lastCheckValue}) {
        connect(observed, &UpdaterObservation::changed, this, &UpdatesPreferencesView::refresh);
    }
    // The beta setting comes from the defaults, not the updater, so its signal is connected
    // separately.
    connect(m_includeBetas, &TessIncludeBetas::changed, this, &UpdatesPreferencesView::refresh);
    // The first refresh needs every control built above, since it sets them all.
    refresh();
}

QWidget* UpdatesPreferencesView::makeCheckRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 0, 0);
    m_automaticChecks = new QCheckBox(tr("Check for Updates:"), row);
    m_automaticChecks->setObjectName(QStringLiteral("automaticChecks"));
    // "clicked" fires only on user action, not on setChecked in refresh(), so refreshing never
    // writes the setting back.
    connect(m_automaticChecks, &QCheckBox::clicked, this,
            [this](bool on) { m_automaticChecksSetting->setValue(on); });
    m_frequency = new QComboBox(row);
    m_frequency->setObjectName(QStringLiteral("updateFrequency"));
    m_frequency->setFixedWidth(100);
    for (const UpdateFrequency frequency : allUpdateFrequencies) {
        // Each item carries its seconds as data, which the activated handler sends to the updater.
        m_frequency->addItem(title(frequency), seconds(frequency));
    }
    // "activated" comes only from the user, so setCurrentIndex in refresh() does not loop back
    // into a write.
    connect(m_frequency, &QComboBox::activated, this,
            [this](int index) { m_updateFrequency->setValue(m_frequency->itemData(index).toDouble()); });
    m_checkNow = new QPushButton(tr("Check Now…"), row);
    m_checkNow->setObjectName(QStringLiteral("checkNow"));
    connect(m_checkNow, &QPushButton::clicked, this, [this] { m_updater.checkForUpdates(this); });
    layout->addWidget(m_automaticChecks, 0, Qt::AlignVCenter);
    layout->addWidget(m_frequency, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(m_checkNow, 0, Qt::AlignVCenter);
    return row;
}

QCheckBox* UpdatesPreferencesView::addOption(QVBoxLayout* layout, const QString& title, const QString& help) {
    // Made without a parent; adding it to the layout reparents it to the form.
    auto* box = new QCheckBox(title);
    layout->addWidget(box);
    auto* caption = new TessUIExtensions::WrappingCaption(help);
    QStyleOptionButton option;
    option.initFrom(box);
    // Indents the caption by the check box's text offset, so the help lines up under the title
    // rather than under the indicator.
    caption->setContentsMargins(style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left(), 0,
                                0, 0);
    layout->addWidget(caption);
    layout->addSpacing(6);
    return box;
}

QWidget* UpdatesPreferencesView::makeOptions() {
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("updateOptions"));
    // The fixed width makes the captions wrap instead of widening the pane.
    form->setFixedWidth(300);
    auto* layout = new QVBoxLayout(form);
    layout->setSpacing(0);
    m_betas = addOption(layout, tr("Download beta releases"),
                        tr("Test the latest versions before release. Hunt for bugs and provide feedback."));
    m_betas->setObjectName(QStringLiteral("includeBetas"));
    // The box follows through TessIncludeBetas::changed and refresh(), not from this click.
    connect(m_betas, &QCheckBox::clicked, this, [this](bool on) { m_includeBetas->setValue(on); });
    // This updater never installs: the setting is kept, and the help says what happens.
    m_automaticDownloads = addOption(
        layout, tr("Download updates automatically"),
        tr("Download new versions in the background when available. On Linux, Tessery tells you about "
           "a new version and opens its download page; it never installs one by itself."));
    m_automaticDownloads->setObjectName(QStringLiteral("automaticDownloads"));
    connect(m_automaticDownloads, &QCheckBox::clicked, this,
            [this](bool on) { m_automaticDownloadsSetting->setValue(on); });
    m_systemProfile =
        addOption(layout, tr("Send anonymous system information"),
                  tr("Provide information about your computer, such as operating system version, "
                     "processor type, and language to help guide development."));
    m_systemProfile->setObjectName(QStringLiteral("systemProfile"));
    connect(m_systemProfile, &QCheckBox::clicked, this,
            [this](bool on) { m_systemProfileSetting->setValue(on); });
    return form;
}

void UpdatesPreferencesView::refresh() {
    const bool automatic = m_automaticChecksSetting->value();
    m_automaticChecks->setChecked(automatic);
    const auto frequency = updateFrequency(m_updateFrequency->value());
    // An interval that is none of the three, such as 43200, leaves the menu with no selection
    // (index -1).
    m_frequency->setCurrentIndex(frequency ? m_frequency->findData(seconds(*frequency)) : -1);
    // Frequency and automatic downloads are greyed out while automatic checks are off, but they
    // keep their values.
    m_frequency->setEnabled(automatic);
    m_betas->setChecked(m_includeBetas->value());
    m_automaticDownloads->setChecked(m_automaticDownloadsSetting->value());
    m_automaticDownloads->setEnabled(automatic);
    m_systemProfile->setChecked(m_systemProfileSetting->value());
    m_lastCheck->setText(formatLastCheck(m_lastCheckValue->value(), QDateTime::currentDateTime()));
}

// Formats the last check by calendar days in local time, not 24-hour spans. For example, a check
// at 23:50 seen at 00:10 is one day back and gives "Yesterday at …". A date two or more days back
// uses the long date form. A future date gives negative days and also falls through to the long
// date form.
QString UpdatesPreferencesView::formatLastCheck(const std::optional<QDateTime>& date, const QDateTime& now) {
    if (!date) {
        return tr("Never");
    }
    const QLocale locale;
    const QDateTime local = date->toLocalTime();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    const qint64 days = local.date().daysTo(now.toLocalTime().date());
    if (days == 0) {
        return tr("Today at %1").arg(time);
    }
    if (days == 1) {
        return tr("Yesterday at %1").arg(time);
    }
    return tr("%1 at %2").arg(locale.toString(local.date(), QLocale::LongFormat), time);
}

} // namespace Tessery
