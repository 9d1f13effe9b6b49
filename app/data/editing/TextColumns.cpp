/*
 * Builds the text columns the interface edits, pairing each edited field with its database column
 * and with the read and write of a record member. Only the shot name carries a notice.
 */
#include "app/data/editing/TextColumns.h"

#include "app/data/editing/ShotFolderNames.h"

namespace Tessery::TextColumns {

using Keelstone::Shot;

TextColumn<Shot> shotName() {
    TextColumn<Shot> column = TextColumn<Shot>::plain(EditedText::shotName, Shot::Columns::name, &Shot::name);
    // The notice reads the stored test folder name inside the write's transaction, so a name equal
    // to that folder is reported as left out by indexing.
    column.notice = [](Platform::Sql::Database& db, const QString& name) -> std::optional<TextNotice> {
        // The import's words for the same name: what becomes of it, why and what to do.
        if (const std::optional<ShotFolderNamesNotice> notice =
                shotFolderNamesNotice({name}, storedTestFolderName(db))) {
            return TextNotice{notice->description, notice->reason};
        }
        return std::nullopt;
    };
    return column;
}

TextColumn<Shot> shotNickname() {
    return TextColumn<Shot>::optional(EditedText::shotNickname, Shot::Columns::nickname, &Shot::nickname);
}

TextColumn<Shot> shotSetList() {
    return {EditedText::shotSetList, Shot::Columns::setList,
            [](const Shot& shot) { return shot.setList.value_or(QString()); },
            [](Shot& shot, const QString& text) {
                // Unlike shotSetListAsTyped, a non-empty text goes through setTrimmingSetList
                // instead of being stored directly.
                shot.setTrimmingSetList(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
            }};
}

TextColumn<Shot> shotSetListAsTyped() {
    return TextColumn<Shot>::optional(EditedText::shotSetListAsTyped, Shot::Columns::setList, &Shot::setList);
}

TextColumn<Keelstone::MatchingPattern> patternName() {
    return TextColumn<Keelstone::MatchingPattern>::plain(EditedText::patternName,
                                                         Keelstone::MatchingPattern::Columns::name,
                                                         &Keelstone::MatchingPattern::name);
}

} // namespace Tessery::TextColumns
