#pragma once

#include "app/views/ViewContext.h"

#include <QWidget>
#include <atomic>
#include <memory>

class QComboBox;
class QLineEdit;

namespace TessUIExtensions {
class LabelledRows;
}

namespace Tessery {

// The guided set-up's three rows: how the capture files are laid out, how the output
// files are, and the recipe name. Each choice is a preset reference kept in the user
// defaults; the document follows at once: the capture pattern gets the capture preset's
// text and the wizard's own output pattern the output preset's text and the recipe name.
// A change while a write is still waiting cancels that write.
class MatchingPatternWizard : public QWidget {
    Q_OBJECT
    // Read by the window's tests, which see the wizard as a widget.
    Q_PROPERTY(int finishedWrites READ finishedWrites)

public:
    explicit MatchingPatternWizard(const ViewContext& context, QWidget* parent = nullptr);
    ~MatchingPatternWizard() override;

    QComboBox* capturePicker() const { return m_capture; }
    QComboBox* outputPicker() const { return m_output; }
    QLineEdit* recipeField() const { return m_recipe; }
    TessUIExtensions::LabelledRows* rows() const { return m_rows; }

    // Writes that have ended (done or cancelled), for tests that wait for them.
    int finishedWrites() const { return *m_finished; }

    static QString captureKey();
    static QString outputKey();
    static QString recipeKey();

private:
    void fillPickers();
    void captureWrite();
    void outputWrite();

    ViewContext m_context;
    TessUIExtensions::LabelledRows* m_rows = nullptr;
    QComboBox* m_capture = nullptr;
    QComboBox* m_output = nullptr;
    QLineEdit* m_recipe = nullptr;
    // Each run's number, counted on main; a write that finds a newer number on its turn
    // on the document's queue is dropped.
    std::shared_ptr<std::atomic<int>> m_captureRun = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> m_outputRun = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<int> m_finished = std::make_shared<int>(0);
};

} // namespace Tessery
