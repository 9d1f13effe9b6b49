#pragma once

#include "tokens/token_naming/TextEnum.h"

#include <QStringList>

namespace Quillmark {

// The kind of date part a date token stands for.
enum class DateTokenComponents { year, month, dayOfMonth, dayOfWeek, date };

template <>
struct TextEnumTraits<DateTokenComponents> {
    static constexpr const char* typeName = "DateTokenComponents";
    static constexpr std::array values{
        std::pair{DateTokenComponents::year, "year"},
        std::pair{DateTokenComponents::month, "month"},
        std::pair{DateTokenComponents::dayOfMonth, "dayOfMonth"},
        std::pair{DateTokenComponents::dayOfWeek, "dayOfWeek"},
        std::pair{DateTokenComponents::date, "date"},
    };
};

// The date format patterns that suit each kind, in menu order.
QStringList validDateFormats(DateTokenComponents kind);

} // namespace Quillmark
