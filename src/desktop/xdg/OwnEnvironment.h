#pragma once

#include <QProcessEnvironment>

// Settings this process gives its own libraries through the environment
// (Qt reads several only from there). Programs it starts, such as the file
// manager, must not inherit them.

// Sets `name` to `value` unless the user already set it; remembers it.
void SetOwnEnvironment(const char* name, const char* value);
// The environment as it is now, without what SetOwnEnvironment added.
QProcessEnvironment EnvironmentForChildren();
