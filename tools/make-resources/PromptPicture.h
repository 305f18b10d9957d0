#pragma once

#include <QImage>

// The fifth tab's explanatory picture: a security program's prompt asking
// whether to let a program add itself to the start-up items, with the
// remember box ticked and the allow button ringed in red. 483 x 321.
QImage DrawPromptPicture();
