#pragma once

#include "tokens/token_naming/ParameterConversion.h"
#include "tokens/token_naming/TextEnum.h"
#include "tokens/token_naming/TokenParamCollector.h"

#include <QString>
#include <memory>
#include <optional>

namespace Quillmark {

// Writes a token's parameter fields, in the order the token hands them over, as positional
// texts into a collector. The identity field "id" is never written.
class ShadowEncoder {
public:
    ShadowEncoder()
        : m_collector(std::make_shared<TokenParamCollector>()) {}
    explicit ShadowEncoder(std::shared_ptr<TokenParamCollector> collector)
        : m_collector(std::move(collector)) {}

    const std::shared_ptr<TokenParamCollector>& collector() const { return m_collector; }

    // One named field.
    template <typename T>
    void encode(QStringView name, const T& value) {
        if constexpr (std::same_as<T, qint64> || TextEnum<T>) {
            if (name == u"id") {
                return;
            }
        }
        encodeValue(value);
    }

    // A single value (a nested value writes itself through this); an absent optional writes nothing.
    template <typename T>
    void encodeValue(const T& value) {
        if constexpr (requires {
                          value.has_value();
                          *value;
                      }) {
            if (value.has_value()) {
                encodeValue(*value);
            }
        } else if constexpr (TextEnum<T>) {
            ShadowEncoder nested(m_collector);
            nested.encodeValue(rawValue(value));
        } else {
            static_assert(ScalarParameter<T>, "not a parameter field kind");
            m_collector->params.append(ParameterConversion<T>::write(value));
        }
    }

    // Writing a null through a single-value writer writes nothing.
    void encodeNil() {}

private:
    std::shared_ptr<TokenParamCollector> m_collector;
};

} // namespace Quillmark
