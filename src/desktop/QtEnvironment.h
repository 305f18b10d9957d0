#pragma once

// Settings this program gives its own Qt through the environment, before the
// application object exists (Qt reads several only from there). Programs it
// starts do not inherit them.
void PrepareQtEnvironment();
