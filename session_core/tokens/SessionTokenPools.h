#pragma once

#include "tokens/token_naming/TokenType.h"

namespace Keelstone {

// The token types a pool offers while editing a capture pattern: ShotName, RegexCounter,
// RegexWord, OptionalFolder, FileExtension, DocumentName, ParentFolder.
const Quillmark::TokenTypeList& capturePatternTokens();

// The token types a pool offers while editing an output pattern: ShotName, Filename,
// PatternName, ParentFolder, OptionalFolder, SessionPath, OutputFileExtension, FileMetadata,
// DocumentName.
const Quillmark::TokenTypeList& outputPatternTokens();

} // namespace Keelstone
