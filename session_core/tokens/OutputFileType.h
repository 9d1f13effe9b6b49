/*
 * Declares the output file types and maps each to its text through TextEnumTraits.
 * OutputFileExtension uses that text as the extension after the dot.
 */
#pragma once

#include "tokens/token_naming/TextEnum.h"

namespace Keelstone::Tokens {

// The kind of processed file an output pattern names; `original` keeps the capture file's
// own extension.
enum class OutputFileType { jpeg, tiff, dng, png, psd, original };

} // namespace Keelstone::Tokens

template <>
struct Quillmark::TextEnumTraits<Keelstone::Tokens::OutputFileType> {
    static constexpr const char* typeName = "FileType";
    // original maps to "raw" only as its text; OutputFileExtension uses the capture file's
    // extension for original instead.
    static constexpr std::array values{std::pair{Keelstone::Tokens::OutputFileType::jpeg, "jpg"},
                                       std::pair{Keelstone::Tokens::OutputFileType::tiff, "tif"},
                                       std::pair{Keelstone::Tokens::OutputFileType::dng, "dng"},
                                       std::pair{Keelstone::Tokens::OutputFileType::png, "png"},
                                       std::pair{Keelstone::Tokens::OutputFileType::psd, "psd"},
                                       std::pair{Keelstone::Tokens::OutputFileType::original, "raw"}};
};
