#pragma once

#include <QImage>

// The little pictures the style sheet needs: the arrows of the up-downs and
// drop-down lists, and the tick of a check box, in the window's text colour.
QImage DrawArrow(bool up);
QImage DrawCheckMark();
