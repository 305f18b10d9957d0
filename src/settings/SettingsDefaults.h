#pragma once

#include <QString>

// The root folder of all pictures when none is stored: the user's pictures
// folder (else the home folder) followed by "Snapvane/".
QString DefaultRootSavePath();
