#pragma once

#include "ui_kit/arborlin/NodeStateManager.h"

#include <QString>
#include <utility>
#include <vector>

// A store that records every change it saves, as a document's sidebar store saves them.
class SavingManager : public Arborlin::NodeStateManager {
public:
    using NodeStateManager::NodeStateManager;
    void setValue(const QString& path, bool expanded) override {
        saved.emplace_back(path, expanded);
        NodeStateManager::setValue(path, expanded);
    }
    std::vector<std::pair<QString, bool>> saved;
};
