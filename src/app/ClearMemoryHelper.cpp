#include "app/ClearMemoryHelper.h"

#include "desktop/MemoryTrim.h"

#include <QCoreApplication>

void ClearMemory() {
    TrimWorkingSet();
    QCoreApplication::processEvents();
}
