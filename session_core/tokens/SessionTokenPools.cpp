/*
 * The token types offered by the pattern editors' pools: one fixed list for capture patterns and
 * one for output patterns, each built once on the first call and returned by reference.
 */
#include "session_core/tokens/SessionTokenPools.h"

#include "session_core/tokens/DocumentName.h"
#include "session_core/tokens/FileExtension.h"
#include "session_core/tokens/FileMetadata.h"
#include "session_core/tokens/Filename.h"
#include "session_core/tokens/OptionalFolder.h"
#include "session_core/tokens/OutputFileExtension.h"
#include "session_core/tokens/ParentFolder.h"
#include "session_core/tokens/PatternName.h"
#include "session_core/tokens/RegexCounter.h"
#include "session_core/tokens/RegexWord.h"
#include "session_core/tokens/SessionPath.h"
#include "session_core/tokens/ShotName.h"

namespace Keelstone {

const Quillmark::TokenTypeList& capturePatternTokens() {
    // Seven types; RegexCounter and RegexWord appear only here, while Filename, PatternName,
    // SessionPath, OutputFileExtension and FileMetadata appear only in the output list.
    static const Quillmark::TokenTypeList tokens{
        &Tokens::ShotName::tokenType(),      &Tokens::RegexCounter::tokenType(),
        &Tokens::RegexWord::tokenType(),     &Tokens::OptionalFolder::tokenType(),
        &Tokens::FileExtension::tokenType(), &Tokens::DocumentName::tokenType(),
        &Tokens::ParentFolder::tokenType(),
    };
    return tokens;
}

const Quillmark::TokenTypeList& outputPatternTokens() {
    // Nine types; ShotName, ParentFolder, OptionalFolder and DocumentName are the ones shared with
    // the capture list.
    static const Quillmark::TokenTypeList tokens{
        &Tokens::ShotName::tokenType(),
        &Tokens::Filename::tokenType(),
        &Tokens::PatternName::tokenType(),
        &Tokens::ParentFolder::tokenType(),
        &Tokens::OptionalFolder::tokenType(),
        &Tokens::SessionPath::tokenType(),
        &Tokens::OutputFileExtension::tokenType(),
        &Tokens::FileMetadata::tokenType(),
        &Tokens::DocumentName::tokenType(),
    };
    return tokens;
}

} // namespace Keelstone
