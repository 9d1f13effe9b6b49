#pragma once

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Testing {

// Qt's model tester on `model` for as long as the tester lives: it checks the whole
// model at once and again at every change the model announces (counts as announced,
// parents, neighbours and persistent indexes kept, each role's type), and a broken
// rule ends the test process with the tester's message.
inline std::unique_ptr<QAbstractItemModelTester> checkModel(QAbstractItemModel* model) {
    return std::make_unique<QAbstractItemModelTester>(model,
                                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
}

// A model under Qt's model tester from its making to its end.
template <typename Model>
class CheckedModel : public Model {
public:
    using Model::Model;

private:
    QAbstractItemModelTester m_tester{this, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// A widget whose item views' models are under Qt's model tester from its making to its
// end: the models of the widget (when it is an item view) and of every item view
// inside it as it was made, each once.
template <typename Widget>
class WithCheckedModels : public Widget {
public:
    template <typename... Arguments>
    explicit WithCheckedModels(Arguments&&... arguments)
        : Widget(std::forward<Arguments>(arguments)...) {
        QList<QAbstractItemView*> views = this->template findChildren<QAbstractItemView*>();
        if (auto* view = qobject_cast<QAbstractItemView*>(static_cast<QObject*>(this))) {
            views.prepend(view);
        }
        std::vector<QAbstractItemModel*> models;
        for (const QAbstractItemView* view : views) {
            QAbstractItemModel* model = view->model();
            if (model && std::find(models.begin(), models.end(), model) == models.end()) {
                models.push_back(model);
                m_testers.push_back(checkModel(model));
            }
        }
    }

private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

} // namespace Testing
