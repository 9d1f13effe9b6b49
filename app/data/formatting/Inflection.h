#pragma once

#include <QString>

namespace Tessery {

// English agreement for the interface's counted phrases: `phrase` holds "%lld" and
// the plural noun after it ("%lld images", "Drop %lld Shots"); the count replaces
// "%lld" and, for exactly one, the noun after it becomes singular ("1 image",
// "Drop 1 Shot"). The count is written in the locale's format with its grouping
// ("1,000 shots").
QString inflect(const QString& phrase, long long count);

// The singular of an English plural noun, keeping its capitalisation ("Shots" ->
// "Shot", "entries" -> "entry", "matches" -> "match"); a word that does not end in
// "s" is kept.
QString singularNoun(const QString& plural);

} // namespace Tessery
