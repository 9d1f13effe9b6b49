#pragma once

#include "app/data/presets/PresetKind.h"
#include "app/data/presets/TokenPreset.h"

#include <QAbstractItemModel>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tessery {

// The preset list of the Presets pane: two sections, "Capture Presets" and
// "Output Presets", each holding its presets by name or, while it has none, one
// placeholder row that cannot be selected. Each delivery of a section is applied
// as row removals, moves, insertions and changes keyed by the preset's id, so the
// selection and an open editor survive. Renaming only asks: the store's commit
// brings the new name back.
class PresetListModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role {
        PresetIDRole = Qt::UserRole + 1,
        IsPlaceholderRole,
    };

    explicit PresetListModel(QObject* parent = nullptr);

    void setPresets(PresetKind kind, const std::vector<TokenPreset>& presets);
    const std::vector<TokenPreset>& presets(PresetKind kind) const;

    QModelIndex sectionIndex(PresetKind kind) const;
    // The row of a preset, or an invalid index.
    QModelIndex indexOf(std::optional<std::int64_t> presetID) const;
    static std::optional<std::int64_t> presetID(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void renameRequested(std::optional<std::int64_t> presetID, const QString& name);

private:
    static int sectionRow(PresetKind kind) { return kind == PresetKind::capture ? 0 : 1; }
    const TokenPreset* presetAt(const QModelIndex& index) const;

    std::array<std::vector<TokenPreset>, 2> m_sections;
    // Whether a section shows its placeholder row (exactly while it has no presets).
    std::array<bool, 2> m_placeholders{true, true};
};

} // namespace Tessery
