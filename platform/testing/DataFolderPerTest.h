#pragma once

#include <QString>

namespace Testing {

// Gives every test of the run a data folder (XDG_DATA_HOME) of its own under `root`,
// made fresh as the test starts, so stores kept there (the preset store) are never
// shared between the tests of one process. The test mains call it after
// InitGoogleTest.
void giveEachTestItsOwnDataFolder(const QString& root);

} // namespace Testing
