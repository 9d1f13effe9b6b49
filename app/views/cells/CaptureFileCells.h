#pragma once

#include "session_core/database/CaptureFile.h"

#include <QFont>
#include <QString>
#include <QVariant>

namespace Tessery::CaptureFileCells {

// The texts of the capture-file cells; each is empty where the file has no value. Names
// and folders show as formatFileName shows them.
QString fileName(const Keelstone::CaptureFile& file);
// The folder part of the stored path, relative to the capture folder ("" at its top).
QString parentFolder(const Keelstone::CaptureFile& file);
QString exposureDate(const Keelstone::CaptureFile& file);
// A stored value that is no exposure (0, negative, not finite) shows nothing either.
QString aperture(const Keelstone::CaptureFile& file);
QString shutterSpeed(const Keelstone::CaptureFile& file);
QString iso(const Keelstone::CaptureFile& file);
QString fileSize(const Keelstone::CaptureFile& file);
QString metadataSource(const Keelstone::CaptureFile& file);

// What the colour-tag and rating cells read out, as their delegates draw them: the
// tag's name ("None", "Red", ...) and "No rating", "1 star", "3 stars".
QString colorTagText(const Keelstone::CaptureFile& file);
QString ratingText(const Keelstone::CaptureFile& file);

// Where a file table has the columns every file table shows alike.
struct SharedColumns {
    int fileName;
    int colorTag;
    int rating;
};

// A file-table cell's data in the roles all file tables answer alike: the file name's
// text and font, the tag and rating their delegates paint from (on every cell of the
// row) and what those two cells read out. Invalid for other roles and columns.
QVariant sharedCellData(const Keelstone::CaptureFile& file, int column, const SharedColumns& columns,
                        int role);

// The font of file names and other texts that line up by character.
QFont monospacedFont();

} // namespace Tessery::CaptureFileCells
