#include "desktop/ClearMemoryHelper.h"

#include "desktop/MemoryTrim.h"

#include <QCoreApplication>

void ClearMemory() {
    TrimWorkingSet();
    QCoreApplication::processEvents();
}
