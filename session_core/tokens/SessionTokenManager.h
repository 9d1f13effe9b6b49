#pragma once

#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming/TokenType.h"

namespace Keelstone {

// The twelve session token types, in registration order: ShotName, RegexCounter, RegexWord,
// OptionalFolder, Filename, FileExtension, PatternName, ParentFolder, SessionPath,
// OutputFileExtension, FileMetadata, DocumentName.
const Quillmark::TokenTypeList& sessionTokenTypes();

// The process's one token manager for every pattern of every document: it holds exactly the
// session token types (not the library's built-in ones). Made on first use, from any thread,
// and kept until the process ends.
Quillmark::TokenManager& sessionShared();

// The name under which the rest of the application knows sessionShared().
inline Quillmark::TokenManager& sessionTokenManager() {
    return sessionShared();
}

} // namespace Keelstone
