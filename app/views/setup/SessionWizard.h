#pragma once

#include "app/views/ViewContext.h"

#include <QUrl>
#include <QWidget>
#include <optional>

namespace Tessery {

class MatchingPatternWizard;
class SessionSettings;
class ShotImporterView;

// The content of the guided set-up sheet: the session settings and the pattern choices in one form,
// then the shot importer, whose buttons end the sheet.
class SessionWizard : public QWidget {
    Q_OBJECT

public:
    SessionWizard(const ViewContext& context, std::optional<QUrl> baseURL, QWidget* parent = nullptr);

    SessionSettings* sessionSettings() const { return m_settings; }
    MatchingPatternWizard* patternWizard() const { return m_wizard; }
    ShotImporterView* shotImporter() const { return m_importer; }

private:
    SessionSettings* m_settings = nullptr;
    MatchingPatternWizard* m_wizard = nullptr;
    ShotImporterView* m_importer = nullptr;
};

// The shot importer on its own, as the window's shot-import sheet.
class ShotImporterSheet : public QWidget {
    Q_OBJECT

public:
    ShotImporterSheet(const ViewContext& context, std::optional<QUrl> baseURL, QWidget* parent = nullptr);
    ShotImporterView* shotImporter() const { return m_importer; }

private:
    ShotImporterView* m_importer = nullptr;
};

} // namespace Tessery
