#pragma once
// The updater's first steps as the update tests and the benchmark take them: its device
// constraint and the search for the CFU interface, through the library's exports (whichever
// build of the library the program links).

#include <string>

#include "Selvrin.h"

namespace cfutest {

// The updater's constraint for the devsim CFU target: its ids and collection, MI flag 2, and
// the five CFU report roles with the updater's usages.
DeviceConstraint UpdaterConstraint();
// Stores UpdaterConstraint() and lists the matching interfaces: the first path, empty when
// none matches.
std::u16string FindUpdaterPath();

}  // namespace cfutest
