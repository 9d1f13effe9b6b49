#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Tessery {

// A figure kept per shot (the absent id for the files without a shot) between commits,
// so that a total over a large shoot follows a commit by reading again only the shots
// it touched. `T` adds up with +=. Used on the database queue only.
template <typename T>
class PerShotSums {
public:
    using ShotID = std::optional<std::int64_t>;

    bool isSet() const { return m_values.has_value(); }
    void reset() { m_values.reset(); }
    void set(std::map<ShotID, T> values) { m_values = std::move(values); }

    // Takes `fresh` for the `shots` read again; a shot without an entry in it has none.
    void replace(const std::vector<ShotID>& shots, std::map<ShotID, T> fresh) {
        for (const ShotID& shot : shots) {
            m_values->erase(shot);
        }
        m_values->merge(fresh);
    }

    T sum() const {
        return sum([](const ShotID&) { return true; });
    }
    // The sum over the shots `keep` takes.
    template <typename Keep>
    T sum(Keep&& keep) const {
        T total{};
        for (const auto& [shot, value] : *m_values) {
            if (keep(shot)) {
                total += value;
            }
        }
        return total;
    }
    // The figure of one shot; none without an entry.
    T of(const ShotID& shot) const {
        const auto found = m_values->find(shot);
        return found == m_values->end() ? T{} : found->second;
    }

private:
    std::optional<std::map<ShotID, T>> m_values;
};

} // namespace Tessery
